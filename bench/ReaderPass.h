#pragma once
// Winsock must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "feeds/worker/FeedOperations.h"
#include <memory>

// One pass of a real feed reader over the server's feeds /0 to /(feeds - 1)
// (the round in the query, so that no answer is reused), its notice awaited
// on this thread through the window: how long it took, in milliseconds, and
// how many messages the store then held.
double ReaderPass(HWND window, UINT notice, const std::shared_ptr<FeedOperations>& operations,
                  const LoopbackHttpServer& server, int feeds, int round, size_t& messages);
