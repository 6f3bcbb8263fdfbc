#pragma once
#include "feeds/rules/FeedLedger.h"
#include "feeds/worker/FeedCacheFile.h"
#include "feeds/rules/PassSchedule.h"
#include "feeds/store/FeedMessage.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/worker/PassClock.h"
#include "feeds/worker/PassReceiver.h"
#include "feeds/worker/TransferThread.h"
#include "feeds/worker/WorkerControl.h"
#include "platform/UniqueHandle.h"
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

// The state of one worker thread: what Restart starts and a stop ends. The
// thread holds it by a shared pointer, so a thread that is inside a blocking
// call (a long parse) may be let go: it then runs on with nothing but this
// state and what it holds itself, and ends by itself when the call returns.
// It reaches its owner only through the receiver, which the owner disconnects
// when it stops the worker. Downloads run on threads of their own, so the
// worker itself never waits for the network. The ledger, which outlives the
// worker, says which URLs a pass requests and what each answer means.
class FeedWorker final : public WorkerControl {
public:
    FeedWorker(std::shared_ptr<PassReceiver> receiver, std::vector<std::u16string> feedUrlList,
               std::shared_ptr<FeedOperations> operations,
               std::shared_ptr<FeedLedger> ledger = std::make_shared<FeedLedger>(),
               std::shared_ptr<PassClock> clock = SystemPassClock(), std::shared_ptr<FeedCacheFile> cache = nullptr);
    FeedWorker(const FeedWorker&) = delete;
    FeedWorker& operator=(const FeedWorker&) = delete;

    // The worker loop: passes, each reported and followed by a wait.
    void Run();

    // WorkerControl, for the per-URL steps.
    bool StopRequested() const override { return stopRequested_.load(); }
    HANDLE StopEvent() const override { return stopEvent_.Get(); }
    bool EnterBlocking(bool evenAfterStop) override;
    void LeaveBlocking() noexcept override { --blockingCalls_; }
    void TakeDocument() override { reading_.lock(); }
    void GiveDocumentBack() noexcept override { reading_.unlock(); }

    // Owner side (the user-interface thread): sets StopRequested and the stop
    // event, which ends a refresh wait and a download's wait at once.
    void RequestStop();
    // Owner side: the refresh period changed; a refresh wait in progress
    // takes the new one at once.
    void PeriodChanged() { SetEvent(periodChanged_.Get()); }
    // Owner side: the wait between passes ends, so that the next pass begins
    // at once; asked during a pass, the next follows it without a wait.
    void RequestPass() {
        passRequested_.store(true);
        SetEvent(periodChanged_.Get());
    }
    // True while the thread is inside a blocking call; such a thread may be
    // let go once a stop is requested.
    bool InBlockingCall() const { return blockingCalls_.load() > 0; }


private:
    // What the store is told while a pass runs: each feed's messages and
    // status, in list order, the last pass's for the feeds not read yet.
    struct PassView {
        std::vector<std::vector<FeedMessage>> messages;
        std::vector<FeedStatus> statuses;
    };
    // The pass's schedule, shared by its lanes under the lock.
    struct Lanes {
        PassSchedule schedule;
        std::mutex lock;
        std::condition_variable changed;
    };
    // The worker as one lane's steps see it: with the lane's own thread for downloads.
    class LaneControl final : public WorkerControl {
    public:
        explicit LaneControl(FeedWorker& worker) : worker_(worker) {}
        bool StopRequested() const override { return worker_.StopRequested(); }
        HANDLE StopEvent() const override { return worker_.StopEvent(); }
        bool EnterBlocking(bool evenAfterStop) override { return worker_.EnterBlocking(evenAfterStop); }
        void LeaveBlocking() noexcept override { worker_.LeaveBlocking(); }
        void TakeDocument() override { worker_.TakeDocument(); }
        void GiveDocumentBack() noexcept override { worker_.GiveDocumentBack(); }
        TransferThread* Transfers() override { return &transfers_; }

    private:
        FeedWorker& worker_;
        TransferThread transfers_;
    };
    // One feed of a lane, as the schedule knows it.
    struct LaneTurn {
        Lanes& lanes;
        size_t feed;
        WorkerControl& control;
        // The download is over: the next feed of its server may begin.
        void Downloaded();
        // Waits until the feed's server is free for one more download; false at a stop.
        bool Resume(const FeedWorker& worker);
    };
    // Fetches the feeds, as many at once as the operations allow (PassSchedule), each on a lane
    // thread of the pass; the document reads one body at a time. Each feed
    // that ends reaches the store at once, in its place. False when a stop
    // cut the pass short.
    bool FetchPass(IXMLDOMDocument* document, PassView& view);
    // One lane: takes feeds from the schedule until none is left.
    void RunLane(IXMLDOMDocument* document, Lanes& lanes, PassView& view);
    // One feed's settlement, as a failed feed where memory ran out.
    FeedSettlement SettleFeed(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url, bool& stopped);
    // With a cache: what it remembers of the list, in the view and the store
    // before the first request.
    void ShowRemembered(PassView& view);
    // The view's messages as one list, failure texts when a finished pass has none.
    std::vector<FeedMessage> Flat(const PassView& view, bool finished) const;
    // One URL: ask the ledger, fetch, read the body (a page that names a
    // feed has the feed fetched and read in its place, once, within what the
    // page left of its deadline and redirects), and settle what came with
    // the ledger. False when a stop cut it short.
    bool FetchFeed(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url, FeedSettlement& settlement);
    // Reads one body into fetched; false when a stop cut it short.
    bool ReadBody(IXMLDOMDocument* document, LaneTurn& turn, const std::u16string& url, FeedBody body,
                  FeedFetched& fetched);

    const std::shared_ptr<PassReceiver> receiver_;
    const std::vector<std::u16string> feedUrlList_;
    const std::shared_ptr<FeedOperations> operations_;
    const std::shared_ptr<FeedLedger> ledger_;
    const std::shared_ptr<PassClock> clock_;
    const std::shared_ptr<FeedCacheFile> cache_;
    const UniqueHandle stopEvent_;  // manual reset: once set, every later wait returns at once
    const UniqueHandle periodChanged_;
    std::atomic<bool> passRequested_{false};
    std::atomic<bool> stopRequested_{false};
    std::atomic<int> blockingCalls_{0};
    // The document object serves one reading at a time; held around a whole
    // Read for operations that do not take it themselves, and then again
    // inside by the same thread.
    std::recursive_mutex reading_;
    // What the pass counts as a message (TitleOnlyShown, as it began).
    bool titleOnlyShown_ = false;
};
