#pragma once
#include "feeds/outcome/FeedOutcome.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/store/FeedMessage.h"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// What a reader keeps of one feed from one start to the next: the
// validators and messages of its last good answer, the wait its server asked
// for and its last result. Times are milliseconds since 1970 UTC; 0 for none.
struct RememberedFeed {
    std::u16string url;
    FeedValidators validators;
    std::vector<FeedMessage> kept;
    // When the kept messages were last good: read, or confirmed unchanged.
    int64_t keptAt = 0;
    int64_t notBefore = 0;
    // The last result and when it was tried.
    FeedOutcome outcome;
    int64_t tried = 0;
    // When this was last learnt: of two memories of one URL the later holds.
    int64_t learnt = 0;
    friend bool operator==(const RememberedFeed&, const RememberedFeed&) = default;
};

// Whether a URL may be remembered beyond the reader's life: never an address
// with credentials, whose entry would hold the secret.
bool MayRemember(std::u16string_view url);
