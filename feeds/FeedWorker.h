#pragma once
#include "feeds/FeedMessage.h"
#include "feeds/FeedOperations.h"
#include "platform/AtomicHandle.h"
#include "platform/AutoResetEvent.h"
#include <atomic>
#include <memory>
#include <string>
#include <vector>

class FeedReader;
struct IXMLDOMDocument;

// The state of one worker thread: what Restart starts and a stop ends. The
// thread shares it with its FeedReader, so that a thread that is stuck in a
// network call the platform cannot abort may be let go: it then runs on with
// nothing but this state and ends by itself when the call returns.
//
// The rule that makes letting go safe: the thread touches its FeedReader only
// outside blocking calls and only after seeing no stop request, and the owner
// lets go only of a thread that is inside a blocking call with a stop already
// requested.
class FeedWorker {
public:
    FeedWorker(FeedReader& reader, std::vector<std::u16string> feedUrlList, std::shared_ptr<FeedOperations> operations);
    FeedWorker(const FeedWorker&) = delete;
    FeedWorker& operator=(const FeedWorker&) = delete;

    // The worker loop: passes, each ended by a store replacement, a notice and a wait.
    void Run();

    // Worker side.
    bool StopRequested() const { return stopRequested_.load(); }
    AtomicHandle& CurrentTransfer() { return currentTransfer_; }
    const std::vector<std::u16string>& FeedUrlList() const { return feedUrlList_; }
    IXMLDOMDocument* XmlDocument() const;
    // Runs a call that may block on the network. Returns false, without
    // running it, when a stop was already requested.
    template <class Call>
    bool Blocking(Call&& call) {
        inBlockingCall_.store(true);
        if (stopRequested_.load()) {
            inBlockingCall_.store(false);
            return false;
        }
        call();
        inBlockingCall_.store(false);
        return true;
    }

    // Owner side (the user-interface thread). Sets StopRequested, closes the
    // transfer in progress when asked to (so that a pending read fails), and
    // ends the refresh wait.
    void RequestStop(bool abortTransfer);
    bool InBlockingCall() const { return inBlockingCall_.load(); }

private:
    void FetchPass(std::vector<FeedMessage>& passList);

    FeedReader& reader_;
    const std::vector<std::u16string> feedUrlList_;
    const std::shared_ptr<FeedOperations> operations_;
    AutoResetEvent stopEvent_;
    AtomicHandle currentTransfer_;
    std::atomic<bool> stopRequested_{false};
    std::atomic<bool> inBlockingCall_{false};
};
