#include "feeds/formats/EntityExpansionLimit.h"
#include <map>
#include <string>

// The parser's view of a document, as far as entities go:
// - The document type declaration is the first "<!DOCTYPE" of the prolog,
//   outside comments and processing instructions (which may mention one).
// - In the internal subset, an entity's replacement text is its literal with
//   character references replaced; "&#38;b;" thus becomes a reference to b
//   when the entity is expanded. General references in the literal stay as
//   they are and expand when the entity does.
// - Parameter-entity references can bring in declarations of their own;
//   feeds have no need of them, so an internal subset that uses one is
//   refused (the parser itself refuses them inside declarations and literals).
// - External entities are never loaded: they expand to nothing.
// Sizes are counted generously (a reference's own text counts as well as
// what it expands to), never below what the parser produces.

namespace {

using Text = std::u16string_view;
constexpr size_t npos = Text::npos;
constexpr int MaxNesting = 64;

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsDelimiter(char16_t c) { return IsSpace(c) || IsQuote(c) || Text(u";&%<>[]").find(c) != npos; }
// The characters that may begin a name: letters, '_', ':' and everything outside ASCII.
bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

// Past the construct that starts at p and ends with close; npos when it never ends.
size_t Past(Text text, size_t p, Text close) {
    const size_t end = text.find(close, p);
    return end == npos ? npos : end + close.size();
}

// Past the markup declaration that starts at p: to its '>', skipping quoted
// literals. npos when it never ends, or (when refuseReferences is set) when
// it holds a parameter-entity reference outside its literals.
size_t SkipDeclaration(Text text, size_t p, bool refuseReferences) {
    while (p < text.size() && text[p] != u'>') {
        if (IsQuote(text[p])) {
            const size_t close = text.find(text[p], p + 1);
            if (close == npos) return npos;
            p = close;
        } else if (refuseReferences && text[p] == u'%' && p + 1 < text.size() && IsNameStart(text[p + 1])) {
            return npos;
        }
        ++p;
    }
    return p < text.size() ? p + 1 : npos;
}

bool HasParameterReference(Text literal) {
    for (size_t p = literal.find(u'%'); p != npos; p = literal.find(u'%', p + 1))
        if (p + 1 < literal.size() && IsNameStart(literal[p + 1])) return true;
    return false;
}

void AppendCodePoint(std::u16string& out, unsigned long code) {
    if (code >= 0x10000 && code <= 0x10FFFF) {
        code -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(code));
    }
}

// The literal with its character references replaced, as the parser stores it.
std::u16string ReplacementText(Text literal) {
    std::u16string out;
    out.reserve(literal.size());
    for (size_t p = 0; p < literal.size();) {
        if (literal[p] == u'&' && p + 2 < literal.size() && literal[p + 1] == u'#') {
            const bool hex = literal[p + 2] == u'x' || literal[p + 2] == u'X';
            size_t q = p + (hex ? 3 : 2);
            unsigned long code = 0;
            bool digits = false;
            for (; q < literal.size() && code <= 0x10FFFF; ++q) {
                const char16_t c = literal[q];
                int value = -1;
                if (c >= u'0' && c <= u'9') value = c - u'0';
                else if (hex && c >= u'a' && c <= u'f') value = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F') value = c - u'A' + 10;
                if (value < 0) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(value);
                digits = true;
            }
            if (digits && q < literal.size() && literal[q] == u';') {
                AppendCodePoint(out, code);
                p = q + 1;
                continue;
            }
        }
        out.push_back(literal[p++]);
    }
    return out;
}

class Expansion {
public:
    explicit Expansion(size_t limit) : limit_(limit) {}

    // Replacement texts of the general entities, the first declaration of a name counting.
    std::map<std::u16string, std::u16string, std::less<>> entities;

    // Expanded size of the general references (&name;) in the text; past the
    // limit the result is limit + 1, whatever the real size.
    size_t OfReferences(Text text, int depth) {
        size_t total = 0;
        for (size_t p = text.find(u'&'); p != npos && total <= limit_; p = text.find(u'&', p + 1)) {
            // The name runs to the first delimiter, so the scan stays linear.
            size_t end = p + 1;
            while (end < text.size() && !IsDelimiter(text[end])) ++end;
            if (end == text.size() || text[end] != u';') continue;
            const Text name = text.substr(p + 1, end - p - 1);
            if (name.empty() || name[0] == u'#') continue;  // a character reference is one character
            total = Add(total, OfEntity(name, depth + 1));
            p = end;
        }
        return total;
    }

private:
    size_t Add(size_t a, size_t b) const { return a > limit_ || b > limit_ - a ? limit_ + 1 : a + b; }

    size_t OfEntity(Text name, int depth) {
        const auto found = entities.find(name);
        if (found == entities.end()) return 0;  // predefined, external or undeclared
        if (const auto known = sizes_.find(name); known != sizes_.end()) return known->second;
        if (depth > MaxNesting || !expanding_.emplace(found->first, true).second) return limit_ + 1;  // too deep, or a cycle
        const size_t size = Add(found->second.size(), OfReferences(found->second, depth));
        expanding_.erase(found->first);
        sizes_.emplace(found->first, size);
        return size;
    }

    const size_t limit_;
    std::map<Text, size_t, std::less<>> sizes_;
    std::map<Text, bool, std::less<>> expanding_;
};

// Where the document type declaration starts: the first one of the prolog,
// past comments and processing instructions. npos when the prolog ends (at
// the root element) without one; bad is set when a comment or instruction
// never ends.
size_t FindDoctype(Text text, bool& bad) {
    for (size_t p = text.find(u'<'); p != npos; p = text.find(u'<', p)) {
        const Text rest = text.substr(p);
        if (rest.starts_with(u"<!DOCTYPE")) return p;
        if (rest.starts_with(u"<!--")) p = Past(text, p + 4, u"-->");
        else if (rest.starts_with(u"<?")) p = Past(text, p + 2, u"?>");
        else return npos;  // the root element, or markup that only an element may hold
        if (p == npos) {
            bad = true;
            return npos;
        }
    }
    return npos;
}

// Reads the entity declaration that starts at p into the expansion; npos when
// it is malformed or uses a parameter-entity reference.
size_t ReadEntity(Text text, size_t p, Expansion& expansion) {
    size_t q = p + 8;
    while (q < text.size() && IsSpace(text[q])) ++q;
    const bool isParameter = q < text.size() && text[q] == u'%';
    if (isParameter)
        for (++q; q < text.size() && IsSpace(text[q]);) ++q;
    const size_t nameStart = q;
    while (q < text.size() && !IsSpace(text[q]) && !IsQuote(text[q]) && text[q] != u'>') ++q;
    const Text name = text.substr(nameStart, q - nameStart);
    while (q < text.size() && IsSpace(text[q])) ++q;
    std::u16string value;  // an external entity is never loaded: it expands to nothing
    if (q < text.size() && IsQuote(text[q])) {
        const size_t close = text.find(text[q], q + 1);
        if (close == npos) return npos;
        const Text literal = text.substr(q + 1, close - q - 1);
        if (HasParameterReference(literal)) return npos;
        value = ReplacementText(literal);
    }
    // Parameter entities are refused where they are used, so only general ones count.
    if (!isParameter) expansion.entities.emplace(std::u16string(name), std::move(value));
    return SkipDeclaration(text, p, false);
}

}  // namespace

bool EntityExpansionWithinLimit(Text text, size_t limit) {
    bool bad = false;
    const size_t doctype = FindDoctype(text, bad);
    if (bad) return false;  // not a document
    if (doctype == npos) return true;
    size_t p = doctype + 9;
    while (p < text.size() && text[p] != u'[' && text[p] != u'>') {
        if (IsQuote(text[p])) {
            p = text.find(text[p], p + 1);
            if (p == npos) return false;
        }
        ++p;
    }
    if (p >= text.size()) return false;
    if (text[p] == u'>') return true;  // no internal subset

    Expansion expansion(limit);
    for (++p; p < text.size() && text[p] != u']';) {
        const Text rest = text.substr(p);
        if (rest.starts_with(u"<!--")) p = Past(text, p + 4, u"-->");
        else if (rest.starts_with(u"<?")) p = Past(text, p + 2, u"?>");
        else if (rest.starts_with(u"<!ENTITY")) p = ReadEntity(text, p, expansion);
        else if (rest.starts_with(u"<!")) p = SkipDeclaration(text, p, true);
        else if (text[p] == u'%') return false;  // a parameter-entity reference
        else ++p;
        if (p == npos) return false;
    }
    if (p >= text.size()) return false;  // the subset never ends: not a document
    return expansion.OfReferences(text.substr(p + 1), 0) <= limit;
}
