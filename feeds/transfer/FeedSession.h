#pragma once
#include "platform/InternetHandle.h"
#include <mutex>

// The one WinINet session of a reader: its agent, content decoding and time
// limits are set once, and every transfer goes through it (the platform keeps
// its connections per session, so the feeds of one host share a connection).
// A transfer that was given up holds the session until its call returns.
class FeedSession {
public:
    FeedSession() = default;
    FeedSession(const FeedSession&) = delete;
    FeedSession& operator=(const FeedSession&) = delete;

    // The session's root handle, opened on first use; null (the platform's
    // last error set) when it cannot be opened, and tried again on the next use.
    HINTERNET Root();

private:
    std::mutex lock_;
    InternetHandle root_;
};
