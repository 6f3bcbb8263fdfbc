/*
 * Converts between a list of URLs and one string in which a separator follows each URL. Splitting
 * also accepts a last URL without its separator. Joining does not escape, so a URL that contains
 * the separator comes back as two.
 */
#include "settings/FeedList.h"

std::vector<std::u16string> SplitFeedList(std::u16string_view list) {
    std::vector<std::u16string> urls;
    std::u16string_view rest = list;
    for (;;) {
        std::u16string_view item;
        const size_t p = rest.find(FeedListSeparator);
        // A separator at the very start is no separator: the rest is one URL.
        if (p != std::u16string_view::npos && p > 0) {
            item = rest.substr(0, p);
            // For "a URL  URL b" the first item is "a" and the rest " URL b", which then starts
            // with a separator and is taken whole.
            rest.remove_prefix(p + FeedListSeparator.size());
        } else {
            item = rest;
            rest = {};
        }
        // An empty item means the text is used up, as after a closing separator or for an empty
        // list.
        if (item.empty()) return urls;
        urls.emplace_back(item);
    }
}

std::u16string JoinFeedList(const std::vector<std::u16string>& urls) {
    std::u16string list;
    for (const auto& url : urls) {
        // An empty URL would put two separators side by side, and splitting would then take all
        // that follows as one URL.
        if (url.empty()) continue;
        list += url;
        list += FeedListSeparator;
    }
    return list;
}

// Must skip and count just as JoinFeedList does: "ab" and an empty URL give 2 + 5 = 7.
size_t JoinedFeedListLength(const std::vector<std::u16string>& urls) {
    size_t length = 0;
    for (const auto& url : urls)
        if (!url.empty()) length += url.size() + FeedListSeparator.size();
    return length;
}
