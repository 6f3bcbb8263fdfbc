#pragma once
#include "feeds/DownloadLimits.h"
#include "feeds/FeedBody.h"
#include <optional>
#include <string>

class WorkerControl;

// Fetches the whole body of one URL (FetchBody) on a thread of its own and
// waits for it, for a stop of the worker, or for the deadline, whichever
// comes first. Nothing when the transfer failed, a stop was requested, or the
// deadline passed (then it is given up like a failed read). A transfer given
// up is let go with its handle closed and ends by itself; a new transfer of
// its URL first waits for it to end (within the same stop and deadline), so
// that a URL is never in two calls at once. The worker is never inside a
// network call, so its stop is prompt.
std::optional<FeedBody> DownloadFeed(WorkerControl& control, const std::u16string& url,
                                     const DownloadLimits& limits = DownloadLimits());
