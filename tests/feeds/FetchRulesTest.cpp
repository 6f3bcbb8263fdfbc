// The pure rules of feed requests: what a request carries, what an answer
// means, and what the schedule requests and keeps from one pass to the next.
#include "feeds/rules/FeedRequest.h"
#include "feeds/rules/FetchSchedule.h"
#include "feeds/rules/FetchVerdict.h"
#include "feeds/rules/HttpDate.h"
#include "ProductVersion.h"
#include <gtest/gtest.h>
#include <string>

namespace {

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
    EXPECT_EQ(FeedUserAgent(), u"Tavrino/" TAVRINO_VERSION_TEXT);
    EXPECT_EQ(std::string(TAVRINO_VERSION_TEXT).find_first_not_of("0123456789."), std::string::npos);
}

TEST(FeedRequest, AsksForCompressionAndSendsBackOnlyValidatorsThatFitOneHeaderLine) {
    struct Case {
        FeedValidators validators;
        std::string headers;
    };
    const std::string gzip = "Accept-Encoding: gzip, deflate\r\n";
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
    EXPECT_EQ(FeedRequestHeaders({"\"v\"", ""}, false), "Accept-Encoding: gzip\r\nIf-None-Match: \"v\"\r\n");
}

TEST(HttpDate, ReadsAllThreeFormsAndRefusesTheRest) {
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994", "  Sun, 06 Nov 1994 08:49:37 GMT  "})
        EXPECT_EQ(ParseHttpDate(text), Sunday) << text;
    EXPECT_EQ(ParseHttpDate("Thu, 01 Jan 1970 00:00:00 GMT"), 0);
    EXPECT_EQ(ParseHttpDate("Tue, 29 Feb 2028 23:59:59 GMT"), int64_t(1835481599) * Second);
    EXPECT_EQ(ParseHttpDate("Friday, 31-Dec-49 00:00:00 GMT"), int64_t(2524521600) * Second);
    for (const char* text : {"", "Sun", "Sun, 06 Nov 1994 08:49:37", "Sun, 06 Nov 1994 08:49:37 PST",
                             "Sun, 31 Nov 1994 08:49:37 GMT", "Sun, 29 Feb 2100 08:49:37 GMT",
                             "Sun, 06 Now 1994 08:49:37 GMT", "Sun, 06 Nov 1994 24:00:00 GMT",
                             "Sun, 06 Nov 1994 08:49:37 GMT extra", "Sun, 006 Nov 1994 08:49:37 GMT",
                             "Sun, 06 Nov 19945 08:49:37 GMT", "120"})
        EXPECT_FALSE(ParseHttpDate(text)) << text;
}

TEST(FetchVerdict, RetryAfterInSecondsOrAsADateIsBoundedByNowAndADay) {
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

TEST(FetchVerdict, ClassifiesAnswers) {
    using Kind = FetchVerdict::Kind;
    struct Case {
        unsigned status;
        bool hasBody;
        const char* retryAfter;
        FetchVerdict verdict;
    };
    const Case cases[] = {
        {200, true, "", {Kind::Body, true, 0}},
        {0, true, "", {Kind::Body, true, 0}},  // a scheme without status
        {404, true, "", {Kind::Body, false, 0}},
        {200, false, "", {Kind::Failed, false, 0}},
        {0, false, "", {Kind::Failed, false, 0}},
        {304, false, "", {Kind::NotModified, false, 0}},
        {429, false, "60", {Kind::AskedToWait, false, Sunday + 60 * Second}},
        {503, false, "Sun, 06 Nov 1994 09:49:37 GMT", {Kind::AskedToWait, false, Sunday + 3600 * Second}},
        {503, true, "", {Kind::Body, false, 0}},  // no time given: an error page like any other
        {429, false, "whenever", {Kind::Failed, false, 0}},
        {500, false, "60", {Kind::Failed, false, 0}},  // only 429 and 503 ask us to wait
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyAnswer(c.status, c.hasBody, c.retryAfter, Sunday), c.verdict) << c.status << c.retryAfter;
}

// One pass as the worker runs it over a list, against canned answers.
class FetchScheduleTest : public testing::Test {
protected:
    struct Canned {
        FetchVerdict verdict;
        FeedValidators validators;
        Strings texts;
    };

    // The pass's messages, in list order; requests gets each requested URL with what it sent.
    Strings Pass(const std::vector<std::u16string>& list) {
        schedule.BeginPass(list);
        Strings pass;
        for (const std::u16string& url : list) {
            std::vector<FeedMessage> messages;
            if (const std::optional<FeedValidators> validators = schedule.Due(url, now)) {
                requests.push_back({url, *validators});
                const Canned& answer = answers[url];
                for (const std::u16string& text : answer.texts) messages.push_back(Message(text));
                results[url] = schedule.Answered(url, answer.verdict, answer.validators, messages);
            } else {
                results[url] = schedule.Skipped(url, messages);
            }
            for (const std::u16string& text : Texts(messages)) pass.push_back(text);
        }
        return pass;
    }

    static Canned Body(Strings texts, FeedValidators validators = {"\"1\"", ""}, bool good = true) {
        return {{FetchVerdict::Kind::Body, good, 0}, std::move(validators), std::move(texts)};
    }
    static Canned NotModified() { return {{FetchVerdict::Kind::NotModified, false, 0}, {}, {}}; }
    Canned Wait(int64_t seconds) { return {{FetchVerdict::Kind::AskedToWait, false, now + seconds * Second}, {}, {}}; }
    static Canned Failure() { return {}; }

    std::vector<std::u16string> Requested() {
        std::vector<std::u16string> urls;
        for (const auto& request : requests) urls.push_back(request.first);
        requests.clear();
        return urls;
    }

    FetchSchedule schedule;
    int64_t now = Sunday;
    std::map<std::u16string, Canned> answers;
    std::map<std::u16string, FeedFetchResult> results;
    std::vector<std::pair<std::u16string, FeedValidators>> requests;
};

using Result = FeedFetchResult;
using ResultKind = FeedFetchResult::Kind;

TEST_F(FetchScheduleTest, AnUnchangedFeedKeepsItsMessagesInTheirPlaceAndAChangedOneReplacesThem) {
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
    EXPECT_EQ(results[u"a"].kind, ResultKind::NotModified);
    EXPECT_EQ(results[u"b"].kind, ResultKind::Fresh);
    requests.clear();

    // The validators sent next are those of the latest good answer.
    answers[u"b"] = NotModified();
    EXPECT_EQ(Pass({u"a", u"b", u"c"}), (Strings{u"a1", u"a2", u"b2", u"b3", u"c1", u"c2"}));
    EXPECT_EQ(requests[1].second, (FeedValidators{"", "Sun, 06 Nov 1994 09:00:00 GMT"}));
}

TEST_F(FetchScheduleTest, AFailureOrAnErrorPageShowsNothingButKeepsWhatA304CanStillConfirm) {
    answers[u"a"] = Body({u"a1"});
    Pass({u"a"});
    answers[u"a"] = Failure();
    EXPECT_EQ(Pass({u"a"}), Strings{});
    EXPECT_EQ(results[u"a"].kind, ResultKind::Failed);
    answers[u"a"] = Body({u"error page"}, {"\"404\"", ""}, false);
    EXPECT_EQ(Pass({u"a"}), Strings{u"error page"});
    requests.clear();
    answers[u"a"] = NotModified();
    EXPECT_EQ(Pass({u"a"}), Strings{u"a1"});
    EXPECT_EQ(requests[0].second, (FeedValidators{"\"1\"", ""}));  // not the error page's
}

TEST_F(FetchScheduleTest, A304ThatAnswersNoValidatorsOfOursShowsNothing) {
    answers[u"a"] = NotModified();
    EXPECT_EQ(Pass({u"a"}), Strings{});
    EXPECT_EQ(results[u"a"].kind, ResultKind::Failed);
    answers[u"a"] = Body({u"a1"}, {});
    Pass({u"a"});
    answers[u"a"] = NotModified();
    EXPECT_EQ(Pass({u"a"}), Strings{});
}

TEST_F(FetchScheduleTest, UnsendableValidatorsAreNotKept) {
    answers[u"a"] = Body({u"a1"}, {"\"x\"\r\nInjected: 1", std::string(MaxValidatorLength + 1, 'm')});
    Pass({u"a"});
    Pass({u"a"});
    EXPECT_EQ(requests[1].second, FeedValidators{});
}

TEST_F(FetchScheduleTest, AServerThatAsksToWaitIsNotAskedBeforeThenAndItsMessagesStay) {
    answers[u"a"] = Body({u"a1"});
    answers[u"b"] = Body({u"b1"});
    Pass({u"a", u"b"});
    Requested();
    answers[u"a"] = Wait(600);
    EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a1", u"b1"}));
    EXPECT_EQ(results[u"a"], (Result{ResultKind::AskedToWait, Sunday + 600 * Second}));
    Requested();
    for (const int64_t later : {int64_t(1), 300 * Second, 600 * Second - 1}) {
        now = Sunday + later;
        EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a1", u"b1"}));
        EXPECT_EQ(Requested(), Strings{u"b"});
        EXPECT_EQ(results[u"a"], (Result{ResultKind::AskedToWait, Sunday + 600 * Second}));
    }
    // A restart with another list still obeys it.
    EXPECT_EQ(Pass({u"b", u"a"}), (Strings{u"b1", u"a1"}));
    EXPECT_EQ(Requested(), Strings{u"b"});
    now = Sunday + 600 * Second;
    answers[u"a"] = Body({u"a2"});
    EXPECT_EQ(Pass({u"a", u"b"}), (Strings{u"a2", u"b1"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
}

TEST_F(FetchScheduleTest, AWaitNeverOutlastsADayEvenWhenTheClockIsSetBack) {
    answers[u"a"] = Wait(86400);
    Pass({u"a"});
    now -= 60 * Second;  // a clock set right
    Pass({u"a"});
    EXPECT_EQ(Requested(), Strings{u"a"});
    now -= 7 * Day;
    answers[u"a"] = Body({u"a1"});
    EXPECT_EQ(Pass({u"a"}), Strings{u"a1"});
    EXPECT_EQ(Requested(), Strings{u"a"});
}

TEST_F(FetchScheduleTest, AWaitBeforeAnyGoodAnswerShowsNothingMeanwhile) {
    answers[u"a"] = Wait(60);
    EXPECT_EQ(Pass({u"a"}), Strings{});
    EXPECT_EQ(results[u"a"].kind, ResultKind::AskedToWait);
    EXPECT_EQ(Pass({u"a"}), Strings{});
    EXPECT_EQ(Requested(), Strings{u"a"});
    EXPECT_EQ(schedule.NotBefore(u"a"), Sunday + 60 * Second);
    EXPECT_EQ(schedule.LastResult(u"a"), (Result{ResultKind::AskedToWait, Sunday + 60 * Second}));
    EXPECT_EQ(schedule.LastResult(u"b"), std::nullopt);
}

TEST_F(FetchScheduleTest, ADuplicateUrlIsRequestedOncePerPassAndShowsItsMessagesAtEachPlace) {
    answers[u"a"] = Body({u"a1"});
    answers[u"b"] = Body({u"b1", u"b2"});
    EXPECT_EQ(Pass({u"a", u"b", u"a", u"b"}), (Strings{u"a1", u"b1", u"b2", u"a1", u"b1", u"b2"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
    // What the first place came to, the second shows too.
    answers[u"a"] = Failure();
    EXPECT_EQ(Pass({u"a", u"b", u"a"}), (Strings{u"b1", u"b2"}));
    EXPECT_EQ(results[u"a"].kind, ResultKind::Failed);
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
    answers[u"a"] = Wait(60);
    EXPECT_EQ(Pass({u"a", u"b", u"a"}), (Strings{u"a1", u"b1", u"b2", u"a1"}));
    EXPECT_EQ(Requested(), (Strings{u"a", u"b"}));
}

TEST_F(FetchScheduleTest, AUrlDroppedFromTheListIsForgotten) {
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
