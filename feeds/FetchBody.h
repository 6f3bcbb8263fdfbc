#pragma once
#include "feeds/DownloadLimits.h"
#include "feeds/FeedBody.h"
#include "feeds/FeedOutcome.h"
#include <optional>
#include <string>

class TransferControl;

// The transfer of one URL over WinINet, on the calling thread: the whole body,
// or nothing when the URL cannot be opened, a read fails, the body is empty or
// too long, a redirect goes too far, or the control's stop was requested.
// Redirects are followed here, not by WinINet: only to http and https, at most
// limits.maxRedirects of them. No cookie is sent or stored, nothing is read
// from or written to the cache. The URL handle is kept in the control's
// CurrentTransfer while it is open, so that whoever gives the transfer up can
// close it. A transfer that was given up says nothing more on the debug output.
// The outcome tells why nothing came, and an error status also when its body
// came; it is left alone for a plain body.
std::optional<FeedBody> FetchBody(TransferControl& control, const std::u16string& url, const DownloadLimits& limits,
                                  FeedOutcome& outcome);
