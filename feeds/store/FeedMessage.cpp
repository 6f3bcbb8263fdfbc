#include "feeds/store/FeedMessage.h"

FeedMessage PlaceholderMessage() {
    static const FeedMessage placeholder{SharedText(), SharedText(PlaceholderText)};
    return placeholder;
}

size_t ShownCount(const std::vector<FeedMessage>& messages, bool titleOnlyShown) {
    size_t count = 0;
    for (const FeedMessage& message : messages) count += Shown(message, titleOnlyShown);
    return count;
}
