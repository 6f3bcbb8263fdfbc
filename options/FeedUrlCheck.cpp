#include "options/FeedUrlCheck.h"
#include <cwctype>

namespace {

// The C library's wide white-space test, one UTF-16 code unit at a time.
bool IsBlank(char16_t unit) {
    return std::iswspace(static_cast<wint_t>(unit)) != 0;
}

bool IsAsciiLetter(char16_t unit) { return (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z'); }
bool IsAsciiDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

// A scheme is a letter, then letters, digits, "+", "-" or ".", then ":".
// A name with a point before the colon ("www.example.com:8080") or digits
// after it ("localhost:8080") is a host and its port, not a scheme.
bool NamesScheme(std::u16string_view url) {
    const size_t colon = url.find(u':');
    if (colon == std::u16string_view::npos || colon == 0 || !IsAsciiLetter(url[0])) return false;
    for (size_t i = 1; i < colon; ++i) {
        const char16_t unit = url[i];
        if (!IsAsciiLetter(unit) && !IsAsciiDigit(unit) && unit != u'+' && unit != u'-') return false;
    }
    return colon + 1 >= url.size() || !IsAsciiDigit(url[colon + 1]);
}

}  // namespace

FeedUrlCheck FeedUrlCheck::Of(std::u16string_view typed) {
    size_t first = 0;
    size_t end = typed.size();
    while (first < end && IsBlank(typed[first])) ++first;
    while (end > first && IsBlank(typed[end - 1])) --end;
    std::u16string url(typed.substr(first, end - first));
    if (url.empty()) return {FeedUrlVerdict::Empty, std::move(url)};
    if (url.size() < 3 || url.size() > MaxFeedUrlUnits || url.find(u'.') == std::u16string::npos)
        return {FeedUrlVerdict::Invalid, std::move(url)};
    return {FeedUrlVerdict::Accepted, std::move(url)};
}

std::u16string FeedUrlCheck::WithScheme(std::u16string_view url) {
    if (NamesScheme(url)) return std::u16string(url);
    if (url.starts_with(u"//")) return u"https:" + std::u16string(url);
    return u"https://" + std::u16string(url);
}
