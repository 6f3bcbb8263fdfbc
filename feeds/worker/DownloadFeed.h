#pragma once
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/rules/FeedValidators.h"
#include <memory>
#include <optional>
#include <string>

class FeedSession;
class WorkerControl;

// Fetches one URL (FetchBody, with the validators given) on a thread of its
// own (the lane's, when the control has one) and waits for it, for a stop of the worker, or for the deadline,
// whichever comes first. No body and no status when a stop was requested or
// the deadline passed (then it is given up like a failed read). A transfer given
// up is let go with its handle closed and ends by itself; a new transfer of
// its URL first waits for it to end (within the same stop and deadline), so
// that a URL is never in two calls at once. The worker is never inside a
// network call, so its stop is prompt. The transfer goes through the session
// given, or through one of its own.
FeedAnswer DownloadFeed(WorkerControl& control, const std::u16string& url, const FeedValidators& validators = {},
                        const DownloadLimits& limits = DownloadLimits(),
                        std::shared_ptr<FeedSession> session = nullptr);
