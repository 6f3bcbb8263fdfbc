#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/rules/FetchVerdict.h"
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// What one feed of a pass came to.
struct FeedFetchResult {
    enum class Kind {
        Fresh,        // read from the answer's body
        NotModified,  // not changed since its last good answer, whose messages it shows
        AskedToWait,  // the server asked us to wait until waitUntil; its last messages stay
        Failed,       // nothing usable: the feed shows nothing in this pass
    };
    Kind kind = Kind::Failed;
    int64_t waitUntil = 0;  // milliseconds since 1970 UTC, for AskedToWait
    friend bool operator==(const FeedFetchResult&, const FeedFetchResult&) = default;
};

// What a reader remembers of its feeds from one pass to the next, in memory
// only: per URL the validators and messages of the last good answer and the
// time before which the server asked not to be asked again. It decides which
// URLs a pass requests, with which validators, and what each URL contributes
// to the pass. A URL listed twice is requested once per pass and contributes
// the same messages at each place. Times are milliseconds since 1970 UTC, on
// the caller's clock. Safe to call from more than one thread.
class FetchSchedule {
public:
    // Starts a pass over the list; whatever is kept of URLs no longer listed is forgotten.
    void BeginPass(const std::vector<std::u16string>& urls);

    // The validators to send when the URL is to be requested now; nothing
    // when it is not (the server asked to wait, or it was answered in this
    // pass already): then Skipped says what it contributes.
    std::optional<FeedValidators> Due(const std::u16string& url, int64_t now);

    // After a request that Due allowed: fresh holds the messages read from a
    // body (empty for any other answer) and becomes what the URL contributes.
    FeedFetchResult Answered(const std::u16string& url, const FetchVerdict& verdict, FeedValidators validators,
                             std::vector<FeedMessage>& fresh);

    // For a URL that Due held back: what it contributes to this pass.
    FeedFetchResult Skipped(const std::u16string& url, std::vector<FeedMessage>& messages);

    // The time before which the URL is not requested (0 when there is none).
    int64_t NotBefore(const std::u16string& url);
    // What the URL came to in the latest pass that handled it; nothing for a
    // URL that no pass has handled since it was listed.
    std::optional<FeedFetchResult> LastResult(const std::u16string& url);

private:
    struct Entry {
        FeedValidators validators;
        std::vector<FeedMessage> kept;  // of the last good answer
        bool good = false;              // a good answer came since the URL was listed
        int64_t notBefore = 0;
        uint64_t pass = 0;  // the last pass that handled the URL
        FeedFetchResult result;
        std::vector<FeedMessage> contribution;  // what it gave that pass
    };
    void Finish(Entry& entry, FeedFetchResult result, const std::vector<FeedMessage>& messages);

    std::mutex lock_;
    std::map<std::u16string, Entry> entries_;
    uint64_t pass_ = 0;
};
