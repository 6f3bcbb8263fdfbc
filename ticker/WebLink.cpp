/*
 * Decides which links a click may open and writes them in the form the shell receives.
 * OpensInBrowser checks the scheme and the encoded length, and LinkForShell does the encoding.
 * Both ask EncodedForShell, so the length checked matches the text produced.
 */
#include "ticker/WebLink.h"

namespace {

bool EqualsIgnoringAsciiCase(std::u16string_view text, std::u16string_view lower) {
    if (text.size() != lower.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool EncodedForShell(char16_t c) {
    // These all lie below 0x80, so two hex digits are enough: a space becomes %20.
    return c <= u' ' || c == u'"' || c == 0x7F;
}

}  // namespace

std::u16string LinkForShell(std::u16string_view link) {
    static constexpr char16_t Hex[] = u"0123456789ABCDEF";
    std::u16string escaped;
    escaped.reserve(link.size());
    for (const char16_t c : link) {
        if (EncodedForShell(c)) {
            escaped += u'%';
            escaped += Hex[(c >> 4) & 0xF];
            escaped += Hex[c & 0xF];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

bool IsWebLink(std::u16string_view link) {
    const size_t colon = link.find(u':');
    if (colon == std::u16string_view::npos) return false;
    const std::u16string_view scheme = link.substr(0, colon);
    return EqualsIgnoringAsciiCase(scheme, u"http") || EqualsIgnoringAsciiCase(scheme, u"https");
}

bool OpensInBrowser(std::u16string_view link) {
    if (link.size() > MaxShellLinkUnits || !IsWebLink(link)) return false;
    size_t units = 0;
    // Counts without building the string: 510 plain characters and one space make 513 units, too
    // long.
    for (const char16_t c : link) units += EncodedForShell(c) ? 3 : 1;
    return units <= MaxShellLinkUnits;
}
