#pragma once
#include <windows.h>
#include <functional>

// Runs the calling thread's messages until the condition holds or the time
// is up; the condition is looked at after every batch of messages and at
// least every 10 ms. Returns the condition.
bool PumpMessagesUntil(const std::function<bool()>& condition, DWORD timeoutMilliseconds);
