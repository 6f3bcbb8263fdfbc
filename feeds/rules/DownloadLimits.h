#pragma once
#include <cstddef>
#include <cstdint>

// How long the download of one feed may take, all of it: opening, every
// redirect, every read. A download that passes it is given up like a failed
// read, and the pass goes on with the next feed.
inline constexpr uint32_t FeedDownloadDeadlineMilliseconds = 30000;
// More than any real feed: a body that grows past it is dropped like a failed
// read, so an endless response cannot exhaust the host's memory.
inline constexpr size_t MaxFeedBodyLength = size_t(16) << 20;
// Redirects followed for one feed; a longer chain is a failed open.
inline constexpr unsigned MaxFeedRedirects = 10;
// Where the platform honours them: waiting for a connection, and for any
// data at all from a server that has gone quiet.
inline constexpr uint32_t FeedConnectTimeoutMilliseconds = 10000;
inline constexpr uint32_t FeedReceiveTimeoutMilliseconds = 10000;

// The bounds of one download. Tests shorten them; the product uses the defaults.
struct DownloadLimits {
    uint32_t deadlineMilliseconds = FeedDownloadDeadlineMilliseconds;
    size_t maxBodyLength = MaxFeedBodyLength;
    unsigned maxRedirects = MaxFeedRedirects;
};

// What an earlier download of the same feed used of its bounds: a page's,
// when the feed link found in it is fetched in its place.
struct DownloadSpent {
    uint32_t milliseconds = 0;
    unsigned redirects = 0;
};

// The bounds left once the earlier download took its share.
inline DownloadLimits Remaining(DownloadLimits limits, const DownloadSpent& spent) {
    limits.deadlineMilliseconds =
        spent.milliseconds < limits.deadlineMilliseconds ? limits.deadlineMilliseconds - spent.milliseconds : 0;
    limits.maxRedirects = spent.redirects < limits.maxRedirects ? limits.maxRedirects - spent.redirects : 0;
    return limits;
}
