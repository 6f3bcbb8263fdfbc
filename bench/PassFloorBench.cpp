// A whole pass of the real reader against the floor of its download: the
// same bytes fetched one after another through one WinINet session with
// 64 KiB reads, nothing else. The two run in interleaved rounds in the same
// process, so that a busy machine weighs on both alike; the ratio is
// printed per shape of list (its median, least and greatest over the
// rounds). Then the reading of the same documents on its own: each item's
// children walked once, as the reader does, against two queries per item,
// the way a document is usually asked; and the reader's items of RSS taken
// from the scan of the text against the same read from the parser's tree.
#include "bench/ReaderPass.h"
#include "bench/BenchFeed.h"
#include "bench/Median.h"
#include "bench/NoStop.h"
#include "feeds/reading/ExtractItems.h"
#include "feeds/reading/FeedDocument.h"
#include "feeds/reading/NodeValueText.h"
#include "feeds/worker/FeedOperations.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Variant.h"
#include "platform/InternetHandle.h"
#include "platform/WideText.h"
#include "text/CleanFeedText.h"
#include "text/FeedTextDecoder.h"
#include <windows.h>
#include <msxml.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Feeds = 20;
constexpr UINT PassEnded = WM_APP + 1;

double Milliseconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

std::string FeedPath(int feed, int round) {
    return "/" + std::to_string(feed) + "?round=" + std::to_string(round);
}

// The floor: every feed in list order through one session, read 64 KiB at a time.
double DownloadFloor(const LoopbackHttpServer& server, int round, size_t& bytes) {
    const auto start = std::chrono::steady_clock::now();
    const InternetHandle root(InternetOpenW(L"floor", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    BOOL decoding = TRUE;
    InternetSetOptionW(root.Get(), INTERNET_OPTION_HTTP_DECODING, &decoding, sizeof decoding);
    std::vector<unsigned char> body;
    bytes = 0;
    for (int feed = 0; feed < Feeds; ++feed) {
        const std::u16string url = server.Url(FeedPath(feed, round));
        const InternetHandle handle(InternetOpenUrlW(root.Get(), AsWide(url.c_str()), nullptr, 0,
                                                     INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_CACHE_WRITE |
                                                         INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES,
                                                     0));
        body.clear();
        for (;;) {
            const size_t before = body.size();
            body.resize(before + 65536);
            DWORD count = 0;
            if (!handle || !InternetReadFile(handle.Get(), body.data() + before, 65536, &count)) count = 0;
            body.resize(before + count);
            if (count == 0) break;
        }
        bytes += body.size();
    }
    return Milliseconds(start);
}

struct Spread {
    double median, least, greatest;
};

Spread SpreadOf(const std::vector<double>& values) {
    const auto [least, greatest] = std::minmax_element(values.begin(), values.end());
    return {Median(values), *least, *greatest};
}

void Print(const std::string& name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name.c_str(), value, unit);
}

// The value of the first child the query selects, as the reading takes it.
std::u16string QueriedValue(IXMLDOMNode* item, const Bstr& query) {
    ComPtr<IXMLDOMNode> child;
    if (item->selectSingleNode(query.Get(), child.Put()) != S_OK || !child) return {};
    Variant value;
    if (FAILED(child->get_nodeTypedValue(value.Put()))) return {};
    return NodeValueText(value.Get());
}

// The items of a document read by two queries per item: the messages it
// gives (the same as the reader's, checked by the caller).
size_t ReadByQueries(IXMLDOMDocument* document, const std::u16string& text, std::vector<FeedMessage>& messages) {
    const Bstr source(AsWide(text)), items(L"//item"), description(L"description"), link(L"link");
    VARIANT_BOOL loaded = VARIANT_FALSE;
    document->loadXML(source.Get(), &loaded);
    ComPtr<IXMLDOMNodeList> list;
    long count = 0;
    if (document->selectNodes(items.Get(), list.Put()) != S_OK || FAILED(list->get_length(&count))) return 0;
    for (long i = 0; i < count; ++i) {
        ComPtr<IXMLDOMNode> item;
        if (list->get_item(i, item.Put()) != S_OK) continue;
        std::u16string message = QueriedValue(item.Get(), description);
        if (message.empty()) continue;
        std::u16string href = QueriedValue(item.Get(), link);
        CleanFeedText(message);
        messages.push_back({SharedText(href), SharedText(message)});
    }
    return messages.size();
}

// The reading of one text as the reader does it, with the items of RSS from
// the scan of the text or, without it, from the parser's tree; whether the scan took them.
bool ReadInParts(IXMLDOMDocument* document, const std::u16string& text, bool scan, std::vector<FeedMessage>& messages) {
    NoStop scope;
    DocumentText source = PrepareDocumentText(text, {}, scan ? RssItemsFrom::ScanWhereShown : RssItemsFrom::Tree);
    const bool scanned = source.scanned.has_value();
    AppendItemMessages(scope, ReadDocumentItems(scope, document, source, u"http://127.0.0.1/"), u"http://127.0.0.1/",
                       messages);
    return scanned;
}

// The reading with the scan against the reading from the tree alone, interleaved: their medians in
// milliseconds, whether every message is the same, and how many of the texts the scan took.
void CompareScan(IXMLDOMDocument* document, const std::vector<std::u16string>& texts, const std::string& shape) {
    std::vector<double> scanned, walked;
    bool same = true;
    size_t taken = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<FeedMessage> byScan, byWalk;
        auto start = std::chrono::steady_clock::now();
        taken = 0;
        for (const std::u16string& text : texts) taken += ReadInParts(document, text, true, byScan) ? 1 : 0;
        const double scan = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::u16string& text : texts) ReadInParts(document, text, false, byWalk);
        const double walk = Milliseconds(start);
        if (round == 0) continue;  // warms the parser up
        scanned.push_back(scan);
        walked.push_back(walk);
        same = same && byScan == byWalk;
    }
    const double scan = SpreadOf(scanned).median, walk = SpreadOf(walked).median;
    Print("reading-scan-" + shape, scan, "ms");
    Print("reading-tree-" + shape, walk, "ms");
    Print("reading-scan-vs-tree-" + shape, walk > 0 ? scan / walk : 0, "ratio");
    Print("reading-scan-taken-" + shape, static_cast<double>(taken), "feeds");
    Print("reading-scan-same-messages-" + shape, same ? 1 : 0, "bool");
}

// Both readings of the same texts, interleaved: their medians in milliseconds.
void CompareReadings(const std::vector<std::string>& feeds, const std::string& shape) {
    const ComPtr<IXMLDOMDocument> document = CreateFeedDocument();
    std::vector<std::u16string> texts;
    for (const std::string& feed : feeds)
        texts.push_back(DecodeFeedText(reinterpret_cast<const unsigned char*>(feed.c_str()), feed.size()));
    NoStop scope;
    std::vector<double> walked, queried;
    bool same = true;
    for (int round = 0; round < 4; ++round) {
        std::vector<FeedMessage> byWalk, byQueries;
        auto start = std::chrono::steady_clock::now();
        for (const std::u16string& text : texts) ExtractItems(scope, document.Get(), text, u"http://127.0.0.1/", byWalk);
        const double walk = Milliseconds(start);
        start = std::chrono::steady_clock::now();
        for (const std::u16string& text : texts) ReadByQueries(document.Get(), text, byQueries);
        const double queries = Milliseconds(start);
        if (round == 0) continue;  // warms the parser up
        walked.push_back(walk);
        queried.push_back(queries);
        same = same && byWalk.size() == byQueries.size();
        for (size_t i = 0; same && i < byWalk.size(); ++i)
            same = byWalk[i].Link.View() == byQueries[i].Link.View() && byWalk[i].Text.View() == byQueries[i].Text.View();
    }
    const double walk = SpreadOf(walked).median, queries = SpreadOf(queried).median;
    Print("reading-walk-" + shape, walk, "ms");
    Print("reading-queries-" + shape, queries, "ms");
    Print("reading-walk-vs-queries-" + shape, queries > 0 ? walk / queries : 0, "ratio");
    Print("reading-walk-same-messages-" + shape, same ? 1 : 0, "bool");
    CompareScan(document.Get(), texts, shape);
}

bool PassAgainstFloor(HWND window, int items, int rounds) {
    std::vector<std::string> feeds;
    for (int feed = 0; feed < Feeds; ++feed) feeds.push_back(BenchFeed(feed, items));
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        const int feed = std::atoi(exchange.Path().c_str() + 1) % Feeds;
        exchange.Send(LoopbackHttpServer::Response(200, feeds[static_cast<size_t>(feed)]));
    });
    const std::string shape = std::to_string(Feeds) + "x" + std::to_string(items);
    std::vector<double> ratios, passes, floors;
    bool complete = true;
    // Round 0 warms WinINet and MSXML up and is not counted.
    for (int round = 0; round <= rounds; ++round) {
        size_t bytes = 0, messages = 0;
        const double floor = DownloadFloor(server, 2 * round, bytes);
        const double pass = ReaderPass(window, PassEnded, StandardFeedOperations(), server, Feeds, 2 * round + 1, messages);
        complete = complete && messages == size_t(Feeds) * items;
        if (round == 0) continue;
        floors.push_back(floor);
        passes.push_back(pass);
        ratios.push_back(pass / floor);
    }
    const Spread ratio = SpreadOf(ratios);
    Print("pass-" + shape + "-median", SpreadOf(passes).median, "ms");
    Print("download-floor-" + shape + "-median", SpreadOf(floors).median, "ms");
    Print("pass-vs-download-floor-median-" + shape, ratio.median, "ratio");
    Print("pass-vs-download-floor-min-" + shape, ratio.least, "ratio");
    Print("pass-vs-download-floor-max-" + shape, ratio.greatest, "ratio");
    CompareReadings(feeds, shape);
    return complete;
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool small = PassAgainstFloor(window, 200, 7);
    const bool large = PassAgainstFloor(window, 3200, 3);
    DestroyWindow(window);
    CoUninitialize();
    return small && large ? 0 : 1;
}
