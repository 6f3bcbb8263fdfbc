/*
 * Builds the URL on the first call and returns the same string afterwards; the host macro must
 * expand to a string literal, since it is joined at compile time.
 */
#include "settings/DefaultFeedUrl.h"

#ifndef TAVRINO_DEFAULT_FEED_HOST
#error "TAVRINO_DEFAULT_FEED_HOST names the host of the default feed"
#endif

const std::u16string& DefaultFeedUrl() {
    static const std::u16string url = u"http://" TAVRINO_DEFAULT_FEED_HOST u"/?output=rss";
    return url;
}
