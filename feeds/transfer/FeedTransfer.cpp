#include "feeds/transfer/FeedTransfer.h"
#include "feeds/transfer/FetchBody.h"
#include "platform/Lock.h"
#include <algorithm>
#include <new>
#include <vector>

namespace {

// Every transfer that exists, process-wide. Never destroyed: a transfer
// thread may still end after the program began to exit.
struct Registry {
    Lock lock;
    std::vector<FeedTransfer*> transfers;
};

Registry& TheRegistry() {
    static Registry* const registry = new Registry;
    return *registry;
}

}  // namespace

FeedTransfer::FeedTransfer(std::u16string url, FeedValidators validators, DownloadLimits limits)
    : url_(std::move(url)), validators_(std::move(validators)), limits_(limits), finished_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (!finished_) throw std::bad_alloc();
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    registry.transfers.push_back(this);
}

FeedTransfer::~FeedTransfer() {
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    registry.transfers.erase(std::find(registry.transfers.begin(), registry.transfers.end(), this));
}

std::shared_ptr<FeedTransfer> FeedTransfer::GivenUp(const std::u16string& url) {
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    for (FeedTransfer* transfer : registry.transfers) {
        if (!transfer->abandoned_ || transfer->done_ || transfer->url_ != url) continue;
        // Null only while its last owner is destroying it, when it is done.
        if (std::shared_ptr<FeedTransfer> owned = transfer->weak_from_this().lock())
            return owned;
    }
    return nullptr;
}

void FeedTransfer::Run() {
    FeedAnswer answer;
    try {
        answer = FetchBody(*this, url_, validators_, limits_);
    } catch (const std::bad_alloc&) {
        // A body too large for memory is no body.
        answer = FeedAnswer();
        answer.outcome = FeedOutcome::Of(FeedOutcomeKind::TooLarge);
    }
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    done_ = true;
    // Given up, nobody wants the body: it goes with this thread. The end is
    // signalled either way, for a transfer of the same URL that waits for it.
    if (!abandoned_) answer_ = std::move(answer);
    SetEvent(finished_.Get());
}

bool FeedTransfer::Abandon() {
    {
        Registry& registry = TheRegistry();
        Lock::Guard guard(registry.lock);
        if (done_) return false;
        abandoned_ = true;
    }
    slot_.Close();
    return true;
}
