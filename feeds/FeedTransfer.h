#pragma once
#include "feeds/DownloadLimits.h"
#include "feeds/FeedAnswer.h"
#include "feeds/FeedValidators.h"
#include "feeds/TransferControl.h"
#include "platform/UniqueHandle.h"
#include <atomic>
#include <memory>
#include <optional>
#include <string>

// One download on a thread of its own, shared by that thread and the worker
// that waits for it. The worker may give it up (a stop, or the deadline):
// the transfer then runs on alone with nothing but this state, its handle
// closed (which ends a pending call where the platform allows it), and ends
// by itself when its blocked call returns. Until then its URL is not fetched
// again: a transfer of that URL is not begun.
class FeedTransfer final : public TransferControl {
public:
    // Null when an earlier transfer of the URL was given up and has not returned yet.
    static std::shared_ptr<FeedTransfer> Begin(const std::u16string& url, const FeedValidators& validators,
                                               const DownloadLimits& limits);

    FeedTransfer(std::u16string url, FeedValidators validators, DownloadLimits limits);
    ~FeedTransfer();
    FeedTransfer(const FeedTransfer&) = delete;
    FeedTransfer& operator=(const FeedTransfer&) = delete;

    // The transfer thread's body.
    void Run();
    // Signalled once Run has finished.
    HANDLE Finished() const { return finished_.Get(); }
    // The result, once Finished is signalled.
    FeedAnswer TakeAnswer() { return std::move(answer_); }
    // Gives the transfer up; false when it had finished already (its result
    // is then there). After a true answer the transfer owns itself.
    bool Abandon();

    // True while a transfer of the URL that was given up has not returned.
    static bool Outstanding(const std::u16string& url);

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
