#include "options/FeedUrlCheck.h"
#include <cwctype>

namespace {

// The C library's wide white-space test, one UTF-16 code unit at a time.
bool IsBlank(char16_t unit) {
    return std::iswspace(static_cast<wint_t>(unit)) != 0;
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
