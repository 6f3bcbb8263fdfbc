#pragma once
#include "feeds/FeedMessage.h"
#include "feeds/FeedOperations.h"
#include "feeds/PassReceiver.h"
#include "feeds/TransferControl.h"
#include "platform/AutoResetEvent.h"
#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The state of one worker thread: what Restart starts and a stop ends. The
// thread holds it by a shared pointer, so a thread that is stuck in a call the
// platform cannot abort may be let go: it then runs on with nothing but this
// state and ends by itself when the call returns. It reaches its owner only
// through the receiver, which the owner disconnects when it stops the worker.
class FeedWorker final : public TransferControl {
public:
    FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
               std::shared_ptr<FeedOperations> operations);
    FeedWorker(const FeedWorker&) = delete;
    FeedWorker& operator=(const FeedWorker&) = delete;

    // The worker loop: passes, each reported and followed by a wait.
    void Run();

    // TransferControl, for the per-URL steps.
    bool StopRequested() const override { return stopRequested_.load(); }
    InternetHandleSlot& CurrentTransfer() override { return currentTransfer_; }

    // Owner side (the user-interface thread). Sets StopRequested, closes the
    // transfer in progress when asked to (so that a pending read fails), and
    // ends the refresh wait.
    void RequestStop(bool abortTransfer);
    // True while the thread is inside a blocking call that it entered with no
    // stop requested; such a thread may be let go once a stop is requested.
    bool InBlockingCall() const { return inBlockingCall_.load(); }

protected:
    bool EnterBlocking() override;
    void LeaveBlocking() noexcept override { inBlockingCall_.store(false); }

private:
    void FetchPass(IXMLDOMDocument* document, std::vector<FeedMessage>& passList);

    const std::shared_ptr<PassReceiver> receiver_;
    const std::vector<std::u16string> feedUrlList_;
    const std::shared_ptr<FeedOperations> operations_;
    AutoResetEvent stopEvent_;
    InternetHandleSlot currentTransfer_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> inBlockingCall_{false};
};
