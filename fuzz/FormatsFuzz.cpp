// The formats' rules that read hostile text without the platform: JSON Feed,
// a page's feed link, URL resolution and the scan of RSS items, under
// AddressSanitizer. No crash, no hang, and answers that hold for any input: a
// reading with messages is a JSON Feed, a malformed one has none and says
// where; a resolved reference against an absolute base is absolute again; a
// scan lists no more items than it counts, each with a description or a title.
#include "feeds/formats/DiscoverFeedLink.h"
#include "feeds/formats/ExtractJsonFeed.h"
#include "feeds/formats/ResolveUrl.h"
#include "feeds/formats/RssItemScan.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::u16string Units(FuzzedDataProvider& data, size_t most) {
    std::u16string text;
    while (text.size() < most && data.remaining_bytes() >= 2) text += data.ConsumeIntegral<char16_t>();
    return text;
}

// Mostly ASCII, so that the structure of JSON, HTML and URLs comes up often.
std::u16string Text(FuzzedDataProvider& data, size_t most) {
    if (data.ConsumeBool()) return Units(data, most);
    const std::string bytes = data.ConsumeRandomLengthString(most);
    return std::u16string(bytes.begin(), bytes.end());
}

// Text made of the pieces of RSS markup, with raw text between, so that
// well-formed and nearly well-formed documents come up often.
std::u16string Markup(FuzzedDataProvider& data, size_t most) {
    static const char16_t* const pieces[] = {
        u"<rss>", u"</rss>", u"<channel>", u"</channel>", u"<item>", u"</item>", u"<item/>", u"<title>",
        u"</title>", u"<description>", u"</description>", u"<link>", u"</link>", u"<guid>", u"</guid>",
        u"<pubDate>", u"</pubDate>", u"<dc:date>", u"</dc:date>", u"<![CDATA[", u"]]>", u"<!--", u"-->",
        u"<?pi", u"?>", u"&amp;", u"&#x1F600;", u"&#13;", u" a='>'", u"/>", u">", u"x", u" "};
    std::u16string text;
    while (text.size() < most && data.remaining_bytes() > 0) {
        if (data.ConsumeBool()) text += pieces[data.ConsumeIntegralInRange<size_t>(0, std::size(pieces) - 1)];
        else text += Text(data, 16);
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const std::u16string base = u"http://site.test/a/b?q";
    switch (data.ConsumeIntegralInRange(0, 3)) {
    case 0: {
        const std::u16string text = (data.ConsumeBool() ? u"{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[" : u"") +
                                    Text(data, 4096);
        std::vector<FeedMessage> passList;
        const FeedReading reading = ExtractJsonFeed(text, base, passList);
        Check(reading.messages == passList.size());
        if (!passList.empty()) Check(reading.format == FeedFormat::JsonFeed);
        if (reading.malformed) Check(passList.empty() && reading.errorAt.line >= 1 && reading.errorAt.column >= 1);
        for (const FeedMessage& message : passList) Check(!message.Text.Empty());
        break;
    }
    case 1: {
        const std::u16string page = u"<html><head>" + Text(data, 4096);
        const std::u16string link = DiscoverFeedLink(page, base);
        if (!link.empty()) Check(link.find(u':') != std::u16string::npos);
        break;
    }
    case 2: {
        const std::u16string text = Markup(data, 4096);
        if (const std::optional<ScannedRss> scanned = ScanRssItems(text)) {
            Check(scanned->items.size() <= scanned->count);
            for (const ItemFields& item : scanned->items) Check(!item.description.empty() || !item.title.empty());
        }
        break;
    }
    default: {
        const std::u16string reference = Text(data, 256);
        const std::u16string resolved = ResolveUrl(base, reference);
        Check(resolved.find(u':') != std::u16string::npos);
        // The result is absolute and free of dot segments: resolving it again changes nothing.
        Check(ResolveUrl(u"http://other.test/", resolved) == resolved);
        break;
    }
    }
    return 0;
}
