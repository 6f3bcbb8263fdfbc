#pragma once
#include <string>

// The validators of a feed's last good answer, as the server sent them: the
// next request asks for the body only if it changed since.
struct FeedValidators {
    std::string etag;
    std::string lastModified;
    bool Empty() const { return etag.empty() && lastModified.empty(); }
    friend bool operator==(const FeedValidators&, const FeedValidators&) = default;
};
