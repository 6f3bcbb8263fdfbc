/*
 * Estimates how much text a document's entity references would expand to, without expanding them,
 * and compares it with a limit. One pass over the internal subset records the declared entities
 * and sets aside the parameter references found between declarations. Those references are then
 * sized, followed by the ones after the subset, against one shared total. Names and values are
 * views into the caller's text, so nothing is copied. A subset that is cut off counts as over the
 * limit.
 */
#include "feeds/EntityExpansionLimit.h"
#include <map>
#include <vector>

namespace {

using Text = std::u16string_view;
constexpr size_t npos = Text::npos;
// Bounds the mutual recursion of OfReferences and OfEntity, and with it the stack a chain of
// entities can use.
constexpr int MaxNesting = 64;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsDelimiter(char16_t c) { return IsSpace(c) || IsQuote(c) || Text(u";&%<>[]").find(c) != npos; }

// Past the markup declaration that starts at p: to its '>', skipping quoted literals.
size_t SkipDeclaration(Text text, size_t p) {
    while (p < text.size() && text[p] != u'>') {
        if (IsQuote(text[p])) {
            const size_t close = text.find(text[p], p + 1);
            if (close == npos) return npos;
            p = close;
        }
        // Here p is on an ordinary character or a closing quote, so a '>' inside a literal never
        // ends the declaration.
        ++p;
    }
    return p < text.size() ? p + 1 : npos;
}

class Expansion {
public:
    explicit Expansion(size_t limit) : limit_(limit) {}

    std::map<Text, Text> general, parameter;

    // Expanded size of every reference (&name; and %name;) in the text; past
    // the limit the result is limit + 1, whatever the real size.
    size_t OfReferences(Text text, int depth) {
        size_t total = 0;
        for (size_t p = 0; p < text.size() && total <= limit_; ++p) {
            if (text[p] != u'&' && text[p] != u'%') continue;
            // The name runs to the first delimiter, so the scan stays linear.
            size_t end = p + 1;
            while (end < text.size() && !IsDelimiter(text[end])) ++end;
            if (end == text.size() || text[end] != u';') continue;
            const Text name = text.substr(p + 1, end - p - 1);
            if (name.empty() || name[0] == u'#') continue;
            total = Add(total, OfEntity(name, text[p] == u'&' ? general : parameter, depth + 1));
            p = end;
        }
        return total;
    }

private:
    // Testing a first keeps limit_ - a from wrapping. With limit 10, 4 + 4 gives 8, but 6 + 8
    // gives 11 because 8 exceeds the 4 that are left.
    size_t Add(size_t a, size_t b) const { return a > limit_ || b > limit_ - a ? limit_ + 1 : a + b; }

    size_t OfEntity(Text name, const std::map<Text, Text>& declared, int depth) {
        const auto found = declared.find(name);
        if (found == declared.end()) return 0;  // predefined, external or undeclared
        const auto key = std::make_pair(&declared == &general, name);
        if (const auto known = sizes_.find(key); known != sizes_.end()) return known->second;
        // The depth test comes first, so a refusal for depth leaves no entry in expanding_. A
        // failed emplace means this entity is already being sized further up the call chain.
        if (depth > MaxNesting || !expanding_.emplace(key, true).second) return limit_ + 1;  // too deep, or a cycle
        // The value's own length includes the reference text, so the result errs on the high side:
        // "&a;&a;" with a 4-character a counts 6 + 4 + 4 = 14.
        const size_t size = Add(found->second.size(), OfReferences(found->second, depth));
        expanding_.erase(key);
        // Remembering the size means later references cost one lookup; otherwise entities that
        // each name the previous one twice would double the work per level.
        sizes_[key] = size;
        return size;
    }

    const size_t limit_;
    // The bool is true for general entities, since a general and a parameter entity may share a
    // name.
    std::map<std::pair<bool, Text>, size_t> sizes_;
    std::map<std::pair<bool, Text>, bool> expanding_;
};

}  // namespace

bool EntityExpansionWithinLimit(Text text, size_t limit) {
    const size_t doctype = text.find(u"<!DOCTYPE");
    if (doctype == npos) return true;
    size_t p = doctype + 9;
    // Quoted identifiers are skipped whole, because a '[' or '>' inside one does not open the
    // subset or end the declaration.
    while (p < text.size() && text[p] != u'[' && text[p] != u'>') {
        if (IsQuote(text[p])) {
            p = text.find(text[p], p + 1);
            if (p == npos) return false;
        }
        ++p;
    }
    if (p >= text.size() || text[p] == u'>') return true;  // no internal subset

    Expansion expansion(limit);
    // Sized only after the loop, when every declaration has been collected.
    std::vector<Text> subsetReferences;
    for (++p; p < text.size() && text[p] != u']';) {
        const Text rest = text.substr(p);
        // Comments and entity declarations must be tested before the general "<!" case, which
        // would match them too.
        if (rest.starts_with(u"<!--")) {
            p = text.find(u"-->", p + 4);
            if (p == npos) return false;
            p += 3;
        } else if (rest.starts_with(u"<?")) {
            p = text.find(u"?>", p + 2);
            if (p == npos) return false;
            p += 2;
        } else if (rest.starts_with(u"<!ENTITY")) {
            size_t q = p + 8;
            while (q < text.size() && IsSpace(text[q])) ++q;
            const bool isParameter = q < text.size() && text[q] == u'%';
            if (isParameter)
                for (++q; q < text.size() && IsSpace(text[q]);) ++q;
            const size_t nameStart = q;
            while (q < text.size() && !IsSpace(text[q]) && text[q] != u'>') ++q;
            const Text name = text.substr(nameStart, q - nameStart);
            while (q < text.size() && IsSpace(text[q])) ++q;
            Text value;  // an external entity is never loaded: it expands to nothing
            if (q < text.size() && IsQuote(text[q])) {
                const size_t close = text.find(text[q], q + 1);
                if (close == npos) return false;
                value = text.substr(q + 1, close - q - 1);
            }
            // The first declaration of a name is the one that counts.
            (isParameter ? expansion.parameter : expansion.general).emplace(name, value);
            // Restarts at the declaration's beginning, so the quoted value is skipped again as a
            // literal.
            p = SkipDeclaration(text, p);
            if (p == npos) return false;
        } else if (rest.starts_with(u"<!")) {
            p = SkipDeclaration(text, p);
            if (p == npos) return false;
        } else if (text[p] == u'%') {
            const size_t end = text.find(u';', p);
            if (end == npos) return false;
            subsetReferences.push_back(text.substr(p, end - p + 1));
            p = end + 1;
        } else {
            ++p;
        }
    }
    if (p >= text.size()) return false;  // the subset never ends: not a document

    size_t total = 0;
    for (Text reference : subsetReferences) {
        total += expansion.OfReferences(reference, 0);
        if (total > limit) return false;
    }
    // The rest of the document gets only what the subset left: with limit 100, 40 and then 70 is
    // refused.
    return total + expansion.OfReferences(text.substr(p + 1), 0) <= limit;
}
