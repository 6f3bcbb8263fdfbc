#pragma once
#include "feeds/DownloadLimits.h"
#include "feeds/FeedBody.h"
#include <optional>
#include <string>

class TransferControl;

// The transfer of one URL over WinINet, on the calling thread: the whole body,
// or nothing when the URL cannot be opened, a read fails, the body is empty or
// too long, a redirect goes too far, or the control's stop was requested.
// Redirects are followed here, not by WinINet: only to http and https (never
// from https to http), at most limits.maxRedirects of them. The body knows the
// address that answered it and how many redirects led there. No cookie is sent or stored, nothing is read
// from or written to the cache. The URL handle is kept in the control's
// CurrentTransfer while it is open, so that whoever gives the transfer up can
// close it. A transfer that was given up says nothing more on the debug output.
std::optional<FeedBody> FetchBody(TransferControl& control, const std::u16string& url, const DownloadLimits& limits);
