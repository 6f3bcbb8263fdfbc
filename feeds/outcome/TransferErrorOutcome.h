#pragma once
#include "feeds/outcome/FeedOutcome.h"
#include <cstdint>

// The outcome of a transfer that the platform ended with an error number
// (WinINet's ERROR_INTERNET_* and the few system errors it passes on).
FeedOutcome TransferErrorOutcome(uint32_t error);
