// Whole passes of the control over loopback: RSS 2.0, RSS 1.0, Atom and JSON
// Feed documents with and without titles, with good, deviant, garbage and
// future dates and with and without feed titles, read in every combination
// of what a message shows and of source and age, as the strip takes them.
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/PassClock.h"
#include "kit/Bstr.h"
#include "platform/WideText.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TimeBudget.h"
#include "tests/ticker/GadgetFixture.h"
#include "ticker/ComposedText.h"
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>

namespace {

// Times here are in milliseconds, the unit of the pass clock, so an offset can be subtracted from
// Now() directly.
constexpr int64_t Minute = 60000, Hour = 60 * Minute, Day = 24 * Hour;

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) {
        if (c == u'\u00B7') out += "*";
        else if (c == u'\u2014') out += "--";
        else out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

// The division drops the milliseconds. The parts are in UTC because the documents label their
// dates GMT, UT, Z or a zero offset; local time would shift each age by the zone.
std::tm Utc(int64_t milliseconds) {
    const std::time_t seconds = static_cast<std::time_t>(milliseconds / 1000);
    std::tm parts{};
    gmtime_s(&parts, &seconds);
    return parts;
}

// The result, with its final zero, must fit in 64 characters, as strftime's count is not checked.
// The longest format used here gives 31.
std::string Format(int64_t milliseconds, const char* format) {
    const std::tm parts = Utc(milliseconds);
    char text[64];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

class HeadlinePassTest : public GadgetFixture {
protected:
    HeadlinePassTest() : server([this](LoopbackHttpServer::Exchange& exchange) {
        std::lock_guard<std::mutex> guard(mutex);
        // The path must match exactly; one that was not served gets a 404. The lock is held until
        // the response is built and sent, so Serve cannot change a body halfway.
        const auto found = documents.find(exchange.Path());
        exchange.Send(found == documents.end() ? LoopbackHttpServer::Response(404, "")
                                               : LoopbackHttpServer::Response(200, found->second));
    }) {}

    // Replaces whatever the path held. Call it before the control is given the URL, or the first
    // read meets a 404.
    void Serve(const std::string& path, const std::string& body) {
        std::lock_guard<std::mutex> guard(mutex);
        documents[path] = body;
    }

    // The round as the strip takes it from its start, one text a message.
    std::vector<std::string> Round() {
        MessageStore& store = control->Reader()->Store();
        // Takes one message: ends the current one if the control is not ready yet, then posts the
        // notice and dispatches it on this thread, so the new text is in place on return.
        const auto take = [&] {
            if (!control->ReadyForNext()) control->StartWaitBetweenMessages();
            PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
            Dispatch(WM_TICKER_NEXT);
            return Narrow(control->CurrentMessage().Text.View());
        };
        while (store.Cursor() != 0) take();
        // The cursor is now at the first message, those left from an earlier round having been
        // taken and dropped. Without that a list would start in the middle.
        std::vector<std::string> texts;
        // The size is read once, so each message is taken once and an empty store gives an empty
        // list.
        for (size_t i = store.Size(); i > 0; --i) texts.push_back(take());
        return texts;
    }

    LoopbackHttpServer server;
    std::mutex mutex;
    std::map<std::string, std::string> documents;
};

}  // namespace

TEST_F(HeadlinePassTest, EveryFormatInEveryCombinationOfWhatAMessageShows) {
    const int64_t now = SystemPassClock()->Now();
    // Each age lies a little past its whole unit, so the time the test takes does not change the
    // text: 2 hours 10 minutes stays "2 h" and 5 minutes 20 seconds stays "5 min".
    const int64_t twoHours = now - 2 * Hour - 10 * Minute, threeDays = now - 3 * Day - Hour, fiveMinutes = now - 5 * Minute - 20000;
    const int64_t future = now + 3 * Day, old = now - 40 * Day;
    // The items differ in what they lack: the third has no description and an unreadable date, so
    // it shows no age and drops out when only texts show; the fourth has no title, so its
    // description stands in.
    Serve("/rss2", "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>The Guardian</title>"
                   "<item><title>Rss headline</title><description>&lt;p&gt;A long paragraph.&lt;/p&gt;</description>"
                   "<link>http://g/1</link><pubDate>" + Format(twoHours, "%a, %d %b %Y %H:%M:%S GMT") + "</pubDate></item>"
                   "<item><title>Deviant date</title><description>Second</description>"
                   "<pubDate>" + Format(threeDays, "%d %B %y %H:%M UT") + "</pubDate></item>"
                   "<item><title>Title alone</title><pubDate>soon</pubDate></item>"
                   "<item><description>No title</description><pubDate>" + Format(future, "%a, %d %b %Y %H:%M:%S +0000") + "</pubDate></item>"
                   "</channel></rss>");
    Serve("/rss1", "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
                   "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Science</title></channel>"
                   "<item><title>Titled only</title><link>http://s/1</link><dc:date>" + Format(fiveMinutes, "%Y-%m-%dT%H:%M:%SZ") +
                   "</dc:date></item></rdf:RDF>");
    // With no feed title the source falls back to the host, 127.0.0.1. The second entry has no
    // summary, yet its title appears even when only texts show, unlike the RSS items with a title
    // alone.
    Serve("/atom", "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Atom headline</title><summary>Atom summary</summary>"
                   "<updated>" + Format(old, "%Y-%m-%dT%H:%M:%S+00:00") + "</updated></entry>"
                   "<entry><title>Atom title alone</title><published>garbage</published></entry></feed>");
    Serve("/json", "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"JSON Co\", \"items\": ["
                   "{\"id\": \"1\", \"title\": \"Json headline\", \"content_text\": \"Json text\", \"date_published\": \"" +
                       Format(twoHours, "%Y-%m-%dT%H:%M:%SZ") + "\"}]}");
    // The documents carry whole seconds, so the milliseconds are cut off here too before the age
    // is worked out.
    const std::string inFuture = Narrow(AgeText(future - future % 1000, now, 0));
    const std::string fortyDays = Narrow(AgeText(old - old % 1000, now, 0));
    ComPtr<ITavrinoGadget2> options = As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    const std::u16string list = server.Url("/rss2") + u" URL " + server.Url("/rss1") + u" URL " + server.Url("/atom") +
                                u" URL " + server.Url("/json") + u" URL ";
    const Bstr urls(AsWide(list));
    ASSERT_EQ(gadget->put_FeedURLs(urls.Get()), S_OK);
    // The rows expect messages from all four feeds, so the test counts on the store being filled
    // in one step.
    ASSERT_TRUE(PumpMessagesUntil([&] { return control->Reader()->Store().Size() > 0; }, TimeBudget::Arrival()));

    struct Combination {
        LONG shows;
        bool sourceAndAge;
        std::vector<std::string> messages;
    };
    // Messages follow the order of the URL list. A part that is missing takes its separator with
    // it, as in "The Guardian * Title alone".
    const Combination combinations[] = {
        {0, false, {"A long paragraph.", "Second", "No title", "Atom summary", "Atom title alone", "Json text"}},
        {0, true,
         {"The Guardian * 2 h * A long paragraph.", "The Guardian * 3 d * Second", "The Guardian * " + inFuture + " * No title",
          "127.0.0.1 * " + fortyDays + " * Atom summary", "127.0.0.1 * Atom title alone", "JSON Co * 2 h * Json text"}},
        {1, false,
         {"Rss headline", "Deviant date", "Title alone", "No title", "Titled only", "Atom headline", "Atom title alone",
          "Json headline"}},
        {1, true,
         {"The Guardian * 2 h * Rss headline", "The Guardian * 3 d * Deviant date", "The Guardian * Title alone",
          "The Guardian * " + inFuture + " * No title", "Science * 5 min * Titled only",
          "127.0.0.1 * " + fortyDays + " * Atom headline", "127.0.0.1 * Atom title alone", "JSON Co * 2 h * Json headline"}},
        {2, false,
         {"Rss headline -- A long paragraph.", "Deviant date -- Second", "Title alone", "No title", "Titled only",
          "Atom headline -- Atom summary", "Atom title alone", "Json headline -- Json text"}},
        {2, true,
         {"The Guardian * 2 h * Rss headline -- A long paragraph.", "The Guardian * 3 d * Deviant date -- Second",
          "The Guardian * Title alone", "The Guardian * " + inFuture + " * No title", "Science * 5 min * Titled only",
          "127.0.0.1 * " + fortyDays + " * Atom headline -- Atom summary", "127.0.0.1 * Atom title alone",
          "JSON Co * 2 h * Json headline -- Json text"}},
    };
    // The feeds are set only once, so each row recomposes what was read: "Title alone", absent
    // from the first two rows, must return in the third.
    for (const Combination& c : combinations) {
        ASSERT_EQ(options->put_Shows(c.shows), S_OK);
        ASSERT_EQ(options->put_SourceAndAge(c.sourceAndAge ? VARIANT_TRUE : VARIANT_FALSE), S_OK);
        EXPECT_EQ(Round(), c.messages) << "shows " << c.shows << " source and age " << c.sourceAndAge;
    }
}
