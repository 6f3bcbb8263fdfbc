#pragma once
#include <cstdint>
#include <string_view>

// Tells the debugger (never the user) in one line why a feed's download
// failed: "Tavrino: <what>: <call> failed (error <n>)" when a platform call
// failed, "Tavrino: <what>" when none did (a bound, a refused redirect, the
// deadline). Every failure of a download is told here, once; a download that
// was given up by a stop is no failure.
void LogFeedFailure(std::string_view what, const char* call = nullptr, uint32_t error = 0);
