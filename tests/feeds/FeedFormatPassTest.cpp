// The formats through whole passes of the real reader over loopback: what
// each document becomes, where its links lead, which format was found, and
// that a page leads to one feed at most.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/FeedReader.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include "tests/support/NoticeWindow.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <psapi.h>
#include <map>
#include <mutex>

namespace {

// The number sits in the range from WM_APP up that Windows leaves to an application's own
// messages. The reader is given it, and the tests count its arrivals to learn that a pass is over.
constexpr UINT PassNotice = WM_APP + 11;

// Works on UTF-16 units, not on characters: a unit of 0x80 or above becomes one '?', so a
// character outside the BMP becomes two. Expected texts must therefore be ASCII, or different
// letters would compare equal.
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The comparison lets whole lists be checked in one EXPECT_EQ, order and count included. The
// stream operator is what gtest prints when such a check fails.
struct Message {
    std::string link, text;
    friend bool operator==(const Message&, const Message&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Message& m) { return out << "{" << m.link << ", " << m.text << "}"; }
};
using Messages = std::vector<Message>;

// The real steps; every document's reading is kept, with the address it was fetched from.
class RecordedOperations final : public FeedOperations {
public:
    FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
        return real->Fetch(control, url, query);
    }
    // Forwards to the real step and keeps a copy of its result, so a test can see readings that
    // gave no message, such as a page that only led to a feed.
    FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                     std::vector<FeedMessage>& messages) override {
        // The body is moved on, so nothing about it can be looked at after this call. The
        // recording uses only the reading that came back.
        FeedReading reading = real->Read(control, document, std::move(body), url, messages);
        // The lock is taken after the real reading, so it covers the append alone and not the
        // parsing.
        std::lock_guard<std::mutex> guard(mutex);
        readings.push_back(reading);
        return reading;
    }

    const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
    std::mutex mutex;
    // In the order the documents were read: a page comes before the feed it led to.
    std::vector<FeedReading> readings;
};

const char* const Atom = "http://www.w3.org/2005/Atom";

// The root attributes go straight after the closing quote of the namespace, so the caller must
// begin them with a space. Entries are inserted as raw XML, and any markup meant as text must
// arrive escaped.
std::string AtomFeed(const std::string& entries, const std::string& rootAttributes = "") {
    return std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"") + Atom + "\"" + rootAttributes +
           "><title>T</title><id>urn:t</id>" + entries + "</feed>";
}

struct Document {
    std::string type, body;
};

// Each test puts documents in a map, then runs a pass. The reader fetches over HTTP, Answer looks
// the path up in the map, and the recorded operations keep each reading. When the notice arrives,
// the messages are drained from the reader and returned in narrow form. The map is shared between
// the test and the server's handler, so both take the mutex.
class FeedFormatPassTest : public testing::Test {
protected:
    FeedFormatPassTest() : server([this](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    void Answer(LoopbackHttpServer::Exchange& exchange) {
        const std::string& path = exchange.Path();
        // The private feeds ask for the credentials of their addresses.
        if (path.starts_with("/private/") && exchange.Head().find("Authorization: Basic dTpzZWNyZXQ=") == std::string::npos &&
            exchange.Head().find("Authorization: Basic dG9rOmVu") == std::string::npos) {
            // A request with neither of the two accepted headers gets the challenge and no
            // document. A private feed that reads successfully thus proves that its credentials
            // were sent.
            exchange.Send(LoopbackHttpServer::Response(401, "", "WWW-Authenticate: Basic realm=\"feeds\"\r\n"));
            return;
        }
        // Comes after the credentials check, so the redirect itself is given only to a request
        // that had them. The Location is absolute because it must carry user information of its
        // own, and the port is known only at run time.
        if (path == "/private/moving") {
            exchange.Send(LoopbackHttpServer::Response(
                302, "", "Location: http://tok:en@127.0.0.1:" + std::to_string(server.Port()) + "/private/landed\r\n"));
            return;
        }
        // The redirect changes directory, so a relative link shows which address served as its
        // base: "entry/1" gives /deep/dir/entry/1 from the landing address, but /entry/1 from the
        // one first asked for.
        if (path == "/moved") {
            exchange.Send(LoopbackHttpServer::Response(302, "", "Location: /deep/dir/atom\r\n"));
            return;
        }
        std::string body, type;
        {
            // Held only while the document is copied out. The answer is sent after the lock is
            // gone, so a slow client cannot hold up Serve.
            std::lock_guard<std::mutex> guard(mutex);
            // The redirect's target has no entry of its own in the map. It borrows the one stored
            // as /relative-atom.
            const auto found = documents.find(path == "/deep/dir/atom" ? "/relative-atom" : path);
            if (found == documents.end()) {
                exchange.Send(LoopbackHttpServer::Response(404, "<html><body>Not Found</body></html>"));
                return;
            }
            body = found->second.body;
            type = found->second.type;
        }
        exchange.Send(LoopbackHttpServer::Response(200, body, "Content-Type: " + type + "\r\n"));
    }

    // Serving a path again replaces its document, which lets a loop reuse one address for case
    // after case.
    void Serve(const std::string& path, const std::string& type, const std::string& body) {
        std::lock_guard<std::mutex> guard(mutex);
        documents[path] = {type, body};
    }

    // One pass over the addresses: its messages, and the readings of the documents it read.
    Messages Pass(const std::string& path, std::initializer_list<std::string> more = {}) {
        // The list is text in which each address is followed by " URL ", the trailing space
        // included. Two paths give "first URL second URL ", and the messages are expected in that
        // same order.
        std::string list = Url(path) + " URL ";
        for (const std::string& other : more) list += Url(other) + " URL ";
        return PassOver(list);
    }

    // Takes the list as written, so a caller can give addresses that Url does not make, such as
    // those with credentials. Operations and reader are new for each pass, so the readings start
    // empty and none are left from the pass before.
    Messages PassOver(const std::string& list) {
        operations = std::make_shared<RecordedOperations>();
        reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, operations);
        // Counted before Restart, because the window outlives the pass and may already hold
        // notices from earlier ones. Waiting for a higher number than this cannot be satisfied by
        // those.
        const int before = window.Count(PassNotice);
        // Widens byte by byte, which is right only for ASCII addresses.
        reader->Restart(std::u16string(list.begin(), list.end()));
        // An EXPECT and not an ASSERT, since ASSERT needs a function that returns void. After a
        // timeout the code below still runs and returns whatever the store holds.
        EXPECT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
        // The news: a feed that gave none is told by a placeholder, which is no message of its.
        Messages messages;
        // The size is read once, before the first NextMessage, so the loop makes exactly that many
        // calls whatever they do to the store.
        for (size_t i = reader->Store().Size(); i > 0; --i) {
            const FeedMessage message = reader->NextMessage();
            if (!message.Placeholder) messages.push_back({Narrow(message.Link.View()), Narrow(message.Text.View())});
        }
        return messages;
    }

    // Takes no lock, so it is for use after a pass has returned. Documents that gave no message
    // are listed too.
    std::vector<FeedFormat> Formats() {
        std::vector<FeedFormat> formats;
        for (const FeedReading& reading : operations->readings) formats.push_back(reading.format);
        return formats;
    }

    std::string Url(const std::string& path) { return server.UrlNarrow(path); }

    // Members are destroyed from the last to the first. The reader goes first, then the server,
    // and only after it the map and the mutex that its handler uses, so keep the server below
    // those two.
    ComApartment apartment;
    NoticeWindow window;
    DebugCapture debug;
    std::mutex mutex;
    std::map<std::string, Document> documents;
    LoopbackHttpServer server;
    // Shared with the reader, so the test can look at the readings while the reader still exists.
    std::shared_ptr<RecordedOperations> operations;
    std::unique_ptr<FeedReader> reader;
};

struct FormatCase {
    const char* name;
    std::string path, type, body;
    FeedFormat format;
    // Links of the form "@/path" are the test server's own.
    Messages expected;
};

}  // namespace

TEST_F(FeedFormatPassTest, EachFormatBecomesItsMessages) {
    const std::string rss1 = "http://purl.org/rss/1.0/", rdf = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
    // The xml:base case shows nested bases. Under a root base ending in /root/, "sub/" and "e1"
    // give /root/sub/e1, while "../e2?x=1" climbs to /e2?x=1. An entry based at /a/b on another
    // host loses its last segment, so "c/" and "d" give /a/c/d. Relative links in Atom and JSON
    // Feed come out absolute, but those in both RSS formats stay as written, apart from spaces
    // trimmed at the ends.
    const FormatCase cases[] = {
        {"AtomWithADefaultNamespace", "/atom/default", "application/atom+xml",
         AtomFeed("<entry><title>t1</title><link href=\"http://example.test/1\"/><summary>One</summary></entry>"
                  "<entry><title>t2</title><link rel=\"alternate\" href=\"/two\"/><content type=\"text\">Two</content></entry>"),
         FeedFormat::Atom, {{"http://example.test/1", "One"}, {"@/two", "Two"}}},
        {"AtomWithAPrefix", "/atom/prefixed", "application/atom+xml",
         std::string("<a:feed xmlns:a=\"") + Atom + "\"><a:entry><a:link href=\"entry\"/><a:summary>Prefixed</a:summary>"
             "</a:entry></a:feed>",
         FeedFormat::Atom, {{"@/atom/entry", "Prefixed"}}},
        {"AtomRelativeLinksUnderXmlBase", "/atom/base", "application/atom+xml",
         AtomFeed("<entry xml:base=\"sub/\"><title>E1</title><link href=\"e1\"/></entry>"
                  "<entry><title>E2</title><link href=\"../e2?x=1\"/></entry>"
                  "<entry xml:base=\"http://other.test/a/b\"><title>E3</title><link xml:base=\"c/\" href=\"d\"/></entry>",
                  " xml:base=\"http://base.test/root/\""),
         FeedFormat::Atom,
         {{"http://base.test/root/sub/e1", "E1"}, {"http://base.test/e2?x=1", "E2"}, {"http://other.test/a/c/d", "E3"}}},
        {"AtomRelativeLinksAfterARedirect", "/moved", "application/atom+xml", "",  // served as /relative-atom
         FeedFormat::Atom, {{"@/deep/dir/entry/1", "Moved"}}},
        {"AtomContentKinds", "/atom/content", "application/atom+xml",
         AtomFeed("<entry><title>x</title><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                  "<p>Hello <b>world</b></p></div></content></entry>"
                  "<entry><title>x</title><content type=\"html\">&lt;p&gt;Escaped &amp;amp; &lt;i&gt;markup&lt;/i&gt;&lt;/p&gt;"
                  "</content></entry>"
                  "<entry><title>x</title><summary type=\"text\">Plain &amp; simple</summary><content>not this</content></entry>"),
         FeedFormat::Atom, {{"", "Hello world"}, {"", "Escaped & markup"}, {"", "Plain & simple"}}},
        {"AtomScriptAndStyleAreNoText", "/atom/script", "application/atom+xml",
         AtomFeed("<entry><title>x</title><content type=\"html\">Hi&lt;script&gt;alert(1)&lt;/script&gt;"
                  "&lt;style&gt;p{}&lt;/style&gt; there</content></entry>"
                  "<entry><title>x</title><content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
                  "<p>Yo</p><script>alert(2)</script><style>p{}</style></div></content></entry>"
                  "<entry><title>x</title><summary>&lt;script&gt;plain&lt;/script&gt;</summary></entry>"),
         FeedFormat::Atom, {{"", "Hi there"}, {"", "Yo"}, {"", "plain"}}},
        {"AtomEntriesWithOnlyATitleOrNothing", "/atom/title", "application/atom+xml",
         AtomFeed("<entry><title>Only a title</title></entry><entry><id>urn:empty</id><summary></summary></entry>"
                  "<entry><title type=\"html\">&lt;img src=\"x.png\"/&gt;</title></entry>"),
         FeedFormat::Atom, {{"", "Only a title"}, {"", "Feed not readable"}}},
        {"AtomSeveralLinks", "/atom/links", "application/atom+xml",
         AtomFeed("<entry><title>L</title><link rel=\"self\" href=\"self\"/><link rel=\"enclosure\" href=\"e.mp3\"/>"
                  "<link rel=\"alternate\" type=\"text/html\" href=\"alternate\"/><link href=\"later\"/></entry>"
                  "<entry><title>Self only</title><link rel=\"self\" href=\"self\"/></entry>"),
         FeedFormat::Atom, {{"@/atom/alternate", "L"}, {"", "Self only"}}},
        {"Rss1InItsDefaultNamespace", "/rss1/default", "application/rdf+xml",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"" + rdf + "\" xmlns=\"" + rss1 + "\">"
             "<channel rdf:about=\"c\"><title>C</title></channel>"
             "<item rdf:about=\"i1\"><title>t</title><link>http://example.test/r1</link><description>First</description></item>"
             "<item rdf:about=\"i2\"><title>t</title><link>rel/2</link><description>Second</description></item></rdf:RDF>",
         FeedFormat::Rss1, {{"http://example.test/r1", "First"}, {"rel/2", "Second"}}},
        // Written with a prefix, the items match no unprefixed name: only the namespace finds them.
        {"Rss1WithAPrefix", "/rss1/prefixed", "application/rdf+xml",
         "<?xml version=\"1.0\"?><rdf:RDF xmlns:rdf=\"" + rdf + "\" xmlns:r=\"" + rss1 + "\">"
             "<r:item rdf:about=\"i1\"><r:link>http://example.test/p1</r:link><r:description>Prefixed one</r:description></r:item>"
             "<r:item rdf:about=\"i2\"><r:title>no description</r:title></r:item></rdf:RDF>",
         FeedFormat::Rss1, {{"http://example.test/p1", "Prefixed one"}}},
        {"JsonFeed11", "/json/11", "application/feed+json",
         "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"J\", \"items\": ["
         "{\"id\": \"1\", \"url\": \"posts/1\", \"content_html\": \"<p>Json <b>one</b></p>\"},"
         "{\"id\": \"2\", \"external_url\": \"https://elsewhere.test/2\", \"title\": \"Json two\"}]}",
         FeedFormat::JsonFeed, {{"@/json/posts/1", "Json one"}, {"https://elsewhere.test/2", "Json two"}}},
        {"JsonFeed10", "/json/10", "application/json",
         "  {\"version\": \"https://jsonfeed.org/version/1\", \"items\": [{\"id\": \"1\", \"content_text\": \"Plain\","
         " \"url\": \"https://example.test/j\"}]}",
         FeedFormat::JsonFeed, {{"https://example.test/j", "Plain"}}},
        {"JsonOfAnotherVersion", "/json/other", "application/json",
         "{\"version\": \"https://example.org/feed/1\", \"items\": [{\"title\": \"no\"}]}", FeedFormat::NotAFeed, {}},
        {"Rss20Unchanged", "/rss2", "application/rss+xml",
         "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>R</title>"
         "<item><title>t</title><link>relative/1</link><description>&lt;b&gt;Bold&lt;/b&gt; news</description></item>"
         "<item><title>no description</title><link>x</link></item>"
         "<item><link> http://example.test/spaced </link><description>Second</description></item></channel></rss>",
         FeedFormat::Rss, {{"relative/1", "Bold news"}, {"http://example.test/spaced", "Second"}}},
    };
    Serve("/relative-atom", "application/atom+xml",
          AtomFeed("<entry><title>Moved</title><link href=\"entry/1\"/></entry>"));
    // An empty body marks a case whose address is answered in another way: /moved is a redirect,
    // and its document was stored just above.
    for (const FormatCase& c : cases)
        if (!c.body.empty()) Serve(c.path, c.type, c.body);
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Works on a copy, because the table is constant and the server's port is part of the
        // expected link. "@/two" loses its mark and becomes the server's own address for /two.
        Messages expected = c.expected;
        for (Message& m : expected)
            if (m.link.starts_with("@")) m.link = Url(m.link.substr(1));
        EXPECT_EQ(Pass(c.path), expected);
        // A list of exactly one also shows that no second document was read, even when the address
        // redirected.
        EXPECT_EQ(Formats(), std::vector<FeedFormat>{c.format});
        // The feed's outcome names the format found.
        if (!expected.empty()) {
            // The pass had one address, so its status is the first. The count follows the messages
            // expected and not the items served: two items of which one has only a title give "1
            // message", without the plural.
            const std::u16string outcome = reader->FeedStatuses().at(0).OutcomeText();
            const std::string count = std::to_string(expected.size()) + (expected.size() == 1 ? " message" : " messages");
            EXPECT_EQ(Narrow(outcome), "read: " + count + " (" + Narrow(FeedFormatName(c.format)) + ")");
        }
    }
    // Checked once, after the whole table, so a debug line written during any of the passes fails
    // the test.
    EXPECT_EQ(debug.Lines(), std::vector<std::string>{});
}

TEST_F(FeedFormatPassTest, APageLeadsToTheFeedItNames) {
    Serve("/atom", "application/atom+xml", AtomFeed("<entry><title>From the page</title><link href=\"e\"/></entry>"));
    // The feed link has upper-case names, an unquoted rel value and a stylesheet link ahead of it.
    // Its "../atom" is resolved from /site/ and gives /atom.
    Serve("/site/", "text/html; charset=utf-8",
          "<!DOCTYPE html><html><head><title>Site</title>"
          "<link rel=\"stylesheet\" href=\"s.css\"><LINK TYPE=\"application/atom+xml\" REL=alternate HREF=\"../atom\">"
          "</head><body><p>Welcome</p></body></html>");
    // The entry's "e" is resolved against the feed's address, not the page's: it gives /e and not
    // /site/e.
    EXPECT_EQ(Pass("/site/"), (Messages{{Url("/e"), "From the page"}}));
    EXPECT_EQ(Formats(), (std::vector<FeedFormat>{FeedFormat::HtmlPage, FeedFormat::Atom}));
    // The link is kept in the page's reading already resolved, not as the page wrote it.
    EXPECT_EQ(Narrow(operations->readings[0].feedLink), Url("/atom"));
    EXPECT_EQ(server.Requests(), (std::vector<std::string>{"/site/", "/atom"}));
}

TEST_F(FeedFormatPassTest, APageIsLookedIntoOnceWhereverItLeads) {
    const auto page = [](const std::string& link) {
        return "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" href=\"" + link + "\"></head></html>";
    };
    // A page that names itself is asked for twice: once as the page, and once as the feed it
    // names. The second answer is a page again, and there the search ends.
    Serve("/self", "text/html", page("/self"));
    Serve("/first", "text/html", page("/second"));
    Serve("/second", "text/html", page("/third"));
    // A real feed two steps away. Its text would turn up among the messages if a second page were
    // followed.
    Serve("/third", "application/rss+xml", "<rss><channel><item><description>never</description></item></channel></rss>");
    Serve("/plain", "text/html", "<html><head><title>No feed</title></head><body></body></html>");
    struct {
        const char* path;
        std::vector<std::string> requests;
    } cases[] = {{"/self", {"/self", "/self"}}, {"/first", {"/first", "/second"}}, {"/plain", {"/plain"}}};
    // The server's list of requests grows over all the cases, so this marks where the current one
    // begins. /self adds two, so /first is judged from index 2, and /plain from index 4.
    size_t seen = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Pass(c.path), Messages{});
        const std::vector<std::string> all = server.Requests();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end()), c.requests);
        seen = all.size();
        for (const FeedReading& reading : operations->readings) EXPECT_EQ(reading.format, FeedFormat::HtmlPage);
    }
    // Each pass replaces the operations, so after the loop these are the readings of /plain alone.
    EXPECT_TRUE(operations->readings[0].feedLink.empty());  // the last page names no feed
}

TEST_F(FeedFormatPassTest, HostileJsonEndsPromptlyWithNothingFromItAndTheOtherFeedsArrive) {
    Serve("/good-rss", "application/rss+xml", "<rss><channel><item><description>rss</description></item></channel></rss>");
    Serve("/good-json", "application/feed+json",
          "{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"json\"}]}");
    // A good item stands before the damaged part. If a reader passed on items as it met them,
    // "lost" would appear even though the document fails further on.
    const std::string head = "{\"version\":\"https://jsonfeed.org/version/1.1\",\"items\":[{\"title\":\"lost\"}],\"x\":";
    const auto repeat = [](const std::string& text, size_t count) {
        std::string out;
        // Reserved in full, so building the long inputs does not reallocate again and again.
        out.reserve(text.size() * count);
        for (size_t i = 0; i < count; ++i) out += text;
        return out;
    };
    // The longest string a body may hold, and a bad escape at its end.
    const std::string longest = "\"" + std::string(MaxFeedBodyLength - head.size() - 8, 'a') + "\\q\"}";
    // Valid JSON that is more than the parser holds is read: its item arrives.
    const struct {
        const char* name;
        // Follows the open "x" member in the head, so it supplies that member's value and the
        // object's closing brace. For the long string, the quote, the filler and the four last
        // characters bring the whole body to three bytes under MaxFeedBodyLength, so it is its
        // content that is tested and not its size.
        std::string tail;
        // True where the item must still arrive. The deep nesting balances its brackets, yet it is
        // expected to give nothing.
        bool read = false;
    } cases[] = {
        {"Nesting100000Deep", repeat("[", 100000) + repeat("]", 100000) + "}"},
        {"A16MiBString", longest},
        {"InvalidEscapes", "\"\\x41 \\u12\"}"},
        {"LoneSurrogates", "[\"\\ud800\", \"\\udfff\"]}", true},
        {"ANumberOf10000Digits", repeat("7", 10000) + "}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the document of the case before at the same address.
        Serve("/hostile", "application/feed+json", head + c.tail);
        PROCESS_MEMORY_COUNTERS before{};
        before.cb = sizeof before;
        GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
        const ULONGLONG start = GetTickCount64();
        // The hostile feed stands between two good ones, so the last message shows that the pass
        // went on after it, and the order shows that nothing was put in its place.
        EXPECT_EQ(Pass("/good-rss", {"/hostile", "/good-json"}),
                  c.read ? (Messages{{"", "rss"}, {"", "lost"}, {"", "json"}}) : (Messages{{"", "rss"}, {"", "json"}}));
        // It ends: a parser that went quadratic or stuck misses even the bound
        // for what must happen, which a loaded machine (16 MiB took 8 s beside
        // a full suite at -j16) does not.
        EXPECT_LT(GetTickCount64() - start, TimeBudget::Arrival());
        // The peak counter covers the life of the process and does not start again for each case.
        // The growth worked out from it can therefore include an earlier peak: it may come out too
        // high, but not too low. The comparison before the subtraction keeps the unsigned result
        // from wrapping.
        PROCESS_MEMORY_COUNTERS after{};
        after.cb = sizeof after;
        GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
        // What a sixteen-mebibyte XML body may take too.
        const size_t grown =
            after.PeakPagefileUsage > before.PagefileUsage ? after.PeakPagefileUsage - before.PagefileUsage : 0;
        // The bound is 192 MiB, twelve times the size of a 16 MiB body.
        EXPECT_LT(grown, size_t(192) << 20);
        // The failed document still has a reading, NotAFeed, in its own place between the two good
        // ones.
        EXPECT_EQ(Formats(), (std::vector<FeedFormat>{FeedFormat::Rss, c.read ? FeedFormat::JsonFeed : FeedFormat::NotAFeed,
                                                      FeedFormat::JsonFeed}));
    }
}

// A feed's credentials serve its own requests and nothing else: no link that
// a message carries names them, whatever the format, the base or the way
// there (a redirect that adds credentials, a page's feed link).
TEST_F(FeedFormatPassTest, CredentialsNeverReachALink) {
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    const std::string secret = "http://u:secret@" + host;
    // The four entries reach a link in different ways: relative to the feed's address, absolute
    // with user information, through an xml:base that has some, and as "//host/path", which takes
    // only the scheme from its base.
    Serve("/private/atom", "application/atom+xml",
          AtomFeed("<entry><title>relative</title><link href=\"e1\"/></entry>"
                   "<entry><title>absolute</title><link href=\"http://x:y@example.test/2\"/></entry>"
                   "<entry xml:base=\"http://tok:en@base.test/\"><title>base</title><link href=\"a\"/></entry>"
                   "<entry><title>network</title><link href=\"//v:w@" + host + "/n\"/></entry>"));
    Serve("/private/json", "application/feed+json",
          "{\"version\": \"https://jsonfeed.org/version/1.1\", \"items\": [{\"url\": \"posts/1\", \"title\": \"json\"},"
          "{\"url\": \"" + secret + "/posts/2\", \"title\": \"json absolute\"}]}");
    Serve("/private/landed", "application/atom+xml",
          AtomFeed("<entry><title>redirected</title><link href=\"entry/1\"/></entry>"));
    // RSS links are otherwise passed on as written, so this case shows that user information is
    // removed even where nothing is resolved.
    Serve("/private/rss", "application/rss+xml",
          "<rss><channel><item><link>" + secret + "/r</link><description>rss</description></item></channel></rss>");
    // From /private/site/, "../atom" is /private/atom, which also asks for credentials. The page's
    // must be carried over to it for its entries to arrive.
    Serve("/private/site/", "text/html",
          "<html><head><link rel=\"alternate\" type=\"application/atom+xml\" href=\"../atom\"></head></html>");
    const struct {
        const char* path;
        Messages expected;
    } cases[] = {
        {"/private/atom",
         {{Url("/private/e1"), "relative"}, {"http://example.test/2", "absolute"}, {"http://base.test/a", "base"},
          {Url("/n"), "network"}}},
        {"/private/json", {{Url("/private/posts/1"), "json"}, {Url("/posts/2"), "json absolute"}}},
        {"/private/moving", {{Url("/private/entry/1"), "redirected"}}},
        {"/private/rss", {{Url("/r"), "rss"}}},
        {"/private/site/",
         {{Url("/private/e1"), "relative"}, {"http://example.test/2", "absolute"}, {"http://base.test/a", "base"},
          {Url("/n"), "network"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The address given to the reader has the credentials in it, while the expected links are
        // built without them. A link that kept them would fail the comparison.
        EXPECT_EQ(PassOver(secret + c.path + " URL "), c.expected);
        // The feed was read: its credentials went with its own requests.
        EXPECT_EQ(Narrow(reader->FeedStatuses().at(0).address), Url(c.path));
        EXPECT_TRUE(Narrow(reader->FeedStatuses().at(0).OutcomeText()).starts_with("read: "))
            << Narrow(reader->FeedStatuses().at(0).OutcomeText());
        // None of the paths here contains an '@', so one found in a feed link could come only from
        // user information.
        for (const FeedReading& reading : operations->readings)
            EXPECT_EQ(Narrow(reading.feedLink).find('@'), std::string::npos);
    }
}

// A secure page hands its reader to no plain-http feed, as a redirect would
// not: nothing is asked of the plain server.
TEST_F(FeedFormatPassTest, ASecurePageNamesNoPlainFeed) {
    // The plain feed exists and would be served, so an empty list of requests means that it was
    // not asked for, not that it was missing.
    Serve("/atom", "application/atom+xml", AtomFeed("<entry><title>plain</title></entry>"));
    const std::string page = "<html><head><link rel=\"alternate\" type=\"application/atom+xml\" href=\"" +
                             Url("/atom") + "\"></head></html>";
    // The page's own body as a secure address answered it.
    class SecurePage final : public FeedOperations {
    public:
        explicit SecurePage(std::string page) : page_(std::move(page)) {}
        // Answers the page's address from memory, so no secure server is needed. Any other address
        // is noted and then truly fetched, so following the link would show both here and in the
        // server's requests.
        FeedAnswer Fetch(WorkerControl& control, const std::u16string& url, const FeedQuery& query) override {
            FeedAnswer answer;
            if (url != u"https://secure.test/page") {
                asked.push_back(url);
                return real->Fetch(control, url, query);
            }
            answer.body.emplace(page_.data(), page_.size());
            // Nothing was fetched that could tell where the body came from, so the secure address
            // is set by hand.
            answer.body->SetOrigin(u"https://secure.test/page", 0);
            return answer;
        }
        FeedReading Read(WorkerControl& control, IXMLDOMDocument* document, FeedBody body, const std::u16string& url,
                         std::vector<FeedMessage>& messages) override {
            return real->Read(control, document, std::move(body), url, messages);
        }
        const std::shared_ptr<FeedOperations> real = StandardFeedOperations();
        // Filled during the pass without a lock, and looked at by the test only after the notice
        // has arrived.
        std::vector<std::u16string> asked;
        std::string page_;
    };
    const auto secure = std::make_shared<SecurePage>(page);
    // Built here and not through PassOver, which would put its own recording operations in place
    // of these.
    reader = std::make_unique<FeedReader>(window.Handle(), PassNotice, secure);
    const int before = window.Count(PassNotice);
    reader->Restart(u"https://secure.test/page URL ");
    // Stops the test on a timeout, since the checks below mean something only for a finished pass.
    ASSERT_TRUE(window.PumpUntil([&] { return window.Count(PassNotice) > before; }, TimeBudget::Arrival()));
    // A refused feed link is told in the same words as a refused redirect, though no server sent
    // one here.
    EXPECT_EQ(Narrow(reader->FeedStatuses().at(0).OutcomeText()), "redirected to a refused address");
    EXPECT_TRUE(secure->asked.empty());
    EXPECT_EQ(server.Requests(), std::vector<std::string>{});
}
