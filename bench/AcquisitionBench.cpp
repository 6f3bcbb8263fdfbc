// One pass of the real feed reader over loopback feeds: where the time goes
// (the network against decoding, parsing and cleaning) and the process's
// peak memory. Then ten passes against an unchanged server: the bytes and
// requests of today's answers (every body whole and plain) against those of
// a server that honours our validators and compression. Then a gzip bomb
// against a plain body of the same decoded size, both dropped at the cap.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/reading/ExtractItems.h"
#include "feeds/worker/FeedReader.h"
#include "feeds/worker/WorkerControl.h"
#include "tests/support/Deflate.h"
#include "tests/support/ManualPassClock.h"
#include "text/CleanFeedText.h"
#include "text/FeedTextDecoder.h"
#include <windows.h>
#include <psapi.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Feeds = 20;
constexpr int ItemsPerFeed = 200;
// The reader's notice after its pass.
constexpr UINT PassEnded = WM_APP + 1;

// Milliseconds as a double, so that parts of a millisecond survive: 25,000,000 ticks at 10,000,000
// a second give 2500.0. The counter's origin is arbitrary, so only the difference of two readings
// means anything.
double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The tags are escaped once and the quote and dash entities twice. Reading the XML takes one level
// off, so that "&amp;quot;" arrives as "&quot;" and the cleaner still has both tags and entities
// to work on.
std::string Description(int feed, int item) {
    std::string text = "&lt;p&gt;&lt;b&gt;Feed ";
    text.append(std::to_string(feed)).append("&lt;/b&gt; item ").append(std::to_string(item));
    text.append(": a headline with &amp;quot;quotes&amp;quot; &amp;mdash; and a "
                "&lt;a href=\"http://127.0.0.1/x\"&gt;link&lt;/a&gt; | Новости дня, ");
    return text.append(120, 'x').append("&lt;br/&gt;\n&lt;img src=\"http://127.0.0.1/i.png\"/&gt;&lt;/p&gt;");
}

std::string Feed(int feed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    for (int item = 0; item < ItemsPerFeed; ++item) {
        text.append("<item><title>t</title><link>http://127.0.0.1/").append(std::to_string(feed)).append("/");
        text.append(std::to_string(item)).append("</link><description>").append(Description(feed, item));
        text.append("</description></item>");
    }
    return text.append("</channel></rss>");
}

// The real steps, timed.
class TimedOperations final : public FeedOperations {
public:
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        const double start = Now();
        FeedAnswer answer = real->Fetch(control, url, query);
        // Added up over the feeds, so the figure is for a whole pass and includes the loopback
        // server's time to answer.
        download += Now() - start;
        return answer;
    }
    // The standard reading, its two steps timed apart.
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        double start = Now();
        const std::u16string text = DecodeFeedText(body.Data(), body.Length(), body.ContentType());
        // The text is a string of its own by now, so the raw body is dropped before the parser
        // builds its document. The drop is counted as decoding.
        body = FeedBody();
        decode += Now() - start;
        start = Now();
        FeedReading reading = ExtractItems(control, document, text, url, messages);
        extract += Now() - start;
        return reading;
    }

    const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
    // Milliseconds summed since this object was made; a fresh object is needed to time a pass by
    // itself.
    double download = 0, decode = 0, extract = 0;
};

void Print(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

// The query follows the feed's number, as in "/7?round=1 URL ", so a server can still read the
// number from the start of the path.
std::u16string FeedList(const LoopbackHttpServer& server, const std::string& query) {
    std::u16string list;
    for (int feed = 0; feed < Feeds; ++feed)
        list.append(server.Url("/" + std::to_string(feed) + query)).append(u" URL ");
    return list;
}

// Runs the reader's passes one after another until it has ended the given count.
void RunPasses(HWND window, const std::u16string& list, int count) {
    const auto clock = std::make_shared<ManualPassClock>(0);
    FeedReader reader(window, PassEnded, StandardFeedOperations(), clock);
    reader.Restart(list);
    MSG message;
    // The pass notice is counted here and not dispatched; other messages must be dispatched, as
    // this thread is a single-threaded COM apartment. A quit message or an error ends the loop
    // early.
    for (int ended = 0; ended < count && GetMessageW(&message, nullptr, 0, 0) > 0;) {
        if (message.message != PassEnded) {
            DispatchMessageW(&message);
        } else if (++ended < count) {
            clock->NextPass();
        }
    }
}

struct Traffic {
    double bytes = 0, requests = 0;
};

// Ten passes over the feeds, whose server honours validators and
// compression or, as today's requests are answered, sends every body whole.
Traffic TenPasses(HWND window, const std::vector<std::string>& feeds, bool honours) {
    // Compressed ahead, so that no answer waits for it. The handler refers to this list and to the
    // feeds, so both must outlive the server; being declared first, this one is destroyed after
    // it.
    std::vector<std::string> compressed;
    for (const std::string& feed : feeds) compressed.push_back(GzipBytes(feed));
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        const size_t feed = static_cast<size_t>(std::atoi(exchange.Path().c_str() + 1) % Feeds);
        // The tag depends on the feed's number alone, so a feed looks unchanged in later passes.
        // Its closing quote keeps "f1" from matching "f12".
        const std::string tag = "\"f" + std::to_string(feed) + "\"";
        // The cast gives each return of the lambda the type void, whatever Send returns.
        if (!honours) return (void)exchange.Send(LoopbackHttpServer::Response(200, feeds[feed]));
        const std::string& head = exchange.Head();
        // The validator is tested before compression: a client that already holds the body gets a
        // 304 without one, even if it also accepts gzip.
        if (head.find("If-None-Match: " + tag) != std::string::npos)
            return (void)exchange.Send(LoopbackHttpServer::Headers(304, "ETag: " + tag + "\r\n"));
        if (head.find("Accept-Encoding: gzip") != std::string::npos)
            return (void)exchange.Send(LoopbackHttpServer::Response(
                200, compressed[feed], "ETag: " + tag + "\r\nContent-Encoding: gzip\r\n"));
        exchange.Send(LoopbackHttpServer::Response(200, feeds[feed], "ETag: " + tag + "\r\n"));
    });
    // The addresses carry no query here, so they stay the same from pass to pass and a stored tag
    // can match. The counts are read while the server still exists.
    RunPasses(window, FeedList(server, ""), 10);
    return {static_cast<double>(server.BytesSent()), static_cast<double>(server.Requests().size())};
}

size_t PeakWorkingSet() {
    // Zeroed first, so that a failed query reads as a peak of 0 bytes.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);
    return memory.PeakWorkingSetSize;
}

// One pass over a body of twenty mebibytes, gzip or plain: its milliseconds
// and how far it raised the process's peak memory.
std::pair<double, double> OversizedPass(HWND window, bool gzip) {
    const std::string head = "<rss><channel><item><description>x</description></item>", tail = "</channel></rss>";
    // 20 * 1,048,576 = 20,971,520 spaces after one complete item. A run of one character shrinks
    // to very little under gzip, while the plain body sends it in full.
    const size_t fill = size_t(20) << 20;
    const std::string body = gzip ? GzipRun(head, ' ', fill, tail) : head + std::string(fill, ' ') + tail;
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, body, gzip ? "Content-Encoding: gzip\r\n" : ""));
    });
    const std::u16string list = server.Url("/big") + u" URL ";
    // Read once the body is built, so that building it does not count as growth. The server shares
    // this process, so its memory for sending does count.
    const size_t before = PeakWorkingSet();
    const double start = Now();
    RunPasses(window, list, 1);
    // A braced list is evaluated from left to right, so the clock stops before the memory query.
    // The peak never falls, so the difference of the two sizes does not wrap below zero.
    return {Now() - start, static_cast<double>(PeakWorkingSet() - before) / (1 << 20)};
}

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<std::string> feeds;
    for (int feed = 0; feed < Feeds; ++feed) feeds.push_back(Feed(feed));
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        const int feed = std::atoi(exchange.Path().c_str() + 1) % Feeds;
        exchange.Send(LoopbackHttpServer::Response(200, feeds[static_cast<size_t>(feed)]));
    });
    // A message-only window of a system class: nothing shows and no class needs registering, yet
    // the readers have a handle to send their notices to.
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // Before anything else, since the process's peak only grows: the bomb,
    // then the plain body, whose growth counts beyond the bomb's.
    const auto [bombMilliseconds, bombMemory] = OversizedPass(window, true);
    const auto [plainMilliseconds, plainMemory] = OversizedPass(window, false);

    size_t messages = 0;
    // Kept outside the loop because the second round's times are printed after its reader is gone.
    std::shared_ptr<TimedOperations> operations;
    double pass = 0;
    // The first pass warms WinINet and MSXML up; the second is measured.
    for (int round = 0; round < 2; ++round) {
        operations = std::make_shared<TimedOperations>();
        // The query differs between the rounds, so an answer kept under a first round's address
        // cannot serve the measured one.
        const std::u16string list = FeedList(server, "?round=" + std::to_string(round));
        FeedReader reader(window, PassEnded, operations);
        const double start = Now();
        reader.Restart(list);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != PassEnded) DispatchMessageW(&message);
        pass = Now() - start;
        // The store belongs to the reader, which ends with the round, so its size is taken now.
        messages = reader.Store().Size();
    }

    // The cleaner alone on the same descriptions as the parser hands them over.
    std::vector<std::u16string> descriptions;
    for (int feed = 0; feed < Feeds; ++feed)
        for (int item = 0; item < ItemsPerFeed; ++item) {
            const std::string text = Description(feed, item);
            std::u16string wide(text.begin(), text.end());
            // One level of escaping comes off, as in the parser. The ampersand goes last: done
            // first, it would turn "&amp;lt;" into "&lt;" and the next search would decode that a
            // second time.
            for (const char16_t* entity : {u"&lt;", u"&gt;", u"&amp;"}) {
                const char16_t replacement = entity[1] == u'l' ? u'<' : entity[1] == u'g' ? u'>' : u'&';
                // The step past the replacement keeps a new ampersand from being matched again:
                // "&amp;quot;" becomes "&quot;" and the search goes on at "quot;".
                for (size_t at = 0; (at = wide.find(entity, at)) != std::u16string::npos; ++at)
                    wide.replace(at, std::char_traits<char16_t>::length(entity), 1, replacement);
            }
            descriptions.push_back(std::move(wide));
        }
    // The texts are all prepared by now, so only the cleaning of the 4,000 descriptions, done in
    // place, is timed.
    const double cleanStart = Now();
    for (std::u16string& text : descriptions) CleanFeedText(text);
    const double clean = Now() - cleanStart;

    // Taken before the ten-pass runs, so that their servers and compressed bodies stay out of the
    // figure. The oversized passes are in it, since the peak covers the process's whole life.
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

    const Traffic today = TenPasses(window, feeds, false), now = TenPasses(window, feeds, true);
    // These sums come from the second round only, as each round made its own operations.
    const double processing = operations->decode + operations->extract;
    Print("feeds", Feeds, "feeds");
    Print("messages", static_cast<double>(messages), "messages");
    Print("pass", pass, "ms");
    Print("download", operations->download, "ms");
    Print("decode", operations->decode, "ms");
    Print("parse_and_clean", operations->extract, "ms");
    Print("clean_alone", clean, "ms");
    // Extraction includes cleaning, so 50 ms of it with 30 ms of cleaning leaves 20 for parsing.
    // The two are timed in separate runs and may cross, hence the floor of zero.
    Print("parse_estimate", operations->extract > clean ? operations->extract - clean : 0.0, "ms");
    // Milliseconds to microseconds per item: 80 ms over 4,000 items is 20 us.
    Print("processing_per_item", 1000.0 * processing / (Feeds * ItemsPerFeed), "us");
    Print("processing_vs_download", operations->download > 0 ? processing / operations->download : 0.0, "ratio");
    Print("peak_working_set", static_cast<double>(memory.PeakWorkingSetSize) / (1 << 20), "MiB");
    Print("peak_pagefile_usage", static_cast<double>(memory.PeakPagefileUsage) / (1 << 20), "MiB");
    Print("ten_passes_bytes_today", today.bytes, "bytes");
    Print("ten_passes_bytes_now", now.bytes, "bytes");
    Print("ten_passes_bytes_today_vs_now", now.bytes > 0 ? today.bytes / now.bytes : 0.0, "ratio");
    Print("ten_passes_requests_today", today.requests, "requests");
    Print("ten_passes_requests_now", now.requests, "requests");
    Print("ten_passes_requests_today_vs_now", now.requests > 0 ? today.requests / now.requests : 0.0, "ratio");
    Print("gzip_bomb_dropped", bombMilliseconds, "ms");
    Print("plain_20mib_dropped", plainMilliseconds, "ms");
    Print("gzip_bomb_vs_plain_time", plainMilliseconds > 0 ? bombMilliseconds / plainMilliseconds : 0.0, "ratio");
    Print("gzip_bomb_peak_working_set_growth", bombMemory, "MiB");
    Print("gzip_bomb_growth_vs_body_cap", bombMemory / static_cast<double>(MaxFeedBodyLength >> 20), "ratio");
    Print("plain_20mib_peak_working_set_growth_beyond_bomb", plainMemory, "MiB");
    DestroyWindow(window);
    CoUninitialize();
    // The run succeeds only if the measured round stored all 20 * 200 = 4,000 messages, so a pass
    // that was quick because it lost items reports failure.
    return messages == size_t(Feeds) * ItemsPerFeed ? 0 : 1;
}
