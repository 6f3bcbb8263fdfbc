#pragma once
#include "feeds/formats/FeedReading.h"
#include "feeds/outcome/FeedOutcome.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/rules/RememberedFeed.h"
#include "feeds/store/FeedMessage.h"
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What one feed gives a pass: its messages, what happened to it, and when it
// was tried (milliseconds since 1970 UTC).
struct FeedSettlement {
    std::vector<FeedMessage> messages;
    FeedOutcome outcome;
    int64_t tried = 0;
    friend bool operator==(const FeedSettlement&, const FeedSettlement&) = default;
};

// What to do about a URL now: ask for it with the validators, or take what
// it gives this pass without a request.
struct FeedAsk {
    bool due = false;
    FeedValidators validators;  // when due
    FeedSettlement held;        // when not
};

// What a pass fetched and read of one URL, for the ledger to settle.
struct FeedFetched {
    // When the request was made.
    int64_t asked = 0;
    // The URL's answer; its body has gone to the reading.
    FeedAnswer answer;
    // For a page that named a feed: that feed's answer, fetched in its place.
    std::optional<FeedAnswer> discovered;
    // What the body read said, when there was a body (for a page that named
    // a feed, what the feed's body said).
    std::optional<FeedReading> reading;
    // The messages the reading gave.
    std::vector<FeedMessage> messages;
    // Items with a title alone count as messages (the ticker shows headlines).
    bool titleOnlyShown = false;
};

// What is remembered of one URL from one pass to the next.
struct FeedMemory {
    // Of the last good answer (2xx, or a scheme without status), as they may go back.
    FeedValidators validators;
    std::vector<FeedMessage> kept;
    // The time before which the server asked not to be asked again; 0 for none.
    int64_t notBefore = 0;
    // What the URL came to in the current pass, once it was settled.
    std::optional<FeedSettlement> settled;
    // For the next start: when the kept messages were last good (read or
    // confirmed), the last result and when it was tried, and when any of it
    // was last learnt; 0 for never.
    int64_t keptAt = 0;
    FeedOutcome lastOutcome;
    int64_t lastTried = 0;
    int64_t learnt = 0;
    friend bool operator==(const FeedMemory&, const FeedMemory&) = default;
};

// A reader's memory of its feeds, in memory only, kept by URL: and the two
// questions each URL of a pass puts to it. What to ask for now: nothing when
// the server asked to wait (its last good messages stay) or the URL was
// settled in this pass already (a URL listed twice gives the same at each
// place). What an answer and its reading mean: the messages the URL gives
// and its outcome, and what is remembered for the next pass. Times are
// milliseconds since 1970 UTC on the caller's clock. Safe to call from more
// than one thread.
class FeedLedger {
public:
    // The two questions on one URL's memory.
    static FeedAsk Ask(FeedMemory& memory, int64_t now);
    static FeedSettlement Settle(FeedMemory& memory, FeedFetched fetched, int64_t now);

    // Starts a pass over the list; what is remembered of URLs no longer listed is forgotten.
    void BeginPass(const std::vector<std::u16string>& urls);
    FeedAsk Ask(const std::u16string& url, int64_t now);
    FeedSettlement Settle(const std::u16string& url, FeedFetched fetched, int64_t now);

    // What an earlier start remembered: each feed taken where it was learnt
    // later than what the ledger holds of its URL.
    void Remember(std::vector<RememberedFeed> remembered);
    // What the ledger holds of a URL for a start to show: nothing unless it
    // holds messages.
    std::optional<RememberedFeed> Recall(const std::u16string& url);
    // What was learnt since it was last kept (never of an address with
    // credentials); Kept marks what a cache took, unless learnt anew since.
    std::vector<RememberedFeed> Unkept();
    void Kept(const std::vector<RememberedFeed>& kept);

private:
    static RememberedFeed AsRemembered(const std::u16string& url, const FeedMemory& memory);

    std::mutex lock_;
    std::map<std::u16string, FeedMemory> memories_;
    std::set<std::u16string> unkept_;
};
