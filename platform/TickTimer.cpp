/*
 * Runs timer 0 of the attached window. Without a window both calls do nothing, since SetTimer
 * would otherwise make a timer bound to no window.
 */
#include "platform/TickTimer.h"

void TickTimer::Restart(UINT periodMilliseconds) {
    Kill();
    if (window_ != nullptr) SetTimer(window_, 0, periodMilliseconds, nullptr);
}

void TickTimer::Kill() {
    if (window_ != nullptr) KillTimer(window_, 0);
}
