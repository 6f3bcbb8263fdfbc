// Each feed's last result, through the whole pass on loopback servers, read
// from the control that Tavrino.dll serves: through ITavrinoGadget2's method
// table and late-bound from a script.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "platform/WideText.h"
#include "resources/TavrinoLib.h"
#include "tests/support/ComApartment.h"
#include "tests/support/PollUntil.h"
#include "tests/support/ScriptRun.h"
#include "tests/support/ServerModule.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Gives the control a list of addresses that end in many ways, from good feeds to refused
// redirects, and checks what it reports of them. Rows is the one table behind both tests: the list
// to put is built from it, and a row's position is the feed's index in the results. The loopback
// server picks its reply by path in Answer. One test reads the results by direct calls and again
// as a single array; the other has a script print them and takes its lines apart. Both take the
// clock before and after, to bound the time reported for each feed.
ServerModule& Tavrino() {
    static ServerModule server(L"Tavrino.dll");
    return server;
}

// Supplies a sound envelope, so that what a reply leads to depends on its items alone.
std::string Rss(const std::string& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title>" + items + "</channel></rss>";
}

// One feed of the table: its address in the list, how it must be shown,
// what its outcome must read (a prefix where the platform may add detail)
// and how many messages it gives.
struct Row {
    // Differs from shown just where the address carries a user name and password, which must not
    // be shown again.
    std::string address;
    std::string shown;
    std::string outcome;
    long messages;
    bool prefixOnly = false;
};

// Local time as a DATE, a double that counts days. SystemTimeToVariantTime drops the milliseconds,
// so the value can lie almost a second before the real moment; the checks allow for that.
DATE Now() {
    SYSTEMTIME now;
    GetLocalTime(&now);
    DATE date = 0;
    SystemTimeToVariantTime(&now, &date);
    return date;
}

// The server takes its replies from a static function that uses no member of the fixture, so
// serving a request shares no state with the test body.
class FeedStatusTest : public testing::Test {
protected:
    static void SetUpTestSuite() { Tavrino().Register(); }
    static void TearDownTestSuite() { Tavrino().Unregister(); }

    FeedStatusTest() : server([](LoopbackHttpServer::Exchange& exchange) { Answer(exchange); }) {}

    // Most branches fill in one answer, sent at the end. A path not named here gets 404, which is
    // what the "/missing" row relies on.
    static void Answer(LoopbackHttpServer::Exchange& exchange) {
        const std::string& path = exchange.Path();
        std::string answer;
        if (path == "/feed")
            answer = LoopbackHttpServer::Response(
                200, Rss("<item><link>http://a/1</link><description>one</description></item>"
                         "<item><link>http://a/2</link><description>two</description></item>"));
        else if (path == "/bare")
            answer = LoopbackHttpServer::Response(200, Rss("<item><title>no description</title></item>"));
        else if (path == "/broken")
            answer = LoopbackHttpServer::Response(200, "<rss><channel><item></channel></rss>");
        else if (path == "/atom")
            answer = LoopbackHttpServer::Response(
                200, "<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>t</title>"
                     "<entry><title>one</title><link href=\"http://a/1\"/></entry></feed>");
        else if (path == "/json-broken")
            answer = LoopbackHttpServer::Response(
                200, "{\"version\": \"https://jsonfeed.org/version/1.1\",\n  \"items\": [\n    {\"title\": tru}]}");
        else if (path == "/other")
            answer = LoopbackHttpServer::Response(200, "{\"version\": \"https://example.org/feed/1\", \"items\": []}");
        else if (path == "/page")
            answer = LoopbackHttpServer::Response(200, "<!DOCTYPE html><html><body>News<br></body></html>");
        else if (path == "/forbidden")
            answer = LoopbackHttpServer::Response(403, "<html>no</html>");
        else if (path == "/loop")
            answer = LoopbackHttpServer::Response(302, "", "Location: /loop\r\n");
        else if (path == "/to-file")
            answer = LoopbackHttpServer::Response(302, "", "Location: file:///c:/windows/win.ini\r\n");
        else if (path == "/nothing")
            answer = LoopbackHttpServer::Response(200, "");
        else if (path == "/huge") {
            // Sends the headers by themselves, then the body in blocks, instead of building the
            // whole oversized reply as one string.
            exchange.Send(LoopbackHttpServer::Headers(200));
            const std::string block(1 << 16, 'x');
            // Blocks are 65536 bytes and 16 << 20 is 256 of them. As the test is <=, a 257th block
            // still goes out, which carries the body past 16 MB. The loop ends early once Send
            // returns false.
            for (size_t sent = 0; sent <= (size_t(16) << 20) && exchange.Send(block); sent += block.size()) {
            }
            // The reply has already gone out, so the common Send below must be skipped.
            return;
        } else
            answer = LoopbackHttpServer::Response(404, "<html><body>Not Found</body></html>");
        exchange.Send(answer);
    }

    // Built at run time because the ports are known only then. Order counts: row i is compared
    // with feed i, and both tests watch or print the feeds by that index.
    std::vector<Row> Rows() const {
        const std::string base = server.UrlNarrow("");
        // A port with no listener, so the connection itself fails and no HTTP status comes into
        // it.
        const std::string refused = "http://127.0.0.1:" + std::to_string(LoopbackHttpServer::UnusedPort()) + "/";
        const std::string withCredentials = "http://reader:s3cret@" + base.substr(7) + "/feed";
        return {
            {base + "/feed", base + "/feed", "read: 2 messages (RSS)", 2},
            {withCredentials, base + "/feed", "read: 2 messages (RSS)", 2},
            {base + "/bare", base + "/bare", "no usable items", 0},
            {base + "/broken", base + "/broken", "not well-formed", 0, true},
            {base + "/atom", base + "/atom", "read: 1 message (Atom)", 1},
            {base + "/other", base + "/other", "not a feed", 0},
            {base + "/json-broken", base + "/json-broken", "not well-formed at line 3, column ", 0, true},
            {base + "/page", base + "/page", "not a feed: no feed link found", 0},
            {base + "/missing", base + "/missing", "HTTP status 404", 0},
            {base + "/forbidden", base + "/forbidden", "HTTP status 403", 0},
            {base + "/loop", base + "/loop", "redirected too often", 0},
            {base + "/to-file", base + "/to-file", "redirected to a refused address", 0},
            {base + "/nothing", base + "/nothing", "empty answer", 0},
            {base + "/huge", base + "/huge", "too large", 0},
            {refused, refused, "cannot connect", 0},
            {"gopher2://127.0.0.1/", "gopher2://127.0.0.1/", "address not valid", 0},
        };
    }

    // The separator follows the last address too: two rows a and b give "a URL b URL ".
    static std::string List(const std::vector<Row>& rows) {
        std::string list;
        for (const Row& row : rows) list += row.address + " URL ";
        return list;
    }

    // With a prefix row, an outcome shorter than the prefix is compared whole and fails; substr
    // from 0 does not throw, even on an empty string.
    static void ExpectOutcome(const Row& row, const std::string& outcome) {
        if (row.prefixOnly)
            EXPECT_EQ(outcome.substr(0, row.outcome.size()), row.outcome) << row.address;
        else
            EXPECT_EQ(outcome, row.outcome) << row.address;
    }

    // Declared before the server, so it is destroyed after it; the test body's COM pointers are
    // gone before either.
    ComApartment apartment;
    LoopbackHttpServer server;
};

// Cuts each UTF-16 unit down to a char, which keeps ASCII text intact; the expected addresses and
// outcomes are ASCII.
std::string Narrow(const Bstr& text) {
    const std::u16string_view view = AsUtf16(text.View());
    return std::string(view.begin(), view.end());
}

}  // namespace

TEST_F(FeedStatusTest, EachFeedsOutcomeCountAndTimeThroughTheMethodTable) {
    ASSERT_TRUE(Tavrino().Loaded());
    const std::vector<Row> rows = Rows();
    ComPtr<IUnknown> object = Tavrino().Create(__uuidof(TavrinoGadget));
    ComPtr<ITavrinoGadget> gadget;
    ComPtr<ITavrinoGadget2> status;
    ASSERT_EQ(object.As(__uuidof(ITavrinoGadget), gadget), S_OK);
    ASSERT_EQ(object.As(__uuidof(ITavrinoGadget2), status), S_OK);

    // Taken before the list is put, since putting it is what sets the reading off.
    const DATE before = Now();
    const std::string list = List(rows);
    const Bstr urls(std::wstring(list.begin(), list.end()));
    ASSERT_EQ(gadget->put_FeedURLs(urls.Get()), S_OK);
    LONG count = 0;
    ASSERT_EQ(status->get_FeedCount(&count), S_OK);
    // Rows that cannot be read, an invalid address and the same feed listed twice count like the
    // others: 16 rows, 16 feeds.
    ASSERT_EQ(count, static_cast<LONG>(rows.size()));
    // Until the first pass lands, every feed is not read yet and has no time.
    Bstr outcome;
    // Starts at 1 so that a 0 below must have been written by the call.
    DATE time = 1;
    ASSERT_EQ(status->get_FeedTime(0, &time), S_OK);
    if (time == 0) {
        ASSERT_EQ(status->get_FeedOutcome(0, outcome.Put()), S_OK);
        EXPECT_EQ(Narrow(outcome), "not read yet");
    }
    // Waits on feed 0 alone and then reads the others, so it relies on the results of a pass
    // appearing together. A failing call counts as not ready yet.
    ASSERT_TRUE(PollUntil(
        [&] {
            Bstr first;
            return status->get_FeedOutcome(0, first.Put()) == S_OK && first.View() != L"not read yet";
        },
        TimeBudget::Arrival()));
    const DATE after = Now();
    // One second as a fraction of a day, the margin allowed at both ends because the clock values
    // are whole seconds.
    const double second = 1.0 / 86400;

    // The whole table in one call tells what the members of each feed tell.
    VARIANT table;
    ASSERT_EQ(status->get_FeedStatusRows(&table), S_OK);
    // An array of VARIANTs rather than of one plain type, since a row mixes strings, a date and a
    // number.
    ASSERT_EQ(table.vt, VT_ARRAY | VT_VARIANT);
    LONG lastFeed = -1, lastField = -1;
    // Dimension 1 is the feeds and dimension 2 the fields. Dimensions are numbered from 1 and
    // upper bounds are inclusive, so 16 feeds give 15 and the four fields give 3.
    ASSERT_EQ(SafeArrayGetDim(table.parray), 2u);
    ASSERT_EQ(SafeArrayGetUBound(table.parray, 1, &lastFeed), S_OK);
    ASSERT_EQ(SafeArrayGetUBound(table.parray, 2, &lastField), S_OK);
    EXPECT_EQ(lastFeed, count - 1);
    EXPECT_EQ(lastField, 3);
    for (LONG i = 0; i < count; ++i) {
        const Row& row = rows[static_cast<size_t>(i)];
        Bstr address;
        LONG messages = -1;
        ASSERT_EQ(status->get_FeedAddress(i, address.Put()), S_OK);
        ASSERT_EQ(status->get_FeedOutcome(i, outcome.Put()), S_OK);
        ASSERT_EQ(status->get_FeedTime(i, &time), S_OK);
        ASSERT_EQ(status->get_FeedMessageCount(i, &messages), S_OK);
        EXPECT_EQ(Narrow(address), row.shown);
        ExpectOutcome(row, Narrow(outcome));
        EXPECT_EQ(messages, row.messages) << row.address;
        // Failed feeds need a time as well: an address that could not even be tried is still
        // stamped by the pass.
        EXPECT_GE(time, before - second) << row.address;
        EXPECT_LE(time, after + second) << row.address;
        VARIANT cell[4];
        for (LONG field = 0; field < 4; ++field) {
            // The cell must be a valid empty VARIANT before an element is copied into it.
            VariantInit(&cell[field]);
            // Feed first, then field, in the same order as the two bounds above.
            LONG at[2] = {i, field};
            ASSERT_EQ(SafeArrayGetElement(table.parray, at, &cell[field]), S_OK);
        }
        ASSERT_EQ(cell[0].vt, VT_BSTR);
        EXPECT_EQ(std::wstring(cell[0].bstrVal), std::wstring(address.View()));
        ASSERT_EQ(cell[1].vt, VT_BSTR);
        EXPECT_EQ(std::wstring(cell[1].bstrVal), std::wstring(outcome.View()));
        ASSERT_EQ(cell[2].vt, VT_DATE);
        // Compared exactly, though both are doubles: the two calls must report one stored time,
        // not each work out its own.
        EXPECT_EQ(cell[2].date, time);
        ASSERT_EQ(cell[3].vt, VT_I4);
        EXPECT_EQ(cell[3].lVal, messages);
        // Each cell holds its own copy of the element, strings included, so clearing it leaves the
        // table whole for the next feed.
        for (VARIANT& field : cell) VariantClear(&field);
    }
    // Valid indexes run from 0 to count - 1; these two calls try the first one beyond each end.
    EXPECT_EQ(status->get_FeedOutcome(count, outcome.Put()), E_INVALIDARG);
    EXPECT_EQ(status->get_FeedAddress(-1, outcome.Put()), E_INVALIDARG);
    // The index is a valid one here, so the error can come from the null pointer alone.
    EXPECT_EQ(status->get_FeedMessageCount(0, nullptr), E_POINTER);

    EXPECT_EQ(status->get_FeedStatusRows(nullptr), E_POINTER);
    // Frees the array together with the strings in its cells, after the last element has been
    // read.
    VariantClear(&table);
}

TEST_F(FeedStatusTest, AScriptReadsTheSameLateBound) {
    ASSERT_TRUE(Tavrino().Loaded());
    const std::vector<Row> rows = Rows();
    const std::string list = List(rows);
    const DATE before = Now();
    // The list is quoted because it contains spaces. The second argument is the waiting time in
    // seconds, from milliseconds: 10000 would be passed as 10. The run as a whole gets three times
    // that budget, so the script can use up its own wait and still finish.
    const std::vector<std::string> lines =
        RunScript(TAVRINO_FEED_STATUS_SCRIPT,
                  L"\"" + std::wstring(list.begin(), list.end()) + L"\" " + std::to_wstring(TimeBudget::Arrival() / 1000),
                  3 * TimeBudget::Arrival());
    const DATE after = Now();
    // One line for the count, one for each feed and one for the index past the end: 16 rows make
    // 18 lines. This must hold before the loop indexes into them.
    ASSERT_EQ(lines.size(), rows.size() + 2) << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(lines.front(), "count " + std::to_string(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
        std::istringstream fields(lines[i + 1]);
        std::string address, outcome, messages, time;
        std::getline(fields, address, '|');
        std::getline(fields, outcome, '|');
        std::getline(fields, messages, '|');
        std::getline(fields, time, '|');
        EXPECT_EQ(address, rows[i].shown);
        ExpectOutcome(rows[i], outcome);
        EXPECT_EQ(messages, std::to_string(rows[i].messages)) << rows[i].address;
        // The script prints the date as a plain number of days. A missing or unreadable field
        // becomes 0, which the lower bound then rejects.
        const double date = std::strtod(time.c_str(), nullptr);
        EXPECT_GE(date, before - 1.0 / 86400) << time;
        EXPECT_LE(date, after + 1.0 / 86400) << time;
    }
    // Past the end of the list: the script sees E_INVALIDARG.
    EXPECT_EQ(lines.back(), "past the end -2147024809");
}
