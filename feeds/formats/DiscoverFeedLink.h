#pragma once
#include <string>
#include <string_view>

// The first feed that an HTML page names in its head: a link element whose
// rel holds "alternate" and whose type is application/rss+xml,
// application/atom+xml or application/feed+json (names, values and
// attribute order as HTML allows: any case, any order, quoted or not), its
// href resolved against the page's base element and the page's URL. Empty
// when the head names none. The scan ends at the end of the head or the
// start of the body, and looks into no comment, script or style.
std::u16string DiscoverFeedLink(std::u16string_view page, std::u16string_view pageUrl);
