#pragma once
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/rules/FeedValidators.h"
#include <string>

class TransferControl;

// The transfer of one URL over WinINet, on the calling thread: the answer's
// status and headers and its whole body, or no body when the URL cannot be
// opened, a read fails, the body is empty or too long (counted as decoded), a
// redirect goes too far, or the control's stop was requested. The body of a
// 304, or of a 429 or 503 that says when to ask again, is not read. Every
// request names our agent, welcomes gzip and deflate (which the platform
// decodes), and carries the validators given.
// Redirects are followed here, not by WinINet: only to http and https (never
// from https down to http), at most limits.maxRedirects of them; the body knows
// the address that answered it and how many redirects led there. No cookie is sent or stored, nothing is read
// from or written to the cache. The URL handle is kept in the control's
// CurrentTransfer while it is open, so that whoever gives the transfer up can
// close it. A transfer that was given up says nothing more on the debug output.
// An answer without a body tells why in its outcome, where the platform says.
FeedAnswer FetchBody(TransferControl& control, const std::u16string& url, const FeedValidators& validators,
                     const DownloadLimits& limits);
