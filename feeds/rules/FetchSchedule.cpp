/*
 * Keeps one entry per URL across passes and decides whether a URL is requested or answered from
 * memory. After BeginPass, each URL goes to Due: validators mean a request whose outcome goes to
 * Answered, nothing means Skipped gives the contribution. An entry stamped with the current pass
 * number counts as handled, so a URL listed twice gets its stored contribution the second time.
 * One mutex guards the entries and the pass number.
 */
#include "feeds/rules/FetchSchedule.h"
#include "feeds/rules/FeedRequest.h"
#include <set>

void FetchSchedule::BeginPass(const std::vector<std::u16string>& urls) {
    const std::set<std::u16string_view> listed(urls.begin(), urls.end());
    std::lock_guard<std::mutex> guard(lock_);
    // Raising the number makes every entry unhandled at once, with its validators, kept messages
    // and wait untouched. Passes count from 1, which leaves 0 to mean never handled.
    ++pass_;
    std::erase_if(entries_, [&](const auto& entry) { return !listed.contains(entry.first); });
}

std::optional<FeedValidators> FetchSchedule::Due(const std::u16string& url, int64_t now) {
    std::lock_guard<std::mutex> guard(lock_);
    Entry& entry = entries_[url];
    // A wait that reaches an hour further than any server may ask for: the
    // clock was set back since. The wait is over rather than longer than a day.
    constexpr int64_t Hour = int64_t(3600) * 1000;
    if (entry.notBefore - now > LongestServerWaitMilliseconds + Hour) entry.notBefore = 0;
    // Due does not stamp the entry: until Answered has run, a second call for the same URL gets
    // validators again.
    if (entry.pass == pass_ || now < entry.notBefore) return std::nullopt;
    // Empty validators still mean that a request is due; only nullopt holds the URL back.
    return entry.validators;
}

void FetchSchedule::Finish(Entry& entry, FeedFetchResult result, const std::vector<FeedMessage>& messages) {
    entry.pass = pass_;
    entry.result = result;
    entry.contribution = messages;
}

FeedFetchResult FetchSchedule::Answered(const std::u16string& url, const FetchVerdict& verdict,
                                        FeedValidators validators, std::vector<FeedMessage>& fresh) {
    std::lock_guard<std::mutex> guard(lock_);
    Entry& entry = entries_[url];
    FeedFetchResult result;
    switch (verdict.kind) {
    case FetchVerdict::Kind::Body:
        result.kind = FeedFetchResult::Kind::Fresh;
        // Messages of a body that is not good still count for this pass, but validators and kept
        // messages stay as a pair from the last good answer.
        if (verdict.good) {
            // Only validators that can go back as they came; a body without
            // them is asked for whole next time.
            if (!SendableHeaderValue(validators.etag)) validators.etag.clear();
            if (!SendableHeaderValue(validators.lastModified)) validators.lastModified.clear();
            entry.validators = std::move(validators);
            entry.kept = fresh;
            entry.good = true;
        }
        break;
    case FetchVerdict::Kind::NotModified:
        // A 304 that answers no validators of ours shows nothing.
        if (entry.good && !entry.validators.Empty()) {
            result.kind = FeedFetchResult::Kind::NotModified;
            fresh = entry.kept;
        } else {
            // The result keeps its default kind, Failed.
            fresh.clear();
        }
        break;
    case FetchVerdict::Kind::AskedToWait:
        result.kind = FeedFetchResult::Kind::AskedToWait;
        result.waitUntil = verdict.waitUntil;
        entry.notBefore = verdict.waitUntil;
        fresh = entry.kept;
        break;
    case FetchVerdict::Kind::Failed:
        fresh.clear();
        break;
    }
    // The contribution is stored apart from the kept messages because they can differ: a failed
    // request contributes nothing, yet the kept messages remain for a later 304.
    Finish(entry, result, fresh);
    return result;
}

FeedFetchResult FetchSchedule::Skipped(const std::u16string& url, std::vector<FeedMessage>& messages) {
    std::lock_guard<std::mutex> guard(lock_);
    Entry& entry = entries_[url];
    // Not handled yet in this pass, so a wait held the URL back. An entry already handled keeps
    // its result, such as Fresh.
    if (entry.pass != pass_)
        Finish(entry, FeedFetchResult{FeedFetchResult::Kind::AskedToWait, entry.notBefore}, entry.kept);
    messages = entry.contribution;
    return entry.result;
}

int64_t FetchSchedule::NotBefore(const std::u16string& url) {
    std::lock_guard<std::mutex> guard(lock_);
    // A lookup with find, so that asking about an unknown URL adds no entry.
    const auto entry = entries_.find(url);
    return entry == entries_.end() ? 0 : entry->second.notBefore;
}

std::optional<FeedFetchResult> FetchSchedule::LastResult(const std::u16string& url) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto entry = entries_.find(url);
    if (entry == entries_.end() || entry->second.pass == 0) return std::nullopt;
    return entry->second.result;
}
