#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What happened to one feed in a pass, in a form that each step of the pass
// can report and that a user can read: the kind, with the few details some
// kinds carry. Built on the worker; shown by the control's status members,
// the host's status window, the preview tool and, when every feed failed, the
// strip.
enum class FeedOutcomeKind : uint8_t {
    NotYetRead,        // the list's first pass has not reached the feed
    Read,              // messages came (count in the status, format when known)
    NotChanged,        // the server says nothing changed since the last pass
    AskedToWait,       // the server asked to wait until a time
    AddressNotValid,
    HostNotFound,
    CannotConnect,
    TimedOut,
    ConnectionLost,    // the answer broke off
    CertificateNotTrusted,
    CertificateRevocationUnknown,
    CertificateWrongHost,
    CertificateExpired,
    CertificateRevoked,
    CertificateNotValid,
    SecureConnectionFailed,
    HttpStatus,        // an answer with an error status (number)
    TooManyRedirects,
    RefusedRedirect,   // a redirect to a scheme or address that is not followed
    TooLarge,
    EmptyAnswer,
    NotAFeed,
    NoFeedLinkFound,   // an HTML page that names no feed
    NotWellFormed,     // the parser's line and column, when it told them
    NoUsableItems,
    FileNotReadable,   // the preview tool's file sources
    TransferFailed,    // any other failure of the platform's transfer (its error number)
    NotDecodable,      // a compressed body that the platform could not decode
    Remembered,        // a start shows what an earlier one kept, from a time, until the feed is read
};

struct FeedOutcome {
    FeedOutcomeKind kind = FeedOutcomeKind::NotYetRead;
    // HTTP status, or the platform's error number of a failed transfer.
    uint32_t number = 0;
    // Where the parser stopped; 0 when it did not say.
    uint32_t line = 0;
    uint32_t column = 0;
    // The format found, for a feed that was read ("RSS 2.0"); may be empty.
    std::u16string format;
    // The time the kind names, in milliseconds since 1970-01-01 UTC: asked
    // to wait until; remembered from.
    int64_t untilUtcMilliseconds = 0;
    // Of an outcome its text gave: the encoding it was decoded from, when not UTF-8.
    std::u16string encoding;

    static FeedOutcome Of(FeedOutcomeKind kind) {
        FeedOutcome outcome;
        outcome.kind = kind;
        return outcome;
    }
    static FeedOutcome Status(uint32_t status) {
        FeedOutcome outcome = Of(FeedOutcomeKind::HttpStatus);
        outcome.number = status;
        return outcome;
    }
    static FeedOutcome RememberedFrom(int64_t utcMilliseconds) {
        FeedOutcome outcome = Of(FeedOutcomeKind::Remembered);
        outcome.untilUtcMilliseconds = utcMilliseconds;
        return outcome;
    }
    static FeedOutcome Malformed(uint32_t line, uint32_t column) {
        FeedOutcome outcome = Of(FeedOutcomeKind::NotWellFormed);
        outcome.line = line;
        outcome.column = column;
        return outcome;
    }

    bool Failed() const {
        return kind != FeedOutcomeKind::NotYetRead && kind != FeedOutcomeKind::Read &&
               kind != FeedOutcomeKind::NotChanged && kind != FeedOutcomeKind::Remembered;
    }
    friend bool operator==(const FeedOutcome& a, const FeedOutcome& b) {
        return a.kind == b.kind && a.number == b.number && a.line == b.line && a.column == b.column &&
               a.format == b.format && a.untilUtcMilliseconds == b.untilUtcMilliseconds && a.encoding == b.encoding;
    }
};

// "YYYY-MM-DD HH:MM:SS UTC" of a time in milliseconds since 1970 UTC.
std::u16string UtcTimeText(int64_t utcMilliseconds);
using TimeTextOf = std::u16string (*)(int64_t utcMilliseconds);

// The short fixed text of an outcome; a read feed tells its message count,
// and one decoded from another encoding than UTF-8 names it. A remembered
// feed's time is written by timeText (a control writes it as the user's
// locale does).
std::u16string OutcomeText(const FeedOutcome& outcome, uint32_t messageCount, TimeTextOf timeText = UtcTimeText);
