/*
 * Stores the new handle before closing the old one; null and INVALID_HANDLE_VALUE are never passed
 * to CloseHandle.
 */
#include "platform/UniqueHandle.h"

void UniqueHandle::Reset(HANDLE handle) {
    HANDLE old = std::exchange(handle_, handle);
    if (old != nullptr && old != INVALID_HANDLE_VALUE) CloseHandle(old);
}
