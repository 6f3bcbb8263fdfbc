#pragma once
#include "feeds/rules/DownloadLimits.h"
#include "feeds/rules/FeedAnswer.h"
#include "feeds/rules/FeedValidators.h"
#include "feeds/transfer/TransferControl.h"
#include "platform/UniqueHandle.h"
#include <atomic>
#include <memory>
#include <optional>
#include <string>

// One download on a thread of its own, shared by that thread and the worker
// that waits for it. The worker may give it up (a stop, or the deadline):
// the transfer then runs on alone with nothing but this state, its handle
// closed (which ends a pending call where the platform allows it), and ends
// by itself when its blocked call returns. Until then a new transfer of its
// URL waits for it, so that a URL is in one call at a time.
class FeedTransfer final : public TransferControl, public std::enable_shared_from_this<FeedTransfer> {
public:
    FeedTransfer(std::u16string url, FeedValidators validators, DownloadLimits limits);
    ~FeedTransfer();
    FeedTransfer(const FeedTransfer&) = delete;
    FeedTransfer& operator=(const FeedTransfer&) = delete;

    // The transfer thread's body.
    void Run();
    // Signalled once Run has finished, also when the transfer was given up.
    HANDLE Finished() const { return finished_.Get(); }
    // The result, once Finished is signalled.
    FeedAnswer TakeAnswer() { return std::move(answer_); }
    // Gives the transfer up; false when it had finished already (its result
    // is then there). After a true answer the transfer owns itself.
    bool Abandon();

    // A transfer of the URL that was given up and has not finished yet, or null.
    static std::shared_ptr<FeedTransfer> GivenUp(const std::u16string& url);

    // TransferControl, for the transfer's own steps.
    bool StopRequested() const override { return abandoned_.load(); }
    InternetHandleSlot& CurrentTransfer() override { return slot_; }
    bool EnterBlocking(bool evenAfterStop) override { return evenAfterStop || !abandoned_.load(); }
    void LeaveBlocking() noexcept override {}

private:
    const std::u16string url_;
    const FeedValidators validators_;
    const DownloadLimits limits_;
    const UniqueHandle finished_;
    InternetHandleSlot slot_;
    FeedAnswer answer_;
    std::atomic<bool> abandoned_{false};  // changed under the registry's lock
    bool done_ = false;                   // guarded by the registry's lock
};
