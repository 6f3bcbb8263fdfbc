/*
 * Compiles a small regular-expression syntax into a program of instructions, along with tables and
 * shortcuts for searching. PatternCompiler parses the source into a tree of Nodes, emits
 * instructions from it and looks in the same tree for a delimited shape. Pattern::Compile then
 * lets ComputeStartFilter and ComputeClosures read the finished program, so instructions must not
 * change after that. Unsupported syntax or an oversized program gives nullopt rather than a
 * pattern that matches something else.
 */
#include "text/Pattern.h"

#include <algorithm>
#include <utility>

namespace {

// Deep enough for any real pattern; a bound keeps the compiler's own recursion small.
constexpr int MaxGroupDepth = 100;
// The closures take up to the square of the program size.
constexpr size_t MaxProgramSize = 2000;

// Syntax tree node. A Repeat has exactly one child; its two flags encode the quantifier: both set
// is "*", only unbounded is "+", only optional is "?". Class nodes hold an index into the
// pattern's classes_, so a node makes sense only beside that list.
struct Node {
    enum class Kind : uint8_t { Empty, Char, Any, Class, Concat, Alternation, Repeat } kind = Kind::Empty;
    char16_t ch = 0;
    uint32_t classIndex = 0;
    bool optional = false;  // Repeat: zero repetitions allowed
    bool unbounded = false; // Repeat: more than one allowed
    bool greedy = true;     // Repeat
    std::vector<Node> children;

    // Whether the node can match without consuming a unit. EmitRepeat needs this to choose the
    // loop form for "+".
    bool Nullable() const {
        switch (kind) {
        case Kind::Empty: return true;
        case Kind::Char:
        case Kind::Any:
        case Kind::Class: return false;
        case Kind::Concat:
            for (const Node& child : children)
                if (!child.Nullable()) return false;
            return true;
        case Kind::Alternation:
            for (const Node& child : children)
                if (child.Nullable()) return true;
            return false;
        case Kind::Repeat: return optional || children[0].Nullable();
        }
        return true;
    }

    // The fewest units a match can take: a sequence adds up, a choice takes its shortest branch,
    // and an optional repeat counts 0. "a(b|cd)e" gives 1 + 1 + 1 = 3.
    size_t MinimumLength() const {
        switch (kind) {
        case Kind::Empty: return 0;
        case Kind::Char:
        case Kind::Any:
        case Kind::Class: return 1;
        case Kind::Concat: {
            size_t sum = 0;
            for (const Node& child : children) sum += child.MinimumLength();
            return sum;
        }
        case Kind::Alternation: {
            size_t least = SIZE_MAX;
            for (const Node& child : children) least = std::min(least, child.MinimumLength());
            return least;
        }
        case Kind::Repeat: return optional ? 0 : children[0].MinimumLength();
        }
        return 0;
    }

    bool IsLeaf() const { return kind == Kind::Char || kind == Kind::Any || kind == Kind::Class; }
};

// The parts of a sequence, groups opened: "a(bc)d" is a, b, c, d.
void Flatten(const Node& node, std::vector<const Node*>& parts) {
    if (node.kind == Node::Kind::Concat) {
        for (const Node& child : node.children) Flatten(child, parts);
    } else if (node.kind != Node::Kind::Empty) {
        // Choices and repeats stay whole as single parts; only sequences are opened and empty
        // nodes dropped.
        parts.push_back(&node);
    }
}

}  // namespace

// Recursive descent over the pattern (bounded by MaxGroupDepth), then Thompson construction with
// the preferred branch of every split first, which gives backtracking order to the matcher.
class PatternCompiler {
public:
    PatternCompiler(std::u16string_view source, Pattern& pattern) : source_(source), pattern_(pattern) {}

    bool Run() {
        Node root;
        // The parser stops at a ")" that no group opened, so input left over here means an
        // unbalanced pattern.
        if (!ParseAlternation(root, 0) || pos_ != source_.size()) return false;
        if (!Emit(root)) return false;
        pattern_.program_.push_back({Pattern::Op::Match});
        pattern_.minimumLength_ = root.MinimumLength();
        // Works on the tree, and needs the classes_ that parsing has filled in.
        FindDelimitedShape(root);
        return true;
    }

private:
    // For emitting a tree that is already parsed; source_ stays empty, so Run has no use here.
    PatternCompiler(Pattern& pattern) : pattern_(pattern) {}

    bool LeafAccepts(const Node& leaf, char16_t unit) const {
        switch (leaf.kind) {
        case Node::Kind::Char: return leaf.ch == unit;
        case Node::Kind::Any: return true;
        case Node::Kind::Class: return pattern_.classes_[leaf.classIndex].Contains(unit);
        default: return false;
        }
    }

    // True only if no leaf below the node accepts the unit, whatever path a match takes through
    // it.
    bool NeverTakes(const Node& node, char16_t unit) const {
        if (node.IsLeaf()) return !LeafAccepts(node, unit);
        for (const Node& child : node.children)
            if (!NeverTakes(child, unit)) return false;
        return true;
    }

    // Whether the part takes every run of units other than c: a repetition from zero of a leaf, or of
    // a choice between leaves, that together accept every unit but c.
    bool TakesEveryRunWithout(const std::vector<const Node*>& middle, char16_t c) const {
        if (middle.empty()) return true;
        // A unit c beyond ASCII is refused because the check below tries only the units below 128
        // one by one.
        if (middle.size() != 1 || middle[0]->kind != Node::Kind::Repeat || !middle[0]->optional ||
            !middle[0]->unbounded || c >= 128)
            return false;
        const Node& body = middle[0]->children[0];
        std::vector<const Node*> leaves;
        if (body.IsLeaf()) leaves.push_back(&body);
        else if (body.kind == Node::Kind::Alternation)
            for (const Node& choice : body.children) {
                if (!choice.IsLeaf()) return false;
                leaves.push_back(&choice);
            }
        // One leaf has to cover everything from 128 up alone: "." or a negated class that excludes
        // nothing there. Coverage pieced together from several ranges is not recognised, which
        // merely forgoes the shortcut.
        bool beyondAscii = false;
        for (const Node* leaf : leaves)
            if (leaf->kind == Node::Kind::Any ||
                (leaf->kind == Node::Kind::Class && pattern_.classes_[leaf->classIndex].negated &&
                 pattern_.classes_[leaf->classIndex].ranges.empty()))
                beyondAscii = true;
        if (!beyondAscii) return false;
        // Within ASCII the leaves may share the work: each unit except c needs at least one that
        // accepts it.
        for (char16_t u = 0; u < 128; ++u) {
            if (u == c) continue;
            if (std::none_of(leaves.begin(), leaves.end(), [&](const Node* leaf) { return LeafAccepts(*leaf, u); }))
                return false;
        }
        return true;
    }

    // Recognises a literal prefix, a middle that cannot contain the delimiter, the delimiter, and
    // optionally ".*?" with a closing literal. In "<a[^>]+href=([^ >]+)[^>]*>(.*?)</a>" the prefix
    // is "<a", the delimiter ">" and the closing "</a>". Each early return leaves delimited_
    // unset, and the compiled program still covers the pattern.
    void FindDelimitedShape(const Node& root) {
        std::vector<const Node*> parts;
        Flatten(root, parts);
        size_t prefixEnd = 0;
        while (prefixEnd < parts.size() && parts[prefixEnd]->kind == Node::Kind::Char) ++prefixEnd;
        // A pattern without a leading literal has nothing to anchor on, and one that is all
        // literal has no middle.
        if (prefixEnd == 0 || prefixEnd == parts.size()) return;
        // The closing literal, after a lazy ".*?", if there is one.
        size_t closingStart = parts.size();
        while (closingStart > prefixEnd && parts[closingStart - 1]->kind == Node::Kind::Char) --closingStart;
        // With no closing literal, the last part must itself be the delimiter, as the ">" in
        // "<([^>]|\n)*>".
        size_t delimiter = parts.size() - 1;
        if (closingStart < parts.size() && closingStart >= 2) {
            const Node& lazy = *parts[closingStart - 1];
            if (lazy.kind == Node::Kind::Repeat && lazy.optional && lazy.unbounded && !lazy.greedy &&
                lazy.children[0].kind == Node::Kind::Any)
                delimiter = closingStart - 2;
            else
                closingStart = parts.size();
        }
        // In "ab.*?c" the lazy part directly follows the prefix, so the candidate would be the "b"
        // inside the prefix; such a pattern has no delimiter.
        if (delimiter < prefixEnd || parts[delimiter]->kind != Node::Kind::Char) return;
        Pattern::Delimited shape;
        shape.delimiter = parts[delimiter]->ch;
        for (size_t i = 0; i < prefixEnd; ++i) shape.prefix += parts[i]->ch;
        if (closingStart < parts.size())
            for (size_t i = closingStart; i < parts.size(); ++i) shape.closing += parts[i]->ch;
        // Together with the test of the middle, this makes the first delimiter after a match's
        // start the only place where its opening part can end.
        if (shape.prefix.find(shape.delimiter) != std::u16string::npos) return;
        const std::vector<const Node*> middle(parts.begin() + prefixEnd, parts.begin() + delimiter);
        for (const Node* part : middle)
            if (!NeverTakes(*part, shape.delimiter)) return;
        // If the middle is choosy, finding the delimiter proves too little: "<a name=x>" has
        // prefix and delimiter but no "href=". The parts up to and including the delimiter then
        // become a program of their own, kept in shape.head. When every run is accepted, head
        // stays empty.
        if (!TakesEveryRunWithout(middle, shape.delimiter)) {
            Node head;
            head.kind = Node::Kind::Concat;
            for (size_t i = 0; i <= delimiter; ++i) head.children.push_back(*parts[i]);
            auto pattern = std::make_shared<Pattern>();
            // The copied nodes keep their class indexes, so the new pattern needs the same classes
            // in the same order.
            pattern->classes_ = pattern_.classes_;
            PatternCompiler compiler(*pattern);
            if (!compiler.Emit(head)) return;
            pattern->program_.push_back({Pattern::Op::Match});
            pattern->minimumLength_ = head.MinimumLength();
            pattern->ComputeStartFilter();
            pattern->ComputeClosures();
            shape.head = std::move(pattern);
        }
        pattern_.delimited_ = std::move(shape);
    }

    bool AtEnd() const { return pos_ >= source_.size(); }
    char16_t Peek() const { return source_[pos_]; }

    bool ParseAlternation(Node& out, int depth) {
        Node first;
        if (!ParseSequence(first, depth)) return false;
        if (AtEnd() || Peek() != u'|') {
            // With no "|" the sequence is handed up unwrapped, so plain groups leave no trace in
            // the tree.
            out = std::move(first);
            return true;
        }
        out.kind = Node::Kind::Alternation;
        out.children.push_back(std::move(first));
        while (!AtEnd() && Peek() == u'|') {
            ++pos_;
            Node next;
            if (!ParseSequence(next, depth)) return false;
            out.children.push_back(std::move(next));
        }
        return true;
    }

    bool ParseSequence(Node& out, int depth) {
        out.kind = Node::Kind::Concat;
        // "|" and ")" are left unread for the caller, which decides whether they belong there.
        while (!AtEnd() && Peek() != u'|' && Peek() != u')') {
            Node atom;
            if (!ParseAtom(atom, depth)) return false;
            if (!AtEnd() && IsQuantifier(Peek())) {
                Node repeat;
                repeat.kind = Node::Kind::Repeat;
                const char16_t q = source_[pos_++];
                repeat.optional = q != u'+';
                repeat.unbounded = q != u'?';
                // A "?" straight after a quantifier makes it lazy instead of being a quantifier
                // itself.
                if (!AtEnd() && Peek() == u'?') {
                    repeat.greedy = false;
                    ++pos_;
                }
                if (!AtEnd() && IsQuantifier(Peek())) return false;  // "a**": nothing to repeat
                repeat.children.push_back(std::move(atom));
                atom = std::move(repeat);
            }
            out.children.push_back(std::move(atom));
        }
        // Unwrapping lets later checks see "(.*?)" as the Repeat itself. The temporary Node is
        // needed because the child lives inside out.children, which the assignment replaces.
        if (out.children.size() == 1) out = Node(std::move(out.children[0]));
        else if (out.children.empty()) out.kind = Node::Kind::Empty;
        return true;
    }

    static bool IsQuantifier(char16_t c) { return c == u'*' || c == u'+' || c == u'?'; }

    bool ParseAtom(Node& out, int depth) {
        const char16_t c = source_[pos_++];
        switch (c) {
        case u'(': {
            if (depth + 1 > MaxGroupDepth) return false;
            // "(?:" is parsed just like "(", since the tree records no captures; any other "(?"
            // form is refused.
            if (!AtEnd() && Peek() == u'?') {
                if (pos_ + 1 >= source_.size() || source_[pos_ + 1] != u':') return false;
                pos_ += 2;
            }
            if (!ParseAlternation(out, depth + 1)) return false;
            if (AtEnd() || Peek() != u')') return false;
            ++pos_;
            return true;
        }
        case u'[': return ParseClass(out);
        case u'.': out.kind = Node::Kind::Any; return true;
        // Quantifiers with nothing before them, escapes, anchors, counts and stray brackets fail
        // the compilation instead of being taken literally.
        case u'*': case u'+': case u'?':
        case u'\\': case u'^': case u'$': case u'{': case u'}': case u']': case u')': case u'|':
            return false;
        default:
            out.kind = Node::Kind::Char;
            out.ch = c;
            return true;
        }
    }

    bool ParseClass(Node& out) {
        Pattern::CharClass set;
        if (!AtEnd() && Peek() == u'^') {
            set.negated = true;
            ++pos_;
        }
        if (AtEnd() || Peek() == u']') return false;  // "[]" and "[^]" are not supported
        while (!AtEnd() && Peek() != u']') {
            const char16_t low = source_[pos_];
            char16_t high = low;
            if (low == u'\\') return false;
            // A "-" forms a range only with a unit after it other than "]"; "[a-]" therefore holds
            // "a" and "-".
            if (pos_ + 2 < source_.size() && source_[pos_ + 1] == u'-' && source_[pos_ + 2] != u']') {
                high = source_[pos_ + 2];
                if (high == u'\\' || high < low) return false;
                pos_ += 3;
            } else {
                ++pos_;
            }
            AddRange(set, low, high);
        }
        // The input ended before the closing "]".
        if (AtEnd()) return false;
        ++pos_;
        out.kind = Node::Kind::Class;
        out.classIndex = static_cast<uint32_t>(pattern_.classes_.size());
        pattern_.classes_.push_back(std::move(set));
        return true;
    }

    static void AddRange(Pattern::CharClass& set, char16_t low, char16_t high) {
        // Units below 128 go into two 64-bit words, the rest into ranges. A range from "a" to
        // U+00FF sets bits 97 to 127 and stores 128 to 255; "a" itself is bit 33 of word 1.
        for (unsigned c = low; c <= high && c < 128; ++c) set.ascii[c >> 6] |= 1ull << (c & 63);
        if (high >= 128) set.ranges.emplace_back(low < 128 ? char16_t(128) : low, high);
    }

    uint32_t Here() const { return static_cast<uint32_t>(pattern_.program_.size()); }
    uint32_t Add(Pattern::Op op) {
        pattern_.program_.push_back({op});
        return Here() - 1;
    }
    // The reference lasts only until the next Add, which may move the program; jumps are therefore
    // patched by index.
    Pattern::Instruction& At(uint32_t index) { return pattern_.program_[index]; }

    bool Emit(const Node& node) {
        // Stops a growing program early. One node can still overshoot the limit, so Compile tests
        // the final size again.
        if (pattern_.program_.size() > MaxProgramSize) return false;
        switch (node.kind) {
        case Node::Kind::Empty: return true;
        case Node::Kind::Char: At(Add(Pattern::Op::Char)).ch = node.ch; return true;
        case Node::Kind::Any: Add(Pattern::Op::Any); return true;
        case Node::Kind::Class: At(Add(Pattern::Op::Class)).x = node.classIndex; return true;
        case Node::Kind::Concat:
            for (const Node& child : node.children)
                if (!Emit(child)) return false;
            return true;
        // "a|b" becomes 0: Split to 1 or 3, 1: Char a, 2: Jump to 4, 3: Char b. Jump targets are
        // unknown until the last branch is out, so they are collected and filled in at the end.
        case Node::Kind::Alternation: {
            std::vector<uint32_t> jumps;
            for (size_t i = 0; i + 1 < node.children.size(); ++i) {
                const uint32_t split = Add(Pattern::Op::Split);
                At(split).x = Here();
                if (!Emit(node.children[i])) return false;
                jumps.push_back(Add(Pattern::Op::Jump));
                At(split).y = Here();
            }
            if (!Emit(node.children.back())) return false;
            for (uint32_t jump : jumps) At(jump).x = Here();
            return true;
        }
        case Node::Kind::Repeat: return EmitRepeat(node);
        }
        return false;
    }

    // x is the branch tried first: a greedy repeat prefers another round, a lazy one prefers to
    // leave.
    void SetSplit(uint32_t split, uint32_t body, uint32_t exit, bool greedy) {
        At(split).x = greedy ? body : exit;
        At(split).y = greedy ? exit : body;
    }

    bool EmitRepeat(const Node& node) {
        const Node& body = node.children[0];
        if (!node.unbounded) {  // X?
            const uint32_t split = Add(Pattern::Op::Split);
            if (!Emit(body)) return false;
            SetSplit(split, split + 1, Here(), node.greedy);
            return true;
        }
        if (!node.optional) {
            if (body.Nullable()) {
                // X+ as X X*, so that an empty first repetition does not stop the loop.
                if (!Emit(body)) return false;
            } else {
                // The body comes first and the split loops back: "a+" is 0: Char a, 1: Split to 0
                // or 2. ComputeStartFilter depends on this layout to spot a repeated literal.
                const uint32_t start = Here();
                if (!Emit(body)) return false;
                const uint32_t split = Add(Pattern::Op::Split);
                SetSplit(split, start, Here(), node.greedy);
                return true;
            }
        }
        // "a*" is 0: Split to 1 or 3, 1: Char a, 2: Jump to 0. A nullable X+ also arrives here,
        // after its first copy of the body.
        const uint32_t split = Add(Pattern::Op::Split);  // X*
        if (!Emit(body)) return false;
        At(Add(Pattern::Op::Jump)).x = split;
        SetSplit(split, split + 1, Here(), node.greedy);
        return true;
    }

    std::u16string_view source_;
    Pattern& pattern_;
    size_t pos_ = 0;
};

std::optional<Pattern> Pattern::Compile(std::u16string_view source, Searches searches) {
    Pattern pattern;
    if (!PatternCompiler(source, pattern).Run() || pattern.program_.size() > MaxProgramSize) return std::nullopt;
    pattern.ComputeStartFilter();
    pattern.ComputeClosures();
    // MachineOnly drops the shortcuts found in the pattern's shape, while the program, literal
    // prefix, start filter and closures remain.
    if (searches == Searches::MachineOnly) {
        pattern.repeatedLiteral_.clear();
        pattern.runsAreDisjoint_ = false;
        pattern.delimited_.reset();
    }
    return pattern;
}

bool Pattern::CharClass::ContainsBeyondAscii(char16_t unit) const {
    // Looks at the listed ranges only; negation is not applied here.
    for (const auto& [low, high] : ranges)
        if (unit >= low && unit <= high) return true;
    return false;
}

// The instructions reachable from the start without consuming decide where a match can begin.
void Pattern::ComputeStartFilter() {
    // Needs no bounds check, because the program ends with Match, which stops the loop.
    for (size_t pc = 0; program_[pc].op == Op::Char; ++pc) prefix_ += program_[pc].ch;
    const size_t k = prefix_.size();
    // Fits exactly a greedy "+" over one literal: "( -)+" is two Chars, a Split back to 0 and
    // Match, so k is 2 and the size 4. A lazy one has its targets swapped and does not fit.
    if (k > 0 && program_.size() == k + 2 && program_[k].op == Op::Split && program_[k].x == 0 &&
        program_[k].y == k + 1)
        repeatedLiteral_ = prefix_;
    if (!repeatedLiteral_.empty()) {
        runsAreDisjoint_ = true;
        const std::u16string_view run = repeatedLiteral_;
        // A literal whose beginning equals its end, like "aba", can overlap its own next
        // occurrence; " -" cannot.
        for (size_t border = 1; border < run.size(); ++border)
            if (run.substr(0, border) == run.substr(run.size() - border)) runsAreDisjoint_ = false;
    }
    std::vector<bool> seen(program_.size());
    std::vector<uint32_t> stack{0};
    std::vector<const Instruction*> first;
    while (!stack.empty()) {
        const uint32_t pc = stack.back();
        stack.pop_back();
        if (seen[pc]) continue;
        seen[pc] = true;
        const Instruction& instruction = program_[pc];
        switch (instruction.op) {
        case Op::Split: stack.push_back(instruction.y); stack.push_back(instruction.x); break;
        case Op::Jump: stack.push_back(instruction.x); break;
        case Op::Match: return;  // can match empty: every position is a candidate
        default: first.push_back(&instruction); break;
        }
    }
    canMatchEmpty_ = false;
    startAscii_[0] = startAscii_[1] = 0;
    startBeyondAscii_ = false;
    for (const Instruction* instruction : first) {
        for (char16_t c = 0; c < 128; ++c)
            if (Accepts(*instruction, c)) startAscii_[c >> 6] |= 1ull << (c & 63);
        // Beyond ASCII there is one flag for all units, so the filter may admit a unit that cannot
        // start a match, but does not rule out one that can.
        if (instruction->op == Op::Any || (instruction->op == Op::Char && instruction->ch >= 128) ||
            (instruction->op == Op::Class &&
             (classes_[instruction->x].negated || !classes_[instruction->x].ranges.empty())))
            startBeyondAscii_ = true;
    }
}

void Pattern::ComputeClosures() {
    for (const Instruction& instruction : program_) {
        AsciiSet set{{0, 0}};
        for (char16_t c = 0; c < 128; ++c)
            if (Accepts(instruction, c)) set.bits[c >> 6] |= uint64_t(1) << (c & 63);
        asciiAccepted_.push_back(set);
    }
    // Entries hold the root that last visited them, which saves clearing the list for each root.
    // UINT32_MAX is no valid root, as programs are far smaller.
    std::vector<uint32_t> seen(program_.size(), UINT32_MAX);
    std::vector<uint32_t> stack;
    for (uint32_t root = 0; root < program_.size(); ++root) {
        // Pushed for skipped roots too, so the targets of pc always lie between offsets pc and pc
        // + 1. For "a+" the offsets are 0, 1, 3, 3 and the targets 0, 0, 2.
        closureOffsets_.push_back(static_cast<uint32_t>(closureTargets_.size()));
        // Only the start and the instruction after a consuming one are ever roots.
        if (root != 0 && program_[root - 1].op != Op::Char && program_[root - 1].op != Op::Any &&
            program_[root - 1].op != Op::Class)
            continue;
        stack.assign(1, root);
        while (!stack.empty()) {
            const uint32_t pc = stack.back();
            stack.pop_back();
            if (seen[pc] == root) continue;  // an empty trip round a loop ends here
            seen[pc] = root;
            const Instruction& instruction = program_[pc];
            if (instruction.op == Op::Split) {
                // y goes on the stack first so that x is popped first; the targets thus come out
                // in order of preference, and swapping the two would turn greedy into lazy.
                stack.push_back(instruction.y);
                stack.push_back(instruction.x);
            } else if (instruction.op == Op::Jump) {
                stack.push_back(instruction.x);
            } else {
                closureTargets_.push_back(pc);
            }
        }
    }
    // The closing offset gives the last instruction an end as well.
    closureOffsets_.push_back(static_cast<uint32_t>(closureTargets_.size()));
}
