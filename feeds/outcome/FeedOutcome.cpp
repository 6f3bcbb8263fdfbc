/*
 * Turns a feed's outcome into the short text a user reads. OutcomeText takes the wording from
 * KindText, which works in the number, position, message count or time that the kind carries, and
 * then appends the encoding where the wording has not used it. Times are written by UtcTimeText,
 * except that a caller's own writer may take its place for a remembered feed.
 */
#include "feeds/outcome/FeedOutcome.h"
#include "feeds/outcome/CivilCalendar.h"
#include <cstdio>

namespace {

// Each byte becomes one UTF-16 unit, which holds for ASCII only; the digits and the UTC text
// passed here are ASCII.
std::u16string Widen(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::u16string Number(uint64_t value) { return Widen(std::to_string(value)); }

}  // namespace

std::u16string UtcTimeText(int64_t utcMilliseconds) {
    int64_t seconds = utcMilliseconds / 1000;
    // Division truncates toward zero, so times before 1970 need rounding down here and again for
    // the days: -1 ms becomes second -1, then day -1 with 86399 seconds left, which reads
    // 1969-12-31 23:59:59.
    if (utcMilliseconds % 1000 < 0) --seconds;
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02u:%02u:%02u UTC", static_cast<long long>(year), month, day,
                  static_cast<unsigned>(rest / 3600), static_cast<unsigned>(rest / 60 % 60),
                  static_cast<unsigned>(rest % 60));
    return Widen(text);
}

namespace {

std::u16string KindText(const FeedOutcome& outcome, uint32_t messageCount, TimeTextOf timeText) {
    using Kind = FeedOutcomeKind;
    switch (outcome.kind) {
    case Kind::NotYetRead:
        return u"not read yet";
    case Kind::Read: {
        std::u16string text = u"read: " + Number(messageCount) + (messageCount == 1 ? u" message" : u" messages");
        // Format and encoding share one pair of brackets, and either may be missing: "RSS 2.0"
        // with "windows-1252" gives "read: 1 message (RSS 2.0, windows-1252)".
        std::u16string details = outcome.format;
        if (!outcome.encoding.empty()) details += (details.empty() ? u"" : u", ") + outcome.encoding;
        if (!details.empty()) text += u" (" + details + u")";
        return text;
    }
    case Kind::NotChanged:
        return u"not changed since the last pass";
    case Kind::AskedToWait:
        return u"asked to wait until " + UtcTimeText(outcome.untilUtcMilliseconds);
    case Kind::AddressNotValid:
        return u"address not valid";
    case Kind::HostNotFound:
        return u"host not found";
    case Kind::CannotConnect:
        return u"cannot connect";
    case Kind::TimedOut:
        return u"timed out";
    case Kind::ConnectionLost:
        return u"connection lost";
    case Kind::CertificateNotTrusted:
        return u"certificate not trusted";
    case Kind::CertificateRevocationUnknown:
        return u"certificate not trusted: its revocation cannot be checked";
    case Kind::CertificateWrongHost:
        return u"certificate for another host name";
    case Kind::CertificateExpired:
        return u"certificate expired or not yet valid";
    case Kind::CertificateRevoked:
        return u"certificate revoked";
    case Kind::CertificateNotValid:
        return u"certificate not valid";
    case Kind::SecureConnectionFailed:
        return u"secure connection failed";
    case Kind::HttpStatus:
        return u"HTTP status " + Number(outcome.number);
    case Kind::TooManyRedirects:
        return u"redirected too often";
    case Kind::RefusedRedirect:
        return u"redirected to a refused address";
    case Kind::TooLarge:
        return u"too large";
    case Kind::EmptyAnswer:
        return u"empty answer";
    case Kind::NotAFeed:
        return u"not a feed";
    case Kind::NoFeedLinkFound:
        return u"not a feed: no feed link found";
    case Kind::NotWellFormed:
        if (outcome.line == 0) return u"not well-formed";
        return u"not well-formed at line " + Number(outcome.line) + u", column " + Number(outcome.column);
    case Kind::NoUsableItems:
        return u"no usable items";
    case Kind::FileNotReadable:
        return u"file cannot be read";
    case Kind::TransferFailed:
        return u"transfer failed (error " + Number(outcome.number) + u")";
    case Kind::NotDecodable:
        return u"the compressed answer could not be decoded";
    case Kind::Remembered:
        // A null timeText falls back to UTC, as the default argument does.
        return u"remembered from " + (timeText ? timeText : UtcTimeText)(outcome.untilUtcMilliseconds);
    }
    // Reached only by a value outside the enumerators, since each of them has a case that returns.
    // Without a default label, a compiler can warn when a new kind lacks its text.
    return u"transfer failed";
}

}  // namespace

std::u16string OutcomeText(const FeedOutcome& outcome, uint32_t messageCount, TimeTextOf timeText) {
    std::u16string text = KindText(outcome, messageCount, timeText);
    // A read feed is left out because KindText has already put its encoding beside the format.
    if (outcome.kind != FeedOutcomeKind::Read && !outcome.encoding.empty()) text += u" (" + outcome.encoding + u")";
    return text;
}
