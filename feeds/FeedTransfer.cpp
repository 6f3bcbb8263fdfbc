/*
 * Keeps a process-wide list of downloads, so that one given up by its waiter still holds back a
 * second download of its URL. The constructor enters a transfer in the list and the destructor
 * takes it out. Run and Abandon meet under the list's lock, where whichever comes first decides
 * whether the answer is delivered or dropped.
 */
#include "feeds/FeedTransfer.h"
#include "feeds/FetchBody.h"
#include "platform/Lock.h"
#include <algorithm>
#include <new>
#include <vector>

namespace {

// Every transfer that exists, process-wide. Never destroyed: a transfer
// thread may still end after the program began to exit.
struct Registry {
    Lock lock;
    std::vector<const FeedTransfer*> transfers;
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

// A transfer that was given up leaves the list here, not at the end of Run, so its URL stays held
// back until the last shared pointer to it is gone.
FeedTransfer::~FeedTransfer() {
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    registry.transfers.erase(std::find(registry.transfers.begin(), registry.transfers.end(), this));
}

std::shared_ptr<FeedTransfer> FeedTransfer::Begin(const std::u16string& url, const FeedValidators& validators,
                                                  const DownloadLimits& limits) {
    if (Outstanding(url)) return nullptr;
    return std::make_shared<FeedTransfer>(url, validators, limits);
}

bool FeedTransfer::Outstanding(const std::u16string& url) {
    Registry& registry = TheRegistry();
    Lock::Guard guard(registry.lock);
    return std::any_of(registry.transfers.begin(), registry.transfers.end(),
                       [&](const FeedTransfer* transfer) { return transfer->abandoned_ && transfer->url_ == url; });
}

void FeedTransfer::Run() {
    FeedAnswer answer;
    try {
        answer = FetchBody(*this, url_, validators_, limits_);
    } catch (const std::bad_alloc&) {
        // A body too large for memory is no body.
        answer = FeedAnswer();
    }
    Registry& registry = TheRegistry();
    // The answer is declared before this guard, so when the transfer was given up the lock is
    // released before the body is freed.
    Lock::Guard guard(registry.lock);
    done_ = true;
    if (abandoned_) return;  // nobody wants the body; it goes with this thread
    answer_ = std::move(answer);
    // Set after the answer is stored, so that a waiter who wakes finds it in place.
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
