#include "feeds/store/ShownAddress.h"

std::u16string ShownAddress(std::u16string_view url) {
    const size_t slashes = url.find(u"//");
    const size_t start = slashes == std::u16string_view::npos ? 0 : slashes + 2;
    // The authority ends at the path, the query or the fragment; a backslash
    // does not end it here, so that a user part that hides one still goes.
    const size_t end = url.find_first_of(u"/?#", start);
    const std::u16string_view authority = url.substr(start, end == std::u16string_view::npos ? url.npos : end - start);
    const size_t at = authority.rfind(u'@');
    if (at == std::u16string_view::npos) return std::u16string(url);
    std::u16string shown(url.substr(0, start));
    shown += url.substr(start + at + 1);
    return shown;
}
