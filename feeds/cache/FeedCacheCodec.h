#pragma once
#include "feeds/rules/RememberedFeed.h"
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of the feed cache file: a mark that says whose file it is, its
// version, each remembered feed, and a checksum over all of it. A file that
// does not read says why, and gives nothing: a reader never takes part of a
// damaged file.
enum class FeedCacheFault : uint8_t {
    None,
    Foreign,    // not a feed cache of ours
    Newer,      // of a later version than this reader writes
    Oversized,  // larger than any file a writer makes
    Truncated,  // ends before its last entry does
    Corrupt,    // its parts or its checksum do not hold together
};

struct FeedCacheContents {
    FeedCacheFault fault = FeedCacheFault::None;
    std::vector<RememberedFeed> feeds;
};

inline constexpr uint32_t FeedCacheVersion = 1;
// No writer makes a larger file, and a reader refuses one unread.
inline constexpr size_t FeedCacheMostBytes = size_t(8) << 20;
inline constexpr size_t FeedCacheMostFeeds = 4096;
// The mark, header (mark and version and count) and checksum around the entries.
inline constexpr size_t FeedCacheFrameBytes = 8 + 4 + 4 + 8;

std::string EncodeFeedCache(const std::vector<RememberedFeed>& feeds);
FeedCacheContents DecodeFeedCache(std::string_view bytes);
// The checksum that ends the file, over every byte before it.
uint64_t FeedCacheChecksum(std::string_view bytes);
// What one feed adds to the file.
size_t EncodedFeedBytes(const RememberedFeed& feed);
// The fault as a user reads it ("damaged", "of a later version", ...).
const char* FeedCacheFaultText(FeedCacheFault fault);
