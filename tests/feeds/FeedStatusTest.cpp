#include "feeds/store/FeedStatus.h"
#include "feeds/store/MessageStore.h"
#include "feeds/store/ShownAddress.h"
#include "feeds/outcome/TransferErrorOutcome.h"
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
                          Case{failed, 0, "transfer failed (error 12152)"}})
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

TEST(FeedOutcome, TransferErrorsMapToTheirClasses) {
    struct Case {
        uint32_t error;
        Kind kind;
    };
    for (const Case c : {Case{12005, Kind::AddressNotValid}, Case{12006, Kind::AddressNotValid},
                         Case{12007, Kind::HostNotFound}, Case{12029, Kind::CannotConnect}, Case{12002, Kind::TimedOut},
                         Case{12030, Kind::ConnectionLost}, Case{12031, Kind::ConnectionLost},
                         Case{12045, Kind::CertificateNotTrusted}, Case{12057, Kind::CertificateRevocationUnknown},
                         Case{12038, Kind::CertificateWrongHost}, Case{12037, Kind::CertificateExpired},
                         Case{12170, Kind::CertificateRevoked}, Case{12169, Kind::CertificateNotValid},
                         Case{12157, Kind::SecureConnectionFailed}, Case{8, Kind::TransferFailed}}) {
        const FeedOutcome outcome = TransferErrorOutcome(c.error);
        EXPECT_EQ(outcome.kind, c.kind) << c.error;
        EXPECT_TRUE(outcome.Failed());
    }
    EXPECT_EQ(TransferErrorOutcome(8).number, 8u);
}

TEST(FeedOutcome, TheTransferOutweighsTheParseUnlessMessagesCame) {
    using Maybe = std::optional<FeedOutcome>;
    const Maybe none, status = FeedOutcome::Status(404), notChanged = FeedOutcome::Of(Kind::NotChanged),
                      malformed = FeedOutcome::Malformed(1, 2), read = Read(u"RSS 2.0");
    struct Case {
        Maybe transferred, parsed;
        size_t count;
        FeedOutcome expected;
    };
    for (const Case& c : {Case{none, read, 2, *read}, Case{none, none, 2, FeedOutcome::Of(Kind::Read)},
                          Case{status, malformed, 0, *status}, Case{status, read, 2, *read},
                          Case{notChanged, none, 4, *notChanged}, Case{none, malformed, 0, *malformed},
                          Case{none, none, 0, FeedOutcome::Of(Kind::NoUsableItems)},
                          Case{none, read, 0, FeedOutcome::Of(Kind::NoUsableItems)}})
        EXPECT_EQ(JudgeFeed(c.transferred, c.parsed, c.count), c.expected)
            << Narrow(OutcomeText(JudgeFeed(c.transferred, c.parsed, c.count), 0));
}

TEST(ShownAddress, CredentialsNeverShow) {
    struct Case {
        const char16_t* url;
        const char16_t* shown;
    };
    for (const Case c : {Case{u"https://user:secret@host/feed", u"https://host/feed"},
                         Case{u"http://token@host:8080/a?b=c", u"http://host:8080/a?b=c"},
                         Case{u"http://a:b@c@host/", u"http://host/"}, Case{u"http://:secret@host", u"http://host"},
                         Case{u"http://us\\er:se\\cret@host/", u"http://host/"},
                         Case{u"user:secret@host/feed", u"host/feed"}, Case{u"http://[::1]:80/x", u"http://[::1]:80/x"},
                         Case{u"https://social.example/@news/feed.rss", u"https://social.example/@news/feed.rss"},
                         Case{u"http://host/?mail=a@b#c@d", u"http://host/?mail=a@b#c@d"}, Case{u"", u""}})
        EXPECT_EQ(ShownAddress(c.url), c.shown) << Narrow(c.url);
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
