#include "feeds/store/FeedStatus.h"
#include "feeds/store/MessageStore.h"
#include "feeds/outcome/TransferErrorOutcome.h"
#include "feeds/store/AddressParts.h"
#include "feeds/store/MessageText.h"
#include <gtest/gtest.h>
#include <set>

namespace {

using Kind = FeedOutcomeKind;

std::string Narrow(std::u16string_view text) { return std::string(text.begin(), text.end()); }

FeedOutcome Read(std::u16string format) {
    FeedOutcome outcome = FeedOutcome::Of(Kind::Read);
    outcome.format = std::move(format);
    return outcome;
}

FeedOutcome Decoded(FeedOutcome outcome, std::u16string encoding) {
    outcome.encoding = std::move(encoding);
    return outcome;
}

}  // namespace

TEST(FeedOutcome, TextsTellTheDetailsEachKindCarries) {
    FeedOutcome wait = FeedOutcome::Of(Kind::AskedToWait);
    wait.untilUtcMilliseconds = 1798327805000;  // 2026-12-26 23:30:05 UTC
    FeedOutcome failed = FeedOutcome::Of(Kind::TransferFailed);
    failed.number = 12152;
    struct Case {
        FeedOutcome outcome;
        uint32_t count;
        const char* text;
    };
    for (const Case& c : {Case{Read(u"RSS 2.0"), 3, "read: 3 messages (RSS 2.0)"}, Case{Read(u""), 1, "read: 1 message"},
                          Case{FeedOutcome::Status(404), 0, "HTTP status 404"},
                          Case{FeedOutcome::Malformed(3, 17), 0, "not well-formed at line 3, column 17"},
                          Case{FeedOutcome::Malformed(0, 0), 0, "not well-formed"},
                          Case{wait, 0, "asked to wait until 2026-12-26 23:30:05 UTC"},
                          Case{failed, 0, "transfer failed (error 12152)"},
                          Case{Decoded(Read(u"RSS 2.0"), u"KOI8-R"), 2, "read: 2 messages (RSS 2.0, KOI8-R)"},
                          Case{Decoded(Read(u""), u"Shift_JIS"), 1, "read: 1 message (Shift_JIS)"},
                          Case{Decoded(FeedOutcome::Malformed(1, 9), u"EUC-KR"), 0,
                               "not well-formed at line 1, column 9 (EUC-KR)"},
                          Case{Decoded(FeedOutcome::Of(Kind::NoUsableItems), u"windows-1251"), 0,
                               "no usable items (windows-1251)"}})
        EXPECT_EQ(Narrow(OutcomeText(c.outcome, c.count)), c.text);
}

TEST(FeedOutcome, EveryKindHasATextOfItsOwn) {
    std::set<std::u16string> texts;
    for (int kind = 0; kind <= static_cast<int>(Kind::TransferFailed); ++kind) {
        const std::u16string text = OutcomeText(FeedOutcome::Of(static_cast<Kind>(kind)), 0);
        EXPECT_FALSE(text.empty());
        EXPECT_TRUE(texts.insert(text).second) << Narrow(text);
    }
}

TEST(FeedOutcome, UtcTimesAcrossCenturiesAndBeforeTheEpoch) {
    EXPECT_EQ(Narrow(UtcTimeText(0)), "1970-01-01 00:00:00 UTC");
    EXPECT_EQ(Narrow(UtcTimeText(951782400000)), "2000-02-29 00:00:00 UTC");
    EXPECT_EQ(Narrow(UtcTimeText(-1)), "1969-12-31 23:59:59 UTC");
    EXPECT_EQ(Narrow(UtcTimeText(4102444799000)), "2099-12-31 23:59:59 UTC");
}

// What a user reads for each error the platform's transfer can end with.
TEST(FeedOutcome, TransferErrorsReadAsWhatWentWrong) {
    struct Case {
        uint32_t error;
        const char* text;
    };
    for (const Case c : {Case{12005, "address not valid"}, Case{12006, "address not valid"},
                         Case{12007, "host not found"}, Case{12029, "cannot connect"}, Case{12002, "timed out"},
                         Case{12030, "connection lost"}, Case{12031, "connection lost"},
                         Case{12045, "certificate not trusted"},
                         Case{12057, "certificate not trusted: its revocation cannot be checked"},
                         Case{12038, "certificate for another host name"},
                         Case{12037, "certificate expired or not yet valid"}, Case{12170, "certificate revoked"},
                         Case{12169, "certificate not valid"}, Case{12157, "secure connection failed"},
                         Case{12175, "the compressed answer could not be decoded"},
                         Case{8, "transfer failed (error 8)"}}) {
        const FeedOutcome outcome = TransferErrorOutcome(c.error);
        EXPECT_EQ(Narrow(OutcomeText(outcome, 0)), c.text) << c.error;
        EXPECT_TRUE(outcome.Failed()) << c.error;
    }
}

// Each spelling of credentials: shown without them, and read for the request
// as exactly what was stripped (user name, password, host and port).
TEST(ShownAddress, CredentialsNeverShowAndAreReadAsTheRequestSendsThem) {
    struct Case {
        const char16_t *url, *shown, *user, *password, *host;
    };
    for (const Case c : {
             Case{u"https://user:secret@host/feed", u"https://host/feed", u"user", u"secret", u"host"},
             Case{u"http://token@host:8080/a?b=c", u"http://host:8080/a?b=c", u"token", u"", u"host:8080"},
             Case{u"http://a:b@c@host/", u"http://host/", u"a", u"b@c", u"host"},
             Case{u"http://:secret@host", u"http://host", u"", u"secret", u"host"},
             Case{u"http://us\\er:se\\cret@host/", u"http://host/", u"us\\er", u"se\\cret", u"host"},
             Case{u"http://u2:p?ss2@host/x", u"http://host/x", u"u2", u"p?ss2", u"host"},
             Case{u"http://u3:p#ss3@host/", u"http://host/", u"u3", u"p#ss3", u"host"},
             Case{u"http:/u10:pw10@host/x", u"http:/host/x", u"u10", u"pw10", u"host"},
             Case{u"HTTPS:\\\\u11:pw11@host/", u"HTTPS:\\\\host/", u"u11", u"pw11", u"host"},
             Case{u"http:u12:pw12@host/", u"http:host/", u"u12", u"pw12", u"host"},
             Case{u"user:secret@host/feed", u"host/feed", u"user", u"secret", u"host"},
             Case{u"http://[::1]:80/x", u"http://[::1]:80/x", u"", u"", u"[::1]:80"},
             Case{u"https://social.example/@news/feed.rss", u"https://social.example/@news/feed.rss", u"", u"",
                  u"social.example"},
             Case{u"http://host/?mail=a@b#c@d", u"http://host/?mail=a@b#c@d", u"", u"", u"host"},
             Case{u"", u"", u"", u"", u""}}) {
        const AddressParts parts = SplitAddress(c.url);
        EXPECT_EQ(ShownAddress(c.url), c.shown) << Narrow(c.url);
        EXPECT_EQ(parts.UserName(), c.user) << Narrow(c.url);
        EXPECT_EQ(parts.Password(), c.password) << Narrow(c.url);
        EXPECT_EQ(parts.HostAndPort(), c.host) << Narrow(c.url);
    }
}

TEST(ShownAddress, APageLendsItsCredentialsToItsOwnServerOnlyAndNeverDownToHttp) {
    const char16_t* page = u"https://u:p@Host:1/page";
    EXPECT_EQ(WithCredentialsOf(page, u"https://host:1/feed"), u"https://u:p@host:1/feed");
    EXPECT_EQ(WithCredentialsOf(page, u"https://host:2/feed"), u"https://host:2/feed");
    EXPECT_EQ(WithCredentialsOf(page, u"http://host:1/feed"), u"http://host:1/feed");
    EXPECT_EQ(WithCredentialsOf(page, u"https://other/feed"), u"https://other/feed");
    EXPECT_EQ(WithCredentialsOf(page, u"https://x:y@host:1/feed"), u"https://x:y@host:1/feed");
    EXPECT_TRUE(MayFollow(u"http://a/", u"https://b/"));
    EXPECT_TRUE(MayFollow(u"http://a/", u"HTTP://b/"));
    EXPECT_TRUE(MayFollow(u"https://a/", u"https://b/"));
    EXPECT_FALSE(MayFollow(u"HTTPS://a/", u"http://b/"));
    EXPECT_FALSE(MayFollow(u"http://a/", u"file:///c:/x"));
    EXPECT_FALSE(MayFollow(u"http://a/", u"ftp://b/"));
    EXPECT_FALSE(MayFollow(u"http://a/", u"b/feed"));
}

TEST(FeedStatus, FailedFeedsBecomePlaceholdersInListOrder) {
    std::vector<FeedStatus> statuses = NotYetRead({u"http://u:pw@one/", u"http://two/", u"http://three/"});
    EXPECT_EQ(statuses[0].address, u"http://one/");
    EXPECT_EQ(statuses[1].OutcomeText(), u"not read yet");
    statuses[0].outcome = FeedOutcome::Of(Kind::HostNotFound);
    statuses[1].outcome = FeedOutcome::Of(Kind::NotChanged);
    statuses[2].outcome = FeedOutcome::Status(403);
    const std::vector<FeedMessage> messages = FailureMessages(statuses);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], (FeedMessage{u"http://one/", u"Cannot read http://one/: host not found", true}));
    EXPECT_EQ(messages[1], (FeedMessage{u"http://three/", u"Cannot read http://three/: HTTP status 403", true}));
}

// A placeholder goes through the one cut of every message: an address as
// long as a list allows scrolls as long as any message, no longer.
TEST(FeedStatus, APlaceholderIsCutAsEveryMessage) {
    struct Case {
        const char* name;
        std::u16string address;
    };
    const std::u16string longest = u"http://host/" + std::u16string(500000, u'a');
    const std::u16string spaced = u"http://host/" + std::u16string(900, u'b') + u" " + std::u16string(500, u'c');
    const std::u16string whole = u"http://host/" + std::u16string(900, u'd');
    for (const Case& c : {Case{"half a million units", longest}, Case{"a space in the address", spaced},
                          Case{"one that fits", whole}}) {
        SCOPED_TRACE(c.name);
        std::vector<FeedStatus> statuses = NotYetRead({c.address});
        statuses[0].outcome = FeedOutcome::Of(Kind::HostNotFound);
        const std::vector<FeedMessage> messages = FailureMessages(statuses);
        ASSERT_EQ(messages.size(), 1u);
        const std::u16string full = u"Cannot read " + c.address + u": host not found";
        EXPECT_EQ(messages[0].Text, std::u16string_view(MessageText(full)));
        EXPECT_LE(messages[0].Text.View().size(), MaxMessageTextUnits + 1);
        // The link is the address itself: a click opens what could not be read.
        EXPECT_EQ(messages[0].Link, std::u16string_view(c.address));
    }
}

TEST(FeedStatus, StatusesComeWithTheirPassAndGoWithTheList) {
    MessageStore store;
    store.Empty(NotYetRead({u"http://a/"}));
    ASSERT_EQ(store.Statuses().size(), 1u);
    std::vector<FeedStatus> pass = store.Statuses();
    pass[0].outcome = Read(u"RSS 2.0");
    pass[0].messageCount = 1;
    pass[0].triedUtcMilliseconds = 5;
    store.ReplaceMessages({{u"l", u"t"}}, pass);
    EXPECT_EQ(store.Statuses()[0].OutcomeText(), u"read: 1 message (RSS 2.0)");
    EXPECT_EQ(store.Statuses()[0].triedUtcMilliseconds, 5);
    EXPECT_EQ(store.NextMessage().Text.View(), u"t");
    store.Empty(NotYetRead({u"http://b/", u"http://c/"}));
    EXPECT_EQ(store.Size(), 0u);
    ASSERT_EQ(store.Statuses().size(), 2u);
    EXPECT_EQ(store.Statuses()[1].address, u"http://c/");
    EXPECT_EQ(store.Statuses()[1].triedUtcMilliseconds, 0);
}
