// The pure rules of feed requests: what a request carries, what an answer
// means, and what the ledger asks for and keeps from one pass to the next.
#include "feeds/rules/FeedLedger.h"
#include "feeds/rules/FeedRequest.h"
#include "feeds/rules/HttpDate.h"
#include "feeds/rules/RetryAfter.h"
#include "ProductVersion.h"
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// Times here are 64-bit counts of milliseconds since 1970 UTC, so one second is 1000 and a day is
// 86,400,000.
constexpr int64_t Second = 1000;
constexpr int64_t Day = 86400 * Second;
// 1994-11-06 08:49:37 UTC.
constexpr int64_t Sunday = 784111777 * Second;

FeedMessage Message(const std::u16string& text) { return {SharedText(u"http://x/" + text), SharedText(text)}; }

std::vector<std::u16string> Texts(const std::vector<FeedMessage>& messages) {
    std::vector<std::u16string> texts;
    for (const FeedMessage& message : messages) texts.emplace_back(message.Text.View());
    return texts;
}

using Strings = std::vector<std::u16string>;

}  // namespace

TEST(FeedRequest, NamesTheProductAndItsVersion) {
    // Adjacent literals join, and the narrow version text takes on the u prefix. This works only
    // while the macro expands to a string literal.
    EXPECT_EQ(FeedUserAgent(), u"Tavrino/" TAVRINO_VERSION_TEXT);
    EXPECT_EQ(std::string(TAVRINO_VERSION_TEXT).find_first_not_of("0123456789."), std::string::npos);
}

TEST(FeedRequest, AsksForCompressionAndSendsBackOnlyValidatorsThatFitOneHeaderLine) {
    struct Case {
        FeedValidators validators;
        std::string headers;
    };
    const std::string gzip = "Accept-Encoding: gzip, deflate\r\n";
    // Each validator is judged by itself. In the last row the etag is one character over
    // MaxValidatorLength and is dropped, while the date of exactly that length still goes out. A
    // space inside an etag is allowed; a NUL, a DEL or a line break is not.
    const Case cases[] = {
        {{}, gzip},
        {{"\"v1\"", ""}, gzip + "If-None-Match: \"v1\"\r\n"},
        {{"W/\"a b\"", "Sun, 06 Nov 1994 08:49:37 GMT"},
         gzip + "If-None-Match: W/\"a b\"\r\nIf-Modified-Since: Sun, 06 Nov 1994 08:49:37 GMT\r\n"},
        // A value that would end the header line and start another is never sent.
        {{"\"x\"\r\nCookie: stolen", "Sun, 06 Nov 1994 08:49:37 GMT\nX: y"}, gzip},
        {{std::string(1, '\0'), "\x7f"}, gzip},
        {{std::string(MaxValidatorLength + 1, 'e'), std::string(MaxValidatorLength, 'm')},
         gzip + "If-Modified-Since: " + std::string(MaxValidatorLength, 'm') + "\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(FeedRequestHeaders(c.validators), c.headers) << c.validators.etag;
    // With false as the second argument deflate is no longer offered, while the validators are
    // sent as before.
    EXPECT_EQ(FeedRequestHeaders({"\"v\"", ""}, false), "Accept-Encoding: gzip\r\nIf-None-Match: \"v\"\r\n");
}

TEST(HttpDate, ReadsAllThreeFormsAndRefusesTheRest) {
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  Sun, 06 Nov 1994 08:49:37 GMT  "})
        EXPECT_EQ(ParseHttpDate(text), Sunday) << text;
    // The epoch is a valid date whose value is 0.
    EXPECT_EQ(ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    EXPECT_EQ(ParseHttpDate("Tue, 29 Feb 2028 23:59:59 GMT"), int64_t(1835481599) * Second);
    // A two-digit year needs a century: 49 is read as 2049 here, while 94 above is read as 1994.
    EXPECT_EQ(ParseHttpDate("Friday, 31-Dec-49 00:00:00 GMT"), int64_t(2524521600) * Second);
    // Most rows spoil one thing in an otherwise good date: the zone, a day the month lacks (2100
    // is no leap year), the month's name, the hour, or the number of digits. A bare "120" is no
    // date either, though Retry-After accepts it as seconds.
    for (const char* text : {"", "Sun", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 PST",
                             "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 29 Feb 2100 08:49:37 GMT",
                             "Sun, 06 Now 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                             "Sun, 06 Nov 1994 08:49:37 GMT extra", "Sun, 006 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Nov 19945 08:49:37 GMT", "120"})
        EXPECT_FALSE(ParseHttpDate(text)) << text;
}

TEST(RetryAfter, InSecondsOrAsADateIsBoundedByNowAndADay) {
    struct Case {
        const char* value;
        std::optional<int64_t> until;
    };
    const Case cases[] = {
        {"120", Sunday + 120 * Second},
        {" 0 ", Sunday},
        {"86400", Sunday + Day},
        {"86401", Sunday + Day},
        {"99999999999999999999999999", Sunday + Day},
        {"Sun, 06 Nov 1994 08:59:37 GMT", Sunday + 600 * Second},
        {"Sun, 06 Nov 1994 08:00:00 GMT", Sunday},  // past: ask again now
        {"Sun, 06 Nov 2094 08:49:37 GMT", Sunday + Day},
        {"-5", std::nullopt},
        {"1.5", std::nullopt},
        {"soon", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(RetryAfterTime(c.value, Sunday), c.until) << c.value;
}

namespace {

using Kind = FeedOutcomeKind;

std::vector<FeedMessage> Messages(const Strings& texts) {
    std::vector<FeedMessage> messages;
    for (const std::u16string& text : texts) messages.push_back(Message(text));
    return messages;
}

FeedMemory Memory(FeedValidators validators, const Strings& kept, int64_t notBefore = 0) {
    FeedMemory memory;
    memory.validators = std::move(validators);
    memory.kept = Messages(kept);
    memory.notBefore = notBefore;
    return memory;
}

FeedAnswer Answer(unsigned status, FeedValidators validators = {}, std::string retryAfter = "") {
    FeedAnswer answer;
    answer.status = status;
    answer.validators = std::move(validators);
    answer.retryAfter = std::move(retryAfter);
    return answer;
}

FeedAnswer Told(FeedOutcome outcome, unsigned status = 0) {
    FeedAnswer answer = Answer(status);
    answer.outcome = std::move(outcome);
    return answer;
}

FeedReading Reading(FeedFormat format, size_t messages, std::u16string feedLink = u"") {
    FeedReading reading;
    reading.format = format;
    reading.messages = messages;
    reading.feedLink = std::move(feedLink);
    return reading;
}

FeedReading Malformed(long line, long column) {
    FeedReading reading = Reading(FeedFormat::Rss, 0);
    reading.malformed = true;
    reading.errorAt = {line, column};
    return reading;
}

FeedReading Discovered(FeedReading reading) {
    reading.discoveredFeed = u"http://site/feed";
    return reading;
}

FeedOutcome Read(std::u16string format) {
    FeedOutcome outcome = FeedOutcome::Of(Kind::Read);
    outcome.format = std::move(format);
    return outcome;
}

FeedOutcome WaitUntil(int64_t until) {
    FeedOutcome outcome = FeedOutcome::Of(Kind::AskedToWait);
    outcome.untilUtcMilliseconds = until;
    return outcome;
}

const FeedValidators Ours{"\"1\"", "Sun, 06 Nov 1994 08:00:00 GMT"};
const FeedValidators Theirs{"\"2\"", ""};

}  // namespace

// What an answer and its reading mean, from what the URL's memory held:
// the messages it gives the pass, its outcome, and what is remembered next.
TEST(FeedLedger, SettlesEachAnswerWithItsReadingAndMemory) {
    struct Row {
        const char* name;
        FeedMemory memory;
        FeedAnswer answer;
        std::optional<FeedAnswer> discovered;
        std::optional<FeedReading> reading;
        Strings read;
        Strings gives;
        FeedOutcome outcome;
        FeedMemory after;
    };
    const FeedMemory none, good = Memory(Ours, {u"k1", u"k2"});
    const Row rows[] = {
        {"FirstGoodAnswer", none, Answer(200, Theirs), {}, Reading(FeedFormat::Rss, 2), {u"a1", u"a2"},
         {u"a1", u"a2"}, Read(u"RSS"), Memory(Theirs, {u"a1", u"a2"})},
        {"ChangedFeedReplacesWhatWasKept", good, Answer(200, Theirs), {}, Reading(FeedFormat::Atom, 1), {u"a1"},
         {u"a1"}, Read(u"Atom"), Memory(Theirs, {u"a1"})},
        {"AGoodAnswerWithoutValidatorsIsAskedWholeNextTime", good, Answer(200), {}, Reading(FeedFormat::Rss, 1),
         {u"a1"}, {u"a1"}, Read(u"RSS"), Memory({}, {u"a1"})},
        {"UnsendableValidatorsAreNotKept", none, Answer(200, {"\"x\"\r\nInjected: 1", std::string(MaxValidatorLength + 1, 'm')}),
         {}, Reading(FeedFormat::Rss, 1), {u"a1"}, {u"a1"}, Read(u"RSS"), Memory({}, {u"a1"})},
        {"ASchemeWithoutStatusIsGood", none, Answer(0), {}, Reading(FeedFormat::JsonFeed, 1), {u"f1"}, {u"f1"},
         Read(u"JSON Feed"), Memory({}, {u"f1"})},
        {"NotChangedShowsWhatWasKept", good, Answer(304), {}, {}, {}, {u"k1", u"k2"}, FeedOutcome::Of(Kind::NotChanged),
         good},
        {"A304ThatAnswersNoValidatorsOfOursShowsNothing", Memory({}, {u"k1"}), Answer(304), {}, {}, {}, {},
         FeedOutcome::Of(Kind::NoUsableItems), Memory({}, {u"k1"})},
        {"RetryAfterSecondsKeepsTheMessagesAndTheWait", good, Answer(429, {}, "60"), {}, {}, {}, {u"k1", u"k2"},
         WaitUntil(Sunday + 60 * Second), Memory(Ours, {u"k1", u"k2"}, Sunday + 60 * Second)},
        {"RetryAfterDate", none, Answer(503, {}, "Sun, 06 Nov 1994 09:49:37 GMT"), {}, {}, {}, {},
         WaitUntil(Sunday + 3600 * Second), Memory({}, {}, Sunday + 3600 * Second)},
        {"RetryAfterPastADayWaitsADay", good, Answer(503, {}, "999999"), {}, {}, {}, {u"k1", u"k2"},
         WaitUntil(Sunday + Day), Memory(Ours, {u"k1", u"k2"}, Sunday + Day)},
        {"UnreadableRetryAfterIsAnErrorStatus", good, Answer(429, {}, "whenever"), {}, {}, {}, {},
         FeedOutcome::Status(429), good},
        {"OnlyA429Or503AsksToWait", good, Answer(500, {}, "60"), {}, {}, {}, {}, FeedOutcome::Status(500), good},
        {"AnErrorPageShowsNothingAndKeepsWhatA304CanConfirm", good, Answer(404, Theirs), {},
         Reading(FeedFormat::NotAFeed, 0), {}, {}, FeedOutcome::Status(404), good},
        {"AnErrorPageWithItemsShowsThemButIsNotKept", good, Answer(503, Theirs), {}, Reading(FeedFormat::Rss, 1),
         {u"e1"}, {u"e1"}, Read(u"RSS"), good},
        {"AFailedFeedKeepsItsLastGoodMessages", good, Told(FeedOutcome::Of(Kind::HostNotFound)), {}, {}, {}, {},
         FeedOutcome::Of(Kind::HostNotFound), good},
        {"NothingCameAndNothingSaidWhy", good, Answer(0), {}, {}, {}, {}, FeedOutcome::Of(Kind::TransferFailed), good},
        {"AnEmptyErrorAnswerTellsItsStatus", good, Told(FeedOutcome::Of(Kind::EmptyAnswer), 403), {}, {}, {}, {},
         FeedOutcome::Status(403), good},
        {"AnEmptyGoodAnswer", good, Told(FeedOutcome::Of(Kind::EmptyAnswer), 200), {}, {}, {}, {},
         FeedOutcome::Of(Kind::EmptyAnswer), good},
        {"NotWellFormed", good, Answer(200, Theirs), {}, Malformed(3, 17), {}, {}, FeedOutcome::Malformed(3, 17),
         Memory(Theirs, {})},
        {"NotWellFormedWithoutAPlace", none, Answer(200), {}, Malformed(-1, 0), {}, {}, FeedOutcome::Malformed(0, 0),
         none},
        {"NotAFeed", none, Answer(200), {}, Reading(FeedFormat::NotAFeed, 0), {}, {}, FeedOutcome::Of(Kind::NotAFeed),
         none},
        {"NoUsableItems", none, Answer(200), {}, Reading(FeedFormat::Rss, 0), {}, {},
         FeedOutcome::Of(Kind::NoUsableItems), none},
        {"APageWithoutAFeedLink", none, Answer(200), {}, Reading(FeedFormat::HtmlPage, 0), {}, {},
         FeedOutcome::Of(Kind::NoFeedLinkFound), none},
        {"APageWhoseFeedWasReadIsAskedAfreshNextTime", good, Answer(200, Theirs), Answer(200, Theirs),
         Discovered(Reading(FeedFormat::Rss, 1)), {u"f1"}, {u"f1"}, Read(u"RSS, from the page's feed link"),
         Memory({}, {u"f1"})},
        {"APageWhoseFeedFailedTellsTheFeedsFailure", good, Answer(200, Theirs),
         Told(FeedOutcome::Of(Kind::CannotConnect)), Discovered(FeedReading()), {}, {},
         FeedOutcome::Of(Kind::CannotConnect), Memory({}, {})},
        {"APageWhoseFeedIsAnErrorPage", none, Answer(200), Answer(404), Discovered(Reading(FeedFormat::NotAFeed, 0)),
         {}, {}, FeedOutcome::Status(404), none},
    };
    for (const Row& row : rows) {
        FeedMemory memory = row.memory;
        FeedFetched fetched{Sunday - Second, row.answer, row.discovered, row.reading, Messages(row.read)};
        const FeedSettlement settlement = FeedLedger::Settle(memory, std::move(fetched), Sunday);
        EXPECT_EQ(Texts(settlement.messages), row.gives) << row.name;
        EXPECT_EQ(settlement.outcome, row.outcome) << row.name << ": " << std::string(row.outcome.format.begin(), row.outcome.format.end());
        EXPECT_EQ(settlement.tried, Sunday - Second) << row.name;
        FeedMemory after = row.after;
        after.settled = settlement;
        EXPECT_EQ(memory, after) << row.name;
    }
}

// Whatever the transfer tells of a failure is the feed's outcome; the
// messages of its last good answer stay remembered.
TEST(FeedLedger, EveryFailureTheTransferTellsIsTheOutcome) {
    for (int kind = static_cast<int>(Kind::AddressNotValid); kind <= static_cast<int>(Kind::TransferFailed); ++kind) {
        const FeedOutcome told = FeedOutcome::Of(static_cast<Kind>(kind));
        if (told.kind == Kind::HttpStatus || told.kind == Kind::EmptyAnswer || !told.Failed()) continue;
        FeedMemory memory = Memory(Ours, {u"k1"});
        const FeedSettlement settlement = FeedLedger::Settle(memory, {Sunday, Told(told), {}, {}, {}}, Sunday);
        EXPECT_EQ(settlement.outcome, told) << kind;
        EXPECT_TRUE(settlement.messages.empty()) << kind;
        EXPECT_EQ(memory.validators, Ours) << kind;
        EXPECT_EQ(Texts(memory.kept), Strings{u"k1"}) << kind;
    }
}

// What to ask for a URL now, from its memory and the time.
TEST(FeedLedger, AsksWhenDueWithTheValidatorsOfTheLastGoodAnswer) {
    FeedSettlement settled{Messages({u"s1"}), Read(u"RSS"), Sunday - Second};
    struct Row {
        const char* name;
        FeedMemory memory;
        int64_t now;
        bool due;
        FeedValidators validators;
        FeedSettlement held;
        int64_t notBefore;
    };
    FeedMemory settledMemory = Memory(Ours, {u"k1"});
    settledMemory.settled = settled;
    const Row rows[] = {
        {"NothingKnown", {}, Sunday, true, {}, {}, 0},
        {"AfterAGoodAnswer", Memory(Ours, {u"k1"}), Sunday, true, Ours, {}, 0},
        {"WhileAskedToWait", Memory(Ours, {u"k1"}, Sunday + 60 * Second), Sunday, false, {},
         {Messages({u"k1"}), WaitUntil(Sunday + 60 * Second), Sunday}, Sunday + 60 * Second},
        {"TheLastMillisecondOfAWait", Memory({}, {}, Sunday + 1), Sunday, false, {},
         {{}, WaitUntil(Sunday + 1), Sunday}, Sunday + 1},
        {"WhenTheWaitIsOver", Memory(Ours, {u"k1"}, Sunday), Sunday, true, Ours, {}, Sunday},
        {"AWaitOfADayFromAClockSetRight", Memory({}, {}, Sunday + Day + 60 * Second), Sunday, false, {},
         {{}, WaitUntil(Sunday + Day + 60 * Second), Sunday}, Sunday + Day + 60 * Second},
        {"AWaitLongerThanAnyServerAsksForIsOver", Memory(Ours, {}, Sunday + 2 * Day), Sunday, true, Ours, {}, 0},
        {"SettledInThisPass", settledMemory, Sunday, false, {}, settled, 0},
    };
    for (const Row& row : rows) {
        FeedMemory memory = row.memory;
        const FeedAsk ask = FeedLedger::Ask(memory, row.now);
        EXPECT_EQ(ask.due, row.due) << row.name;
        EXPECT_EQ(ask.validators, row.validators) << row.name;
        EXPECT_EQ(ask.held, row.held) << row.name;
        EXPECT_EQ(memory.notBefore, row.notBefore) << row.name;
        // What a URL held back gives is what it comes to in this pass.
        if (!row.due) {
            EXPECT_EQ(memory.settled, row.held) << row.name;
        }
    }
}

// Passes as the worker runs them over a list, against canned answers.
class FeedLedgerPassTest : public testing::Test {
protected:
    struct Canned {
        FeedAnswer answer;
        std::optional<FeedReading> reading;
        Strings texts;
    };

    // The pass's messages, in list order; requests gets each requested URL with what it sent.
    Strings Pass(const std::vector<std::u16string>& list) {
        ledger.BeginPass(list);
        Strings pass;
        for (const std::u16string& url : list) {
            FeedAsk ask = ledger.Ask(url, now);
            FeedSettlement settlement = std::move(ask.held);
            if (ask.due) {
                requests.push_back({url, ask.validators});
                const Canned& canned = answers[url];
                settlement = ledger.Settle(url, {now, canned.answer, {}, canned.reading, Messages(canned.texts)}, now);
            }
            outcomes[url] = settlement.outcome;
            for (const std::u16string& text : Texts(settlement.messages)) pass.push_back(text);
        }
        return pass;
    }

    static Canned Body(Strings texts, FeedValidators validators = {"\"1\"", ""}) {
        const size_t count = texts.size();
        return {Answer(200, std::move(validators)), Reading(FeedFormat::Rss, count), std::move(texts)};
    }
    static Canned NotModified() { return {Answer(304), {}, {}}; }
    static Canned Wait(int64_t seconds) { return {Answer(429, {}, std::to_string(seconds)), {}, {}}; }
    static Canned Failure() { return {Told(FeedOutcome::Of(Kind::CannotConnect)), {}, {}}; }

    // Reading the list also empties it, so each call tells only the requests since the last one.
    // The validators go with it; tests that check them read requests directly.
    std::vector<std::u16string> Requested() {
        std::vector<std::u16string> urls;
        for (const auto& request : requests) urls.push_back(request.first);
        requests.clear();
        return urls;
    }

    FeedLedger ledger;
    int64_t now = Sunday;
    std::map<std::u16string, Canned> answers;
    std::map<std::u16string, FeedOutcome> outcomes;
    std::vector<std::pair<std::u16string, FeedValidators>> requests;
};

TEST_F(FeedLedgerPassTest, AnUnchangedFeedKeepsItsMessagesInTheirPlaceAndAChangedOneReplacesThem) {
    answers[u"a"] = Body({u"a1", u"a2"}, {"\"a\"", "Sun, 06 Nov 1994 08:49:37 GMT"});
    answers[u"b"] = Body({u"b1"}, {"", "Sun, 06 Nov 1994 08:00:00 GMT"});
    answers[u"c"] = Body({u"c1", u"c2"}, {"\"c\"", ""});
    EXPECT_EQ(Pass({u"a", u"b", u"c"}), (Strings{u"a1", u"a2", u"b1", u"c1", u"c2"}));
    EXPECT_EQ(requests[0].second, FeedValidators{});  // nothing known yet
    requests.clear();

    answers[u"a"] = NotModified();
    answers[u"b"] = Body({u"b2", u"b3"}, {"", "Sun, 06 Nov 1994 09:00:00 GMT"});
    answers[u"c"] = NotModified();
    EXPECT_EQ(Pass({u"a", u"b", u"c"}), (Strings{u"a1", u"a2", u"b2", u"b3", u"c1", u"c2"}));
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].second, (FeedValidators{"\"a\"", "Sun, 06 Nov 1994 08:49:37 GMT"}));
    EXPECT_EQ(requests[1].second, (FeedValidators{"", "Sun, 06 Nov 1994 08:00:00 GMT"}));
    EXPECT_EQ(outcomes[u"a"], FeedOutcome::Of(Kind::NotChanged));
    EXPECT_EQ(outcomes[u"b"], Read(u"RSS"));
    requests.clear();

    // The validators sent next are those of the latest good answer.
    answers[u"b"] = NotModified();
    EXPECT_EQ(Pass({u"a", u"b", u"c"}), (Strings{u"a1", u"a2", u"b2", u"b3", u"c1", u"c2"}));
    EXPECT_EQ(requests[1].second, (FeedValidators{"", "Sun, 06 Nov 1994 09:00:00 GMT"}));
}

TEST_F(FeedLedgerPassTest, AServerThatAsksToWaitIsNotAskedBeforeThenAndItsMessagesStay) {
    answers[u"a"] = Body({u"a1"});
    answers[u"b"] = Body({u"b1"});
    Pass({u"a", u"b"});
    Requested();
    answers[u"a"] = Wait(600);
    EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a1", u"b1"}));
    EXPECT_EQ(outcomes[u"a"], WaitUntil(Sunday + 600 * Second));
    Requested();
    for (const int64_t later : {int64_t(1), 300 * Second, 600 * Second - 1}) {
        now = Sunday + later;
        EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a1", u"b1"}));
        EXPECT_EQ(Requested(), Strings{u"b"});
        EXPECT_EQ(outcomes[u"a"], WaitUntil(Sunday + 600 * Second));
    }
    // A restart with another list still obeys it.
    EXPECT_EQ(Pass({u"b", u"a"}), (Strings{u"b1", u"a1"}));
    EXPECT_EQ(Requested(), Strings{u"b"});
    now = Sunday + 600 * Second;
    answers[u"a"] = Body({u"a2"});
    EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a2", u"b1"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
}

TEST_F(FeedLedgerPassTest, ADuplicateUrlIsRequestedOncePerPassAndGivesTheSameAtEachPlace) {
    answers[u"a"] = Body({u"a1"});
    answers[u"b"] = Body({u"b1", u"b2"});
    EXPECT_EQ(Pass({u"a", u"b", u"a", u"b"}), (Strings{u"a1", u"b1", u"b2", u"a1", u"b1", u"b2"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
    // What the first place came to, the second shows too.
    answers[u"a"] = Failure();
    EXPECT_EQ(Pass({u"a", u"b", u"a"}), (Strings{u"b1", u"b2"}));
    EXPECT_EQ(outcomes[u"a"], FeedOutcome::Of(Kind::CannotConnect));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
    answers[u"a"] = Wait(60);
    EXPECT_EQ(Pass({u"a", u"b", u"a"}), (Strings{u"a1", u"b1", u"b2", u"a1"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
}

TEST_F(FeedLedgerPassTest, AUrlThatLeavesTheListIsForgotten) {
    answers[u"a"] = Body({u"a1"});
    Pass({u"a"});
    answers[u"a"] = Wait(600);
    Pass({u"a"});
    Pass({u"b"});
    requests.clear();
    answers[u"a"] = NotModified();
    EXPECT_EQ(Pass({u"a"}), Strings{});  // asked afresh, with nothing to confirm
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].second, FeedValidators{});
}
