/*
 * Queues the message through PostMessageW and drops its result, so a full queue loses the notice
 * silently too.
 */
#include "platform/Notice.h"

void PostNotice(HWND window, UINT message) {
    PostMessageW(window, message, 0, 0);
}
