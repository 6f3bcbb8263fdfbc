#pragma once
#include "feeds/rules/FeedValidators.h"
#include <string>
#include <string_view>

// What every feed request carries beyond the URL. Pure logic: the transfer
// hands these to the platform as they are.

// The agent named on every request: "Tavrino/" and the product's version.
std::u16string_view FeedUserAgent();

// The request's header lines, each ending in CR LF: compressed transfer is
// welcome (gzip, and deflate unless told not to), and a feed with validators
// is asked for only if it changed. A validator that could not be sent back as
// one header line (a control character, or longer than any real one) is left
// out.
std::string FeedRequestHeaders(const FeedValidators& validators, bool welcomeDeflate = true);

// True when a header value can be sent back as it came: printable ASCII,
// spaces and tabs, at most MaxValidatorLength bytes.
bool SendableHeaderValue(std::string_view value);
inline constexpr size_t MaxValidatorLength = 1024;
