#pragma once
#include "feeds/FeedBody.h"
#include <cstddef>
#include <optional>
#include <string>

class FeedWorker;

// More than any real feed: a body that grows past it is dropped like a failed
// read, so an endless response cannot exhaust the host's memory.
inline constexpr size_t MaxFeedBodyLength = size_t(16) << 20;

// Fetches the whole body of one URL over WinINet on the worker thread; nothing
// when the transfer failed, the body was empty or too long, or a stop was
// requested. The URL handle is kept in the worker's CurrentTransfer while it
// is open, so that destruction can close it and make a pending read fail.
std::optional<FeedBody> DownloadFeed(FeedWorker& worker, const std::u16string& url,
                                     size_t maxBodyLength = MaxFeedBodyLength);
