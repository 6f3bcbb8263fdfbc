#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A compiled regular expression: a program for the thread-list machine in PatternMatcher.
// Supported: literal characters, ".", classes "[...]" / "[^...]" (with ranges), groups "(...)" and
// "(?:...)", alternation "|", and the repetitions "*", "+", "?" with their lazy forms "*?", "+?", "??".
// "." matches every code unit, line breaks included. Immutable once built: one instance may serve
// any number of threads at once; all match state lives in the matcher.
class Pattern {
public:
    enum class Op : uint8_t { Char, Any, Class, Split, Jump, Match };
    struct Instruction {
        Op op;
        char16_t ch = 0;  // Char
        uint32_t x = 0;   // Split: the preferred branch; Jump: the target; Class: index of the class
        uint32_t y = 0;   // Split: the other branch
    };

    // Shortcuts: the searches for shapes of pattern that plain scans decide (below); MachineOnly
    // leaves them out, so that tests can hold the shortcuts against the machine.
    enum class Searches : uint8_t { Shortcuts, MachineOnly };
    // Nothing for a pattern outside the supported syntax.
    static std::optional<Pattern> Compile(std::u16string_view source, Searches searches = Searches::Shortcuts);

    const std::vector<Instruction>& Program() const { return program_; }
    // Whether a consuming instruction (Char, Any, Class) accepts the code unit.
    bool Accepts(const Instruction& instruction, char16_t unit) const {
        switch (instruction.op) {
        case Op::Char: return instruction.ch == unit;
        case Op::Any: return true;
        case Op::Class: return classes_[instruction.x].Contains(unit);
        default: return false;
        }
    }
    // False only where no match can start at a code unit; always true for a pattern that can match
    // an empty string.
    bool MayStartAt(char16_t unit) const {
        return unit < 128 ? (startAscii_[unit >> 6] >> (unit & 63)) & 1 : startBeyondAscii_;
    }
    bool CanMatchEmpty() const { return canMatchEmpty_; }
    // The instructions that wait for a code unit (or match) reached from pc without consuming, in
    // priority order: the preferred branch of every split first, each instruction once.
    std::span<const uint32_t> Closure(uint32_t pc) const {
        return {closureTargets_.data() + closureOffsets_[pc], closureOffsets_[pc + 1] - closureOffsets_[pc]};
    }
    // The characters every match begins with (possibly none), for a quick search for candidates.
    std::u16string_view LiteralPrefix() const { return prefix_; }
    // The ASCII units that a consuming instruction accepts, as a 128-bit set.
    const uint64_t* AsciiAccepted(uint32_t pc) const { return asciiAccepted_[pc].bits; }
    // For a pattern that is a literal repeated greedily, "(L)+", that literal L; otherwise empty.
    // When L overlaps no shifted copy of itself, its occurrences never overlap and the runs of a
    // text are plain to see: RunsAreDisjoint.
    std::u16string_view RepeatedLiteral() const { return repeatedLiteral_; }
    bool RunsAreDisjoint() const { return runsAreDisjoint_; }
    // The fewest code units any match takes.
    size_t MinimumLength() const { return minimumLength_; }

    // A pattern "P M c" or "P M c.*?E": literals P and E, one unit c that P does not hold, and between
    // them a part M that never takes c. Every match starting at s then ends its "P M c" at the first c
    // after s + |P|, whatever M does, and the lazy ".*?E" at the first E after that. So the matches
    // are found by scans, and only which start of the stretch before that c is the first whose M fits
    // is for the machine to say, with `head` ("P M c" alone); no head is needed where M takes every
    // run of units without c.
    struct Delimited {
        std::u16string prefix;
        char16_t delimiter = 0;
        std::u16string closing;  // E; empty for "P M c"
        std::shared_ptr<const Pattern> head;
    };
    const Delimited* DelimitedShape() const { return delimited_ ? &*delimited_ : nullptr; }

    struct CharClass {
        bool negated = false;
        uint64_t ascii[2] = {0, 0};
        std::vector<std::pair<char16_t, char16_t>> ranges;  // inclusive, outside ASCII only
        bool Contains(char16_t unit) const {
            if (unit < 128) return (((ascii[unit >> 6] >> (unit & 63)) & 1) != 0) != negated;
            return ContainsBeyondAscii(unit) != negated;
        }
        bool ContainsBeyondAscii(char16_t unit) const;
    };

private:
    friend class PatternCompiler;
    void ComputeStartFilter();
    void ComputeClosures();

    std::vector<Instruction> program_;
    std::vector<CharClass> classes_;
    uint64_t startAscii_[2] = {~0ull, ~0ull};
    bool startBeyondAscii_ = true;
    bool canMatchEmpty_ = true;
    bool runsAreDisjoint_ = false;
    size_t minimumLength_ = 0;
    std::optional<Delimited> delimited_;
    std::u16string prefix_, repeatedLiteral_;
    std::vector<uint32_t> closureOffsets_, closureTargets_;
    struct AsciiSet {
        uint64_t bits[2];
    };
    std::vector<AsciiSet> asciiAccepted_;
};
