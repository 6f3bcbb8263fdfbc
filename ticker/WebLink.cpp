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

}  // namespace

bool IsWebLink(std::u16string_view link) {
    const size_t colon = link.find(u':');
    if (colon == std::u16string_view::npos) return false;
    const std::u16string_view scheme = link.substr(0, colon);
    return EqualsIgnoringAsciiCase(scheme, u"http") || EqualsIgnoringAsciiCase(scheme, u"https");
}
