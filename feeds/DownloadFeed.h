#pragma once
#include "feeds/FeedBody.h"
#include <cstddef>
#include <optional>
#include <string>

class TransferControl;

// More than any real feed: a body that grows past it is dropped like a failed
// read, so an endless response cannot exhaust the host's memory.
inline constexpr size_t MaxFeedBodyLength = size_t(16) << 20;

// Fetches the whole body of one URL over WinINet; nothing when the transfer
// failed, the body was empty or too long, or a stop was requested. The URL
// handle is kept in the control's CurrentTransfer while it is open, so that a
// stop can close it and make a pending read fail.
std::optional<FeedBody> DownloadFeed(TransferControl& control, const std::u16string& url,
                                     size_t maxBodyLength = MaxFeedBodyLength);
