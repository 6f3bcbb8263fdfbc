// Where the reading of a pass goes, stage by stage, over the documents of
// the pass bench (20 feeds of 200 and of 3200 items, in memory): decoding,
// the entity check, the copy into a BSTR, the parse, the channel's title
// (by a query, and by the reader's walk), the items (by a query, and by
// the count of their start tags and the reader's walk), the walk of each
// item's children beside the scan of the text that gives the same fields
// without the tree, the message building (cleaner, headline,
// date) and the emptying of the document. Then the parse of the raw bytes
// (a byte array, a memory stream) beside the parse of the decoded text, and
// the parse of the bytes over the tree of the last one (freed by the parse
// rather than by an emptying of its own), and
// the whole reading spread over one, two and four threads, each with a
// document object of its own, against one thread reading every feed; and
// the parser's part of the reading on one thread beside our own part
// (decoding, cleaning) on another.
#include "bench/BenchFeed.h"
#include "bench/Median.h"
#include "bench/NoStop.h"
#include "feeds/formats/ElementCeiling.h"
#include "feeds/formats/EntityExpansionLimit.h"
#include "feeds/formats/ItemMessage.h"
#include "feeds/formats/RssItemScan.h"
#include "feeds/reading/ChildElements.h"
#include "feeds/reading/ExtractItems.h"
#include "feeds/reading/FeedDocument.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "platform/WideText.h"
#include "text/FeedTextDecoder.h"
#include "text/CleanFeedText.h"
#include <windows.h>
#include <msxml.h>
#include <shlwapi.h>
#include <algorithm>
#include <chrono>
#include <optional>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int Feeds = 20;
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stages {
    double title = 0, titleWalk = 0, itemCount = 0, itemWalk = 0, decode = 0, entities = 0, copy = 0, parse = 0, query = 0, walk = 0, scan = 0, message = 0, empty = 0, whole = 0;
    double parseBytes = 0, parseBytesOverTree = 0, parseStream = 0;
    size_t messages = 0, scannedItems = 0;
};

constexpr ChildName RssChildren[] = {{u"description"}, {u"title"}, {u"link"}, {u"pubDate"}, {u"dc:date"}, {u"guid"}};

VARIANT ByteArray(const std::string& bytes) {
    VARIANT value;
    VariantInit(&value);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(data));
    SafeArrayUnaccessData(array);
    value.vt = VT_ARRAY | VT_UI1;
    value.parray = array;
    return value;
}

void Empty(IXMLDOMDocument* document) {
    const Bstr nothing(L"");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(nothing.Get(), &loaded);
}

// One round of every stage over the feeds, in the order the reader runs them.
Stages Round(IXMLDOMDocument* document, const std::vector<std::string>& feeds) {
    Stages stages;
    for (const std::string& feed : feeds) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(feed.c_str());
        auto start = Clock::now();
        const FeedEncoding encoding = DetectFeedEncoding(bytes, feed.size(), "text/xml");
        const std::u16string text = DecodeFeedTextAs(bytes, feed.size(), encoding);
        stages.decode += Since(start);
        start = Clock::now();
        if (!EntityExpansionWithinLimit(text)) continue;
        stages.entities += Since(start);
        start = Clock::now();
        const Bstr source(AsWide(text));
        stages.copy += Since(start);
        start = Clock::now();
        VARIANT_BOOL loaded = VARIANT_FALSE;
        document->loadXML(source.Get(), &loaded);
        stages.parse += Since(start);
        start = Clock::now();
        {
            ComPtr<IXMLDOMNode> title;
            const Bstr query(L"//channel/title");
            document->selectSingleNode(query.Get(), title.Put());
            if (title) ElementValue(title.Get());
        }
        stages.title += Since(start);
        start = Clock::now();
        if (const ComPtr<IXMLDOMNode> title = FirstChildOfNamed(document, {u"channel"}, {u"title"}))
            ElementValue(title.Get());
        stages.titleWalk += Since(start);
        start = Clock::now();
        ComPtr<IXMLDOMNodeList> list;
        long count = 0;
        const Bstr items(L"//item");
        document->selectNodes(items.Get(), list.Put());
        list->get_length(&count);
        stages.query += Since(start);
        start = Clock::now();
        const std::optional<size_t> most = MostElementsNamed(text, u"item", false);
        stages.itemCount += Since(start);
        start = Clock::now();
        if (most) ElementsNamed(document, {u"item"}, *most);
        stages.itemWalk += Since(start);
        start = Clock::now();
        std::vector<ItemFields> read;
        read.reserve(static_cast<size_t>(count));
        for (long i = 0; i < count; ++i) {
            ComPtr<IXMLDOMNode> item;
            if (list->get_item(i, item.Put()) != S_OK) continue;
            const ChildElements children(item.Get(), RssChildren);
            ItemFields fields;
            fields.description = children.Value(0);
            fields.title = children.Value(1);
            fields.link = children.Value(2);
            fields.date = children.FirstValue({3, 4});
            fields.identity = children.Value(5);
            read.push_back(std::move(fields));
        }
        stages.walk += Since(start);
        start = Clock::now();
        const std::optional<ScannedRss> scanned = ScanRssItems(text);
        stages.scan += Since(start);
        stages.scannedItems += scanned ? scanned->items.size() : 0;
        start = Clock::now();
        const SharedText name = FeedSource(u"Bench", u"http://127.0.0.1/");
        for (ItemFields& fields : read)
            if (ItemMessage(std::move(fields), false, name)) ++stages.messages;
        stages.message += Since(start);
        list = {};
        start = Clock::now();
        Empty(document);
        stages.empty += Since(start);

        VARIANT array = ByteArray(feed);
        start = Clock::now();
        document->load(array, &loaded);
        stages.parseBytes += Since(start);
        start = Clock::now();
        document->load(array, &loaded);
        stages.parseBytesOverTree += Since(start);
        VariantClear(&array);
        Empty(document);

        const ComPtr<IStream> stream = ComPtr<IStream>::Attach(SHCreateMemStream(bytes, static_cast<UINT>(feed.size())));
        VARIANT streamed;
        VariantInit(&streamed);
        streamed.vt = VT_UNKNOWN;
        streamed.punkVal = stream.Get();
        start = Clock::now();
        document->load(streamed, &loaded);
        stages.parseStream += Since(start);
        Empty(document);
    }
    NoStop scope;
    const auto start = Clock::now();
    for (const std::string& feed : feeds) {
        std::vector<FeedMessage> messages;
        const auto* bytes = reinterpret_cast<const unsigned char*>(feed.c_str());
        const std::u16string text = DecodeFeedText(bytes, feed.size(), "text/xml");
        ExtractItems(scope, document, text, u"http://127.0.0.1/", messages);
    }
    stages.whole = Since(start);
    return stages;
}

// Work spread over threads, each with a document object of its own (made
// in its own apartment); lane(i, document) runs the share of thread i.
template <class Lane>
double Spread(int threads, Lane lane) {
    std::vector<std::thread> lanes;
    const auto start = Clock::now();
    for (int i = 0; i < threads; ++i)
        lanes.emplace_back([&, i] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            {
                const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
                lane(i, document.Get());
            }
            CoUninitialize();
        });
    for (std::thread& thread : lanes) thread.join();
    return Since(start);
}

std::u16string Decoded(const std::string& feed) {
    return DecodeFeedText(reinterpret_cast<const unsigned char*>(feed.c_str()), feed.size(), "text/xml");
}

// The whole reading (decode and extract) of every feed, the feeds dealt out to the threads.
double ReadSpread(const std::vector<std::string>& feeds, int threads) {
    return Spread(threads, [&](int lane, IXMLDOMDocument* document) {
        NoStop scope;
        for (size_t feed = static_cast<size_t>(lane); feed < feeds.size(); feed += static_cast<size_t>(threads)) {
            std::vector<FeedMessage> messages;
            ExtractItems(scope, document, Decoded(feeds[feed]), u"http://127.0.0.1/", messages);
        }
    });
}

// The parser's part (parse and empty) of every feed, and our own part
// (decode and clean the whole text): each alone, then both at once on two threads.
struct Beside {
    double parser, own, both;
};

Beside ParserBesideOwnWork(const std::vector<std::string>& feeds) {
    auto parse = [&](int, IXMLDOMDocument* document) {
        for (const std::string& feed : feeds) {
            const Bstr source(AsWide(Decoded(feed)));
            VARIANT_BOOL loaded = VARIANT_FALSE;
            document->loadXML(source.Get(), &loaded);
            Empty(document);
        }
    };
    auto own = [&](int, IXMLDOMDocument*) {
        for (const std::string& feed : feeds) {
            std::u16string text = Decoded(feed);
            CleanFeedText(text);
        }
    };
    Beside beside{Spread(1, parse), Spread(1, own), 0};
    beside.both = Spread(2, [&](int i, IXMLDOMDocument* document) { i == 0 ? parse(i, document) : own(i, document); });
    return beside;
}

void Print(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
}

void Measure(int items, int rounds) {
    std::vector<std::string> feeds;
    for (int feed = 0; feed < Feeds; ++feed) feeds.push_back(BenchFeed(feed, items));
    const std::string shape = std::to_string(Feeds) + "x" + std::to_string(items);
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    std::vector<Stages> all;
    std::vector<double> one, two, four, parser, own, both;
    for (int round = 0; round <= rounds; ++round) {
        const Stages stages = Round(document.Get(), feeds);
        const double a = ReadSpread(feeds, 1), b = ReadSpread(feeds, 2), c = ReadSpread(feeds, 4);
        const Beside beside = ParserBesideOwnWork(feeds);
        if (round == 0) continue;  // warms the parser up
        all.push_back(stages);
        one.push_back(a);
        two.push_back(b);
        four.push_back(c);
        parser.push_back(beside.parser);
        own.push_back(beside.own);
        both.push_back(beside.both);
    }
    auto stage = [&](const char* name, double Stages::*field) {
        std::vector<double> values;
        for (const Stages& stages : all) values.push_back(stages.*field);
        Print(std::string("reading-stage-") + name + "-" + shape, Median(values), "ms");
    };
    stage("decode", &Stages::decode);
    stage("entity-check", &Stages::entities);
    stage("bstr-copy", &Stages::copy);
    stage("loadxml", &Stages::parse);
    stage("channel-title-query", &Stages::title);
    stage("channel-title-walk", &Stages::titleWalk);
    stage("item-query", &Stages::query);
    stage("item-start-tags", &Stages::itemCount);
    stage("item-walk", &Stages::itemWalk);
    stage("walk", &Stages::walk);
    stage("scan", &Stages::scan);
    Print("reading-stage-scan-items-" + shape, static_cast<double>(all.front().scannedItems), "items");
    stage("messages", &Stages::message);
    stage("empty", &Stages::empty);
    stage("whole", &Stages::whole);
    stage("load-byte-array", &Stages::parseBytes);
    stage("load-byte-array-over-the-last-tree", &Stages::parseBytesOverTree);
    stage("load-memory-stream", &Stages::parseStream);
    Print("reading-threads-1-" + shape, Median(one), "ms");
    Print("reading-threads-2-" + shape, Median(two), "ms");
    Print("reading-threads-4-" + shape, Median(four), "ms");
    Print("reading-threads-4-vs-1-" + shape, Median(four) / Median(one), "ratio");
    Print("parser-alone-" + shape, Median(parser), "ms");
    Print("decode-and-clean-alone-" + shape, Median(own), "ms");
    Print("parser-beside-decode-and-clean-" + shape, Median(both), "ms");
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    Measure(200, 5);
    Measure(3200, 3);
    CoUninitialize();
    return 0;
}
