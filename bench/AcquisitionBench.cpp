// One pass of the real feed reader over loopback feeds: where the time goes
// (the network against decoding, parsing and cleaning) and the process's
// peak memory.
#include "bench/ReaderPass.h"
#include "feeds/FeedReader.h"
#include "text/CleanFeedText.h"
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

double Now() {
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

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
    std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url) override {
        const double start = Now();
        std::optional<FeedBody> body = real->DownloadFeed(control, url);
        download += Now() - start;
        return body;
    }
    std::u16string DecodeFeedText(const FeedBody& body) override {
        const double start = Now();
        std::u16string text = real->DecodeFeedText(body);
        decode += Now() - start;
        return text;
    }
    FeedReading ExtractItems(WorkerControl& control, IXMLDOMDocument* document, const std::u16string& text,
                             const std::u16string& feedUrl, std::vector<FeedMessage>& passList) override {
        const double start = Now();
        FeedReading reading = real->ExtractItems(control, document, text, feedUrl, passList);
        extract += Now() - start;
        return reading;
    }

    const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
    double download = 0, decode = 0, extract = 0;
};

void Print(const char* name, double value, const char* unit) { std::printf("%s: %.3f %s\n", name, value, unit); }

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::vector<std::string> feeds;
    for (int feed = 0; feed < Feeds; ++feed) feeds.push_back(Feed(feed));
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        const int feed = std::atoi(exchange.Path().c_str() + 1) % Feeds;
        exchange.Send(LoopbackHttpServer::Response(200, feeds[static_cast<size_t>(feed)]));
    });
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    size_t messages = 0;
    std::shared_ptr<TimedOperations> operations;
    double pass = 0;
    // The first pass warms WinINet and MSXML up; the second is measured.
    for (int round = 0; round < 2; ++round) {
        operations = std::make_shared<TimedOperations>();
        pass = ReaderPass(window, PassEnded, operations, server, Feeds, round, messages);
    }

    // The cleaner alone on the same descriptions as the parser hands them over.
    std::vector<std::u16string> descriptions;
    for (int feed = 0; feed < Feeds; ++feed)
        for (int item = 0; item < ItemsPerFeed; ++item) {
            const std::string text = Description(feed, item);
            std::u16string wide(text.begin(), text.end());
            for (const char16_t* entity : {u"&lt;", u"&gt;", u"&amp;"}) {
                const char16_t replacement = entity[1] == u'l' ? u'<' : entity[1] == u'g' ? u'>' : u'&';
                for (size_t at = 0; (at = wide.find(entity, at)) != std::u16string::npos; ++at)
                    wide.replace(at, std::char_traits<char16_t>::length(entity), 1, replacement);
            }
            descriptions.push_back(std::move(wide));
        }
    const double cleanStart = Now();
    for (std::u16string& text : descriptions) CleanFeedText(text);
    const double clean = Now() - cleanStart;

    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    GetProcessMemoryInfo(GetCurrentProcess(), &memory, sizeof memory);

    const double processing = operations->decode + operations->extract;
    Print("feeds", Feeds, "feeds");
    Print("messages", static_cast<double>(messages), "messages");
    Print("pass", pass, "ms");
    Print("download", operations->download, "ms");
    Print("decode", operations->decode, "ms");
    Print("parse_and_clean", operations->extract, "ms");
    Print("clean_alone", clean, "ms");
    Print("parse_estimate", operations->extract > clean ? operations->extract - clean : 0.0, "ms");
    Print("processing_per_item", 1000.0 * processing / (Feeds * ItemsPerFeed), "us");
    Print("processing_vs_download", operations->download > 0 ? processing / operations->download : 0.0, "ratio");
    Print("peak_working_set", static_cast<double>(memory.PeakWorkingSetSize) / (1 << 20), "MiB");
    Print("peak_pagefile_usage", static_cast<double>(memory.PeakPagefileUsage) / (1 << 20), "MiB");
    DestroyWindow(window);
    CoUninitialize();
    return messages == size_t(Feeds) * ItemsPerFeed ? 0 : 1;
}
