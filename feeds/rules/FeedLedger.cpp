#include "feeds/rules/FeedLedger.h"
#include "feeds/formats/ReadingOutcome.h"
#include "feeds/rules/FeedRequest.h"
#include "feeds/rules/RetryAfter.h"
#include <set>

namespace {

using Kind = FeedOutcomeKind;

FeedOutcome AskedToWait(int64_t until) {
    FeedOutcome outcome = FeedOutcome::Of(Kind::AskedToWait);
    outcome.untilUtcMilliseconds = until;
    return outcome;
}

// What the transfer told of an answer (an error status with a body, for
// one); nothing for a plain body.
std::optional<FeedOutcome> TransferOutcome(const FeedAnswer& answer) {
    std::optional<FeedOutcome> told = answer.outcome;
    if (answer.status >= 400 && (!told || told->kind == Kind::EmptyAnswer)) told = FeedOutcome::Status(answer.status);
    if (!told && !answer.body && answer.status == 0) told = FeedOutcome::Of(Kind::TransferFailed);
    return told;
}

// One feed's outcome from what its transfer and its reading told (either may
// have said nothing) and the number of messages it gave. What the transfer
// told (an error status, say) outweighs what the reading of that body found,
// unless the body gave messages all the same.
FeedOutcome Judge(const std::optional<FeedOutcome>& transferred, const std::optional<FeedOutcome>& read,
                  size_t messageCount) {
    if (messageCount > 0) {
        if (read && read->kind == Kind::Read) return *read;
        return FeedOutcome::Of(Kind::Read);
    }
    if (transferred && transferred->kind != Kind::Read) return *transferred;
    if (read && read->Failed()) return *read;
    return FeedOutcome::Of(Kind::NoUsableItems);
}

// Only validators that can go back as they came; a body without them is
// asked for whole next time.
FeedValidators Sendable(FeedValidators validators) {
    if (!SendableHeaderValue(validators.etag)) validators.etag.clear();
    if (!SendableHeaderValue(validators.lastModified)) validators.lastModified.clear();
    return validators;
}

}  // namespace

FeedAsk FeedLedger::Ask(FeedMemory& memory, int64_t now) {
    // A wait that reaches an hour further than any server may ask for: the
    // clock was set back since. The wait is over rather than longer than a day.
    constexpr int64_t Hour = int64_t(3600) * 1000;
    if (memory.notBefore > now && memory.notBefore - now > LongestServerWaitMilliseconds + Hour) memory.notBefore = 0;
    FeedAsk ask;
    if (memory.settled) {
        ask.held = *memory.settled;
    } else if (now < memory.notBefore) {
        ask.held = {memory.kept, AskedToWait(memory.notBefore), now};
        memory.settled = ask.held;
    } else {
        ask.due = true;
        ask.validators = memory.validators;
    }
    return ask;
}

FeedSettlement FeedLedger::Settle(FeedMemory& memory, FeedFetched fetched, int64_t now) {
    const FeedAnswer& answer = fetched.answer;
    // The feed a page named tells how its transfer went.
    const std::optional<FeedOutcome> transferred = TransferOutcome(fetched.discovered ? *fetched.discovered : answer);
    FeedSettlement settlement;
    settlement.tried = fetched.asked;
    const std::optional<int64_t> waitUntil =
        answer.status == 429 || answer.status == 503 ? RetryAfterTime(answer.retryAfter, now) : std::nullopt;
    if (answer.status == 304) {
        // A 304 that answers no validators of ours shows nothing.
        if (!memory.validators.Empty()) {
            settlement.messages = memory.kept;
            settlement.outcome = FeedOutcome::Of(Kind::NotChanged);
        } else {
            settlement.outcome = Judge(transferred, std::nullopt, 0);
        }
    } else if (waitUntil) {
        memory.notBefore = *waitUntil;
        settlement.messages = memory.kept;
        settlement.outcome = AskedToWait(*waitUntil);
    } else if (fetched.reading) {
        // Any answer with a body is read (an error page holds no items); only
        // a good one is kept for later passes. A page's validators would keep
        // its feed's messages as they are while the feed itself changes: a
        // page is always asked afresh.
        if (answer.status == 0 || (answer.status >= 200 && answer.status < 300)) {
            memory.validators = fetched.discovered ? FeedValidators() : Sendable(answer.validators);
            memory.kept = fetched.messages;
        }
        settlement.outcome = Judge(transferred, ReadingOutcome(*fetched.reading),
                                   ShownCount(fetched.messages, fetched.titleOnlyShown));
        settlement.messages = std::move(fetched.messages);
    } else {
        // Nothing came; the last good messages stay remembered for a 304 to confirm.
        settlement.outcome = Judge(transferred, std::nullopt, 0);
    }
    memory.settled = settlement;
    return settlement;
}

void FeedLedger::BeginPass(const std::vector<std::u16string>& urls) {
    const std::set<std::u16string_view> listed(urls.begin(), urls.end());
    std::lock_guard<std::mutex> guard(lock_);
    std::erase_if(memories_, [&](const auto& entry) { return !listed.contains(entry.first); });
    std::erase_if(unkept_, [&](const std::u16string& url) { return !listed.contains(url); });
    for (auto& entry : memories_) entry.second.settled.reset();
}

FeedAsk FeedLedger::Ask(const std::u16string& url, int64_t now) {
    std::lock_guard<std::mutex> guard(lock_);
    return Ask(memories_[url], now);
}

FeedSettlement FeedLedger::Settle(const std::u16string& url, FeedFetched fetched, int64_t now) {
    const unsigned status = fetched.answer.status;
    const bool good = fetched.reading && (status == 0 || (status >= 200 && status < 300));
    std::lock_guard<std::mutex> guard(lock_);
    FeedMemory& memory = memories_[url];
    FeedSettlement settlement = Settle(memory, std::move(fetched), now);
    if (good || settlement.outcome.kind == Kind::NotChanged) memory.keptAt = settlement.tried;
    memory.lastOutcome = settlement.outcome;
    memory.lastTried = settlement.tried;
    memory.learnt = now;
    if (MayRemember(url)) unkept_.insert(url);
    return settlement;
}

RememberedFeed FeedLedger::AsRemembered(const std::u16string& url, const FeedMemory& memory) {
    return {url, memory.validators, memory.kept, memory.keptAt, memory.notBefore, memory.lastOutcome, memory.lastTried,
            memory.learnt};
}

void FeedLedger::Remember(std::vector<RememberedFeed> remembered) {
    std::lock_guard<std::mutex> guard(lock_);
    for (RememberedFeed& feed : remembered) {
        if (!MayRemember(feed.url)) continue;
        FeedMemory& memory = memories_[feed.url];
        if (memory.learnt >= feed.learnt) continue;
        memory.validators = std::move(feed.validators);
        memory.kept = std::move(feed.kept);
        for (FeedMessage& message : memory.kept) message.Placeholder = false;
        memory.keptAt = feed.keptAt;
        memory.notBefore = feed.notBefore;
        memory.lastOutcome = std::move(feed.outcome);
        memory.lastTried = feed.tried;
        memory.learnt = feed.learnt;
        // What came from the cache is there already.
        unkept_.erase(feed.url);
    }
}

std::optional<RememberedFeed> FeedLedger::Recall(const std::u16string& url) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = memories_.find(url);
    if (found == memories_.end() || found->second.kept.empty()) return std::nullopt;
    return AsRemembered(url, found->second);
}

std::vector<RememberedFeed> FeedLedger::Unkept() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<RememberedFeed> feeds;
    for (const std::u16string& url : unkept_)
        if (const auto found = memories_.find(url); found != memories_.end())
            feeds.push_back(AsRemembered(url, found->second));
    return feeds;
}

void FeedLedger::Kept(const std::vector<RememberedFeed>& kept) {
    std::lock_guard<std::mutex> guard(lock_);
    for (const RememberedFeed& feed : kept) {
        const auto found = memories_.find(feed.url);
        if (found == memories_.end() || found->second.learnt == feed.learnt) unkept_.erase(feed.url);
    }
}
