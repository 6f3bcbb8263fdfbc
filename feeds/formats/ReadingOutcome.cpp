/*
 * Translates a FeedReading into the FeedOutcome that is reported for the feed. Judged picks the
 * kind, and ReadingOutcome then adds the encoding to whatever came out, failures included.
 */
#include "feeds/formats/ReadingOutcome.h"

namespace {

FeedOutcome Judged(const FeedReading& reading) {
    using Kind = FeedOutcomeKind;
    // Comes before the format, which says nothing reliable about a text that didn't parse.
    // Positions of zero or below become 0.
    if (reading.malformed) {
        const auto positive = [](long value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; };
        return FeedOutcome::Malformed(positive(reading.errorAt.line), positive(reading.errorAt.column));
    }
    switch (reading.format) {
    case FeedFormat::NotAFeed:
        return FeedOutcome::Of(Kind::NotAFeed);
    case FeedFormat::HtmlPage:
        // A page that has a feed link is still not a feed itself.
        return FeedOutcome::Of(reading.feedLink.empty() ? Kind::NoFeedLinkFound : Kind::NotAFeed);
    default:
        break;
    }
    if (reading.messages == 0) return FeedOutcome::Of(Kind::NoUsableItems);
    FeedOutcome read = FeedOutcome::Of(Kind::Read);
    read.format = FeedFormatName(reading.format);
    if (!reading.discoveredFeed.empty()) read.format += u", from the page's feed link";
    return read;
}

}  // namespace

FeedOutcome ReadingOutcome(const FeedReading& reading) {
    FeedOutcome outcome = Judged(reading);
    outcome.encoding = reading.encoding;
    return outcome;
}
