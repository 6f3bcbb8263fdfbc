// One pass of the real feed reader over a mix of RSS 2.0, Atom and JSON Feed
// documents on loopback (the same texts and links in each format): the cost
// per item of decoding and reading each format, beside RSS in the same run.
#include "bench/ReaderPass.h"
#include "feeds/worker/FeedReader.h"
#include <windows.h>
#include "bench/CleanerBenchSupport.h"
#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int Feeds = 20;
constexpr int ItemsPerFeed = 200;
// Rounds that count; main runs one more before them, six passes in all.
constexpr int Rounds = 5;
constexpr UINT PassEnded = WM_APP + 1;

// Milliseconds on the steady clock.
double Now() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The markup of one item's text, as a page would hold it.
std::string Markup(int feed, int item) {
    // The text carries what a cleaner has to work on: tags, entities, a line break and non-ASCII
    // letters. Attributes use single quotes, so the text holds no double quote, and the newline is
    // the one character that EscapedForJson has to change in it.
    std::string text = "<p><b>Feed ";
    text.append(std::to_string(feed)).append("</b> item ").append(std::to_string(item));
    text.append(": a headline with &quot;quotes&quot; &mdash; and a <a href='http://127.0.0.1/x'>link</a> | Новости дня, ");
    return text.append(120, 'x').append("<br/>\n<img src='http://127.0.0.1/i.png'/></p>");
}

// Markup travels as character data, so an XML parser gives it back as text and not as child
// elements: <b> becomes &lt;b&gt;, and &quot; becomes &amp;quot;, which is &quot; again after
// parsing. Quotes stay as they are, which is enough for element content but not for an attribute
// value.
std::string EscapedForXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

std::string EscapedForJson(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '"' || c == '\\') out.append(1, '\\').append(1, c);
        else if (c == '\n') out += "\\n";
        else out += c;
    }
    return out;
}

// Feed 3, item 7 gives the path /3/7, so no two items of the run share a link.
std::string Link(int feed, int item) { return "http://127.0.0.1/" + std::to_string(feed) + "/" + std::to_string(item); }

std::string Rss(int feed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    for (int item = 0; item < ItemsPerFeed; ++item)
        text.append("<item><title>t</title><link>").append(Link(feed, item)).append("</link><description>")
            .append(EscapedForXml(Markup(feed, item))).append("</description></item>");
    return text.append("</channel></rss>");
}

// The link stands in an attribute unescaped, which works because Link yields only letters, digits
// and URL punctuation. The summary is escaped exactly as the RSS description is, so both formats
// carry the same text.
std::string Atom(int feed) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\">"
                       "<title>Bench</title><id>urn:bench</id>";
    for (int item = 0; item < ItemsPerFeed; ++item)
        text.append("<entry><title>t</title><id>urn:").append(std::to_string(item)).append("</id><link href=\"")
            .append(Link(feed, item)).append("\"/><summary type=\"html\">").append(EscapedForXml(Markup(feed, item)))
            .append("</summary></entry>");
    return text.append("</feed>");
}

std::string Json(int feed) {
    std::string text = "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"Bench\", \"items\": [";
    // The comma goes before each item but the first, as JSON allows none after the last.
    for (int item = 0; item < ItemsPerFeed; ++item)
        text.append(item ? ", " : "").append("{\"id\": \"").append(std::to_string(item)).append("\", \"title\": \"t\", \"url\": \"")
            .append(Link(feed, item)).append("\", \"content_html\": \"").append(EscapedForJson(Markup(feed, item)))
            .append("\"}");
    return text.append("]}");
}

// The real steps; decoding and reading timed by the format that was found.
class TimedOperations final : public FeedOperations {
public:
    // Passed on untimed, so that waiting for the loopback server stays out of the per-item costs.
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        return real->Fetch(control, url, query);
    }
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        const double start = Now();
        FeedReading reading = real->Read(control, document, std::move(body), url, messages);
        // The format is known only once the reading is done, so the clock starts before the call
        // and the time is filed afterwards. Feeds of one format add up in one entry.
        Cost& cost = costs[reading.format];
        cost.milliseconds += Now() - start;
        cost.items += reading.messages;
        return reading;
    }

    struct Cost {
        double milliseconds = 0;
        size_t items = 0;
        // Microseconds per item: 28 ms over 1400 items is 1000 * 28 / 1400 = 20. With no items the
        // cost is 0 instead of a division by zero.
        double PerItem() const { return items ? 1000.0 * milliseconds / static_cast<double>(items) : 0.0; }
    };
    const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
    std::map<FeedFormat, Cost> costs;
};

}  // namespace

int main() {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Feeds in turn RSS, Atom, JSON.
    std::vector<std::string> feeds;
    // Of the 20 feeds, 7 are RSS, 7 Atom and 6 JSON, which makes 1400, 1400 and 1200 items. The
    // unequal shares are why costs are compared per item and not as totals.
    for (int feed = 0; feed < Feeds; ++feed) feeds.push_back(feed % 3 == 0 ? Rss(feed) : feed % 3 == 1 ? Atom(feed) : Json(feed));
    // The handler holds feeds by reference, so feeds must be declared before the server and
    // outlive it.
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        // Skips the leading slash and reads digits up to the first other character, so a query
        // after the number does no harm. The remainder keeps a larger number inside the list: 23
        // gives feed 3.
        const int feed = std::atoi(exchange.Path().c_str() + 1) % Feeds;
        exchange.Send(LoopbackHttpServer::Response(200, feeds[static_cast<size_t>(feed)]));
    });
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);

    // The first round warms WinINet and MSXML up; of the others, each format's best per-item cost counts.
    std::map<FeedFormat, double> best;
    size_t messages = 0;
    double pass = 0;
    for (int round = 0; round <= Rounds; ++round) {
        // New for each round, so its costs start empty and cover that round alone.
        const auto operations = std::make_shared<TimedOperations>();
        const double took = ReaderPass(window, PassEnded, operations, server, Feeds, round, messages);
        if (round == 0) continue;
        // Round 1 sets the value and later rounds can only lower it; starting from the initial 0
        // would keep the minimum at 0.
        pass = round == 1 ? took : std::min(pass, took);
        // The count check does the same for each format: a first cost is taken as it is, not
        // compared with the 0 that best[format] would insert.
        for (const auto& [format, cost] : operations->costs)
            best[format] = best.count(format) ? std::min(best[format], cost.PerItem()) : cost.PerItem();
    }

    // A format that was never read gets 0 here, which is why the ratios below test rss before
    // dividing by it.
    const double rss = best[FeedFormat::Rss], atom = best[FeedFormat::Atom], json = best[FeedFormat::JsonFeed];
    PrintFigure("formats_feeds", Feeds, "feeds");
    PrintFigure("formats_messages", static_cast<double>(messages), "messages");
    PrintFigure("formats_pass", pass, "ms");
    PrintFigure("rss_per_item", rss, "us");
    PrintFigure("atom_per_item", atom, "us");
    PrintFigure("json_feed_per_item", json, "us");
    PrintFigure("atom_vs_rss_per_item", rss > 0 ? atom / rss : 0.0, "ratio");
    PrintFigure("json_feed_vs_rss_per_item", rss > 0 ? json / rss : 0.0, "ratio");
    DestroyWindow(window);
    CoUninitialize();
    // Succeeds only if the count is 20 * 200 = 4000, so figures from a pass that lost or repeated
    // items come with exit code 1.
    return messages == size_t(Feeds) * ItemsPerFeed ? 0 : 1;
}
