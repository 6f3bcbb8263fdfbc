#include "feeds/store/FeedMessage.h"

FeedMessage PlaceholderMessage() {
    static const FeedMessage placeholder{SharedText(), SharedText(PlaceholderText)};
    return placeholder;
}
