// Feeds in every encoding the table knows, through whole passes of the real
// reader over loopback: what text each message holds and what each feed's
// status says, for an encoding that is declared, served, served against the
// declaration, or neither; and the marks, names and paths around them.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/FeedReader.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>

namespace {

constexpr UINT PassNotice = WM_APP + 12;

std::string Utf8(std::u16string_view text) {
    std::string out;
    const int size = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()),
                                         static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    out.resize(static_cast<size_t>(size));
    WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<const wchar_t*>(text.data()), static_cast<int>(text.size()),
                        out.data(), size, nullptr, nullptr);
    return out;
}

// The UTF-16 bytes of ASCII and BMP text, in either order.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string out;
    for (char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        out += bigEndian ? high : low;
        out += bigEndian ? low : high;
    }
    return out;
}

// An RSS document of one item whose link names the case, after the prologue given.
std::string Rss(const std::string& prologue, const std::string& id, const std::string& description) {
    return prologue + "<rss version=\"2.0\"><channel><title>t</title><item><link>http://item.test/" + id +
           "</link><description>" + description + "</description></item></channel></rss>";
}

std::string Declaration(const std::string& encoding) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>";
}

const std::string NoEncoding = "<?xml version=\"1.0\"?>";
const std::string RssType = "application/rss+xml";

std::string Served(const std::string& charset) { return RssType + "; charset=" + charset; }

struct Document {
    std::string type, body;
};

// Where a parser stops is its own (Wine's tells no place): an outcome
// without it.
std::string WithoutPosition(std::string outcome) {
    const std::string at = "not well-formed at line ";
    if (outcome.starts_with(at)) {
        const size_t details = outcome.find(" (");
        outcome = "not well-formed" + (details == std::string::npos ? "" : outcome.substr(details));
    }
    return outcome;
}

// What one feed of a pass gave: its message's text (none when it gave
// none) and its status.
struct Result {
    std::optional<std::u16string> text;
    std::string outcome;
    friend bool operator==(const Result&, const Result&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Result& r) {
        return out << "{" << (r.text ? Utf8(*r.text) : "no message") << ", " << r.outcome << "}";
    }
};

class FeedEncodingPassTest : public testing::Test {
protected:
    FeedEncodingPassTest() : server([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    void Answer(LoopbackHttpServer::Exchange& exchange) {
        Document document;
        {
            std::lock_guard<std::mutex> guard(mutex);
            const auto found = documents.find(exchange.Path());
            if (found == documents.end()) {
                exchange.Send(LoopbackHttpServer::Response(404, "<html><body>Not Found</body></html>"));
                return;
            }
            document = found->second;
        }
        exchange.Send(LoopbackHttpServer::Response(
            200, document.body, document.type.empty() ? "" : "Content-Type: " + document.type + "\r\n"));
    }

    // Serves a document at "/" + id; its item's link is http://item.test/<id>.
    void Serve(const std::string& id, const std::string& type, const std::string& body) {
        std::lock_guard<std::mutex> guard(mutex);
        documents["/" + id] = {type, body};
        ids.push_back(id);
    }

    // One pass over every document served, in the order served.
    std::vector<Result> Pass() {
        reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, StandardFeedOperations());
        std::u16string list;
        for (const std::string& id : ids) list += server.Url("/" + id) + u" URL ";
        const int before = window.Count(PassNotice);
        reader->Restart(list);
        EXPECT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
        std::map<std::u16string, std::u16string> texts;
        for (size_t i = reader->Store().Size(); i > 0; --i) {
            const FeedMessage message = reader->NextMessage();
            if (!message.Placeholder) texts[std::u16string(message.Link.View())] = message.Text.View();
        }
        const std::vector<FeedStatus> statuses = reader->FeedStatuses();
        std::vector<Result> results;
        for (size_t i = 0; i < ids.size() && i < statuses.size(); ++i) {
            Result result{std::nullopt, WithoutPosition(Utf8(statuses[i].OutcomeText()))};
            const std::string link = "http://item.test/" + ids[i];
            if (const auto text = texts.find(std::u16string(link.begin(), link.end())); text != texts.end())
                result.text = text->second;
            results.push_back(result);
        }
        return results;
    }

    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
    std::mutex mutex;
    std::map<std::string, Document> documents;
    std::vector<std::string> ids;
    LoopbackHttpServer server;
    std::unique_ptr<FeedReader> reader;
};

struct CodePageCase {
    const char* name;  // as the publisher writes it
    const char* shown;  // as the status names it
    std::string bytes;
    std::u16string text;
    // With neither a served nor a declared encoding, the bytes read as UTF-8:
    // the text that gives, or nothing and the outcome when it is no XML.
    std::optional<std::u16string> asUtf8;
    std::string neitherOutcome = "read: 1 message (RSS)";
};

void PrintTo(const CodePageCase& c, std::ostream* os) { *os << c.name; }

class FeedCodePagePassTest : public FeedEncodingPassTest, public testing::WithParamInterface<CodePageCase> {};

TEST_P(FeedCodePagePassTest, DeclaredServedDisagreeingAndNeither) {
    const CodePageCase& c = GetParam();
    // A contrary declaration that would give other text.
    const std::string contrary = std::string(c.name) == "KOI8-R" ? "windows-1251" : "KOI8-R";
    Serve("declared", RssType, Rss(Declaration(c.name), "declared", c.bytes));
    Serve("served", Served(c.name), Rss(NoEncoding, "served", c.bytes));
    Serve("disagreeing", Served(c.name), Rss(Declaration(contrary), "disagreeing", c.bytes));
    Serve("neither", RssType, Rss(NoEncoding, "neither", c.bytes));
    const std::string read = std::string("read: 1 message (RSS, ") + c.shown + ")";
    EXPECT_EQ(Pass(), (std::vector<Result>{{c.text, read}, {c.text, read}, {c.text, read}, {c.asUtf8, c.neitherOutcome}}));
}

INSTANTIATE_TEST_SUITE_P(Table, FeedCodePagePassTest, testing::Values(
    CodePageCase{"windows-1250", "windows-1250", "\x8A\xE8", u"\u0160\u010d", u"\ufffd\ufffd"},
    CodePageCase{"windows-1251", "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2",
                 u"\u041f\u0440\u0438\u0432\u0435\u0442", u"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"windows-1252", "windows-1252", "\x80\x93", u"\u20ac\u201c", u"\ufffd\ufffd"},
    CodePageCase{"windows-1253", "windows-1253", "\xC1\xE8\xDE\xED\xE1", u"\u0391\u03b8\u03ae\u03bd\u03b1",
                 u"\ufffd\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"windows-1254", "windows-1254", "\xDE\xFD\xF0", u"\u015e\u0131\u011f", u"\ufffd\ufffd\ufffd"},
    CodePageCase{"windows-1255", "windows-1255", "\xF9\xEC\xE5\xED", u"\u05e9\u05dc\u05d5\u05dd",
                 u"\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"windows-1256", "windows-1256", "\xC7\xE1", u"\u0627\u0644", u"\ufffd\ufffd"},
    CodePageCase{"windows-1257", "windows-1257", "\xD0\xE0", u"\u0160\u0105", u"\ufffd\ufffd"},
    CodePageCase{"windows-1258", "windows-1258", "\xC3\x80", u"\u0102\u20ac", u"\u00c0"},
    CodePageCase{"windows-874", "windows-874", "\xA1", u"\u0e01", u"\ufffd"},
    CodePageCase{"ISO-8859-1", "windows-1252", "\xE9t\xE9", u"\u00e9t\u00e9", u"\ufffdt\ufffd"},
    CodePageCase{"ISO-8859-2", "ISO-8859-2", "\xA9\xE8", u"\u0160\u010d", u"\ufffd\ufffd"},
    CodePageCase{"ISO-8859-5", "ISO-8859-5", "\xBF\xE0", u"\u041f\u0440", u"\ufffd\ufffd"},
    CodePageCase{"ISO-8859-7", "ISO-8859-7", "\xC1", u"\u0391", u"\ufffd"},
    CodePageCase{"ISO-8859-15", "ISO-8859-15", "\xA4", u"\u20ac", u"\ufffd"},
    CodePageCase{"KOI8-R", "KOI8-R", "\xF0\xD2\xC9\xD7\xC5\xD4", u"\u041f\u0440\u0438\u0432\u0435\u0442",
                 u"\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"KOI8-U", "KOI8-U", "\xA4", u"\u0454", u"\ufffd"},
    CodePageCase{"Shift_JIS", "Shift_JIS", "\x93\xFA\x96\x7B", u"\u65e5\u672c", u"\ufffd\ufffd\ufffd{"},
    CodePageCase{"EUC-JP", "EUC-JP", "\xC6\xFC\xCB\xDC", u"\u65e5\u672c", u"\ufffd\ufffd\ufffd\ufffd"},
    // Its escape character is no XML character at all.
    CodePageCase{"ISO-2022-JP", "ISO-2022-JP", "\x1B$BF|K\\\x1B(B", u"\u65e5\u672c", std::nullopt, "not well-formed"},
    CodePageCase{"GB2312", "GBK", "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587", u"\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"GB18030", "gb18030", "\xD6\xD0\xCE\xC4", u"\u4e2d\u6587", u"\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"Big5", "Big5", "\xA4\xA4\xA4\xE5", u"\u4e2d\u6587", u"\ufffd\ufffd\ufffd\ufffd"},
    CodePageCase{"EUC-KR", "EUC-KR", "\xC7\xD1\xB1\xB9", u"\ud55c\uad6d", u"\ufffd\u0471\ufffd"}));

const std::string Privet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // in UTF-8
const std::u16string PrivetText = u"\u041f\u0440\u0438\u0432\u0435\u0442";
const std::string PrivetKoi8 = "\xF0\xD2\xC9\xD7\xC5\xD4";
const std::string Privet1251 = "\xCF\xF0\xE8\xE2\xE5\xF2";

TEST_F(FeedEncodingPassTest, MarksNamesAndPathsAroundTheTable) {
    const std::string Bom = "\xEF\xBB\xBF";
    const std::u16string utf16Document = [] {
        const std::string ascii = Rss(Declaration("windows-1251"), "utf16-marked", "@");
        std::u16string text(ascii.begin(), ascii.end());
        text.replace(text.find(u'@'), 1, PrivetText);
        return text;
    }();
    // A mark outweighs a contrary declaration and a contrary served charset.
    Serve("mark-declared", RssType, Bom + Rss(Declaration("windows-1251"), "mark-declared", Privet));
    Serve("mark-served", Served("koi8-r"), Bom + Rss(NoEncoding, "mark-served", Privet));
    Serve("utf16-marked", Served("koi8-r"), "\xFF\xFE" + Utf16Bytes(utf16Document, false));
    // UTF-16 without a mark: its "<?" tells it.
    std::u16string unmarked = utf16Document;
    unmarked.replace(unmarked.find(u"utf16-marked"), 12, u"utf16-bare");
    Serve("utf16-bare", RssType, Utf16Bytes(unmarked, true));
    // Names no row knows: a declared one reads as the system's code page and
    // is named; a served one leaves the choice to the declaration.
    Serve("unknown-declared", RssType, Rss(Declaration("x-klingon"), "unknown-declared", "\xE9t\xE9"));
    Serve("unknown-served", Served("x-klingon"), Rss(Declaration("windows-1251"), "unknown-served", Privet1251));
    // UTF-16 named over bytes that are UTF-8.
    Serve("utf16-declared", RssType, Rss(Declaration("UTF-16"), "utf16-declared", Privet));
    Serve("utf16-served", Served("utf-16"), Rss(NoEncoding, "utf16-served", Privet));
    Serve("utf7", RssType, Rss(Declaration("UTF-7"), "utf7", "+BB8EQAQ4BDIENQRC-"));
    // A feed that does not parse names its encoding too.
    Serve("broken", Served("koi8-r"), Rss(NoEncoding, "broken", PrivetKoi8 + "<"));
    // A page read in its served charset leads to a feed read in its own.
    Serve("page", "text/html; charset=windows-1251",
          "<html><head><title>" + Privet1251 + "</title><link rel=\"alternate\" type=\"application/rss+xml\" "
          "href=\"/page-feed\"></head><body></body></html>");
    documents["/page-feed"] = {Served("koi8-r"), Rss(NoEncoding, "page", PrivetKoi8)};
    Serve("json", "application/feed+json; charset=windows-1251",
          "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"t\",\"items\":[{\"id\":\"1\","
          "\"url\":\"http://item.test/json\",\"content_text\":\"" + Privet1251 + "\"}]}");

    const std::string windows1252 = "read: 1 message (RSS, unknown encoding \"x-klingon\" read as windows-1252)";
    EXPECT_EQ(Pass(), (std::vector<Result>{
                          {PrivetText, "read: 1 message (RSS)"},
                          {PrivetText, "read: 1 message (RSS)"},
                          {PrivetText, "read: 1 message (RSS, UTF-16LE)"},
                          {PrivetText, "read: 1 message (RSS, UTF-16BE)"},
                          {u"\u00e9t\u00e9", windows1252},
                          {PrivetText, "read: 1 message (RSS, windows-1251)"},
                          {PrivetText, "read: 1 message (RSS)"},
                          {PrivetText, "read: 1 message (RSS)"},
                          {PrivetText, "read: 1 message (RSS, UTF-7)"},
                          {std::nullopt, "not well-formed (KOI8-R)"},
                          {PrivetText, "read: 1 message (RSS, from the page's feed link, KOI8-R)"},
                          {PrivetText, "read: 1 message (JSON Feed, windows-1251)"},
                      }));
}

}  // namespace
