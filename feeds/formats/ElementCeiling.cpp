#include "feeds/formats/ElementCeiling.h"

namespace {

// A character that may go on a name written in ASCII; any other (a space,
// '>', '/', or a character beyond ASCII) counts as ending it, which can only
// count more start tags.
bool ContinuesName(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.' ||
           c == u'-' || c == u'_' || c == u':';
}

bool StartsDoctype(std::u16string_view text, size_t at) {
    constexpr std::u16string_view doctype = u"DOCTYPE";
    if (text.size() - at < doctype.size()) return false;
    for (size_t i = 0; i < doctype.size(); ++i)
        if ((text[at + i] & ~char16_t(0x20)) != doctype[i]) return false;
    return true;
}

// Whether the name before the colon at `colon` may be the prefix of a start
// tag: it reaches back to a '<' over characters a name may hold. A prefix
// longer than any a feed writes counts as one.
bool PrefixOfStartTag(std::u16string_view text, size_t colon) {
    constexpr size_t longest = 256;
    for (size_t at = colon, seen = 0; at > 0 && seen < longest; ++seen) {
        const char16_t c = text[--at];
        if (c == u'<') return true;
        if (c == u'/' || c == u'>' || c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'"' || c == u'\'' ||
            c == u'=' || c == u'&' || c == u';')
            return false;
    }
    return true;
}

}  // namespace

std::optional<size_t> MostElementsNamed(std::u16string_view text, std::u16string_view localName, bool anyPrefix) {
    for (size_t at = text.find(u"<!"); at != std::u16string_view::npos; at = text.find(u"<!", at + 2))
        if (StartsDoctype(text, at + 2)) return std::nullopt;
    if (localName.empty()) return std::nullopt;
    size_t count = 0;
    for (size_t at = text.find(localName, 1); at != std::u16string_view::npos; at = text.find(localName, at + 1)) {
        const char16_t before = text[at - 1];
        if (before != u'<' && !(anyPrefix && before == u':' && PrefixOfStartTag(text, at - 1))) continue;
        const size_t end = at + localName.size();
        if (end == text.size() || !ContinuesName(text[end])) ++count;
    }
    return count;
}
