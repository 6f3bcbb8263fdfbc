#pragma once
#include "feeds/rules/RememberedFeed.h"
#include <cstdint>
#include <vector>

// What the cache keeps, as pure rules. One entry per URL, exactly as
// listed, so that two lists that share a feed share its entry; of two
// entries for one URL the one learnt later holds, and a time after now (a
// clock set back since) counts as now. An entry not learnt anew for thirty
// days is forgotten. An address with credentials is never kept: its entry
// would hold the secret. The file stays within its bound by keeping the
// entries learnt most recently whole, and leaving out the rest.
inline constexpr int64_t FeedCacheLongestAgeMilliseconds = int64_t(30) * 24 * 3600 * 1000;

// The entries of a file that are still good to take, as now is; a time no
// clock gives (a damaged or hostile file) counts as none.
std::vector<RememberedFeed> StillRemembered(std::vector<RememberedFeed> feeds, int64_t now);
// The file's entries with what a reader learnt merged in, within the bounds.
std::vector<RememberedFeed> MergeRemembered(std::vector<RememberedFeed> held, std::vector<RememberedFeed> learnt,
                                            int64_t now);
