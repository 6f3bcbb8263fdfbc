#include "feeds/worker/FeedReader.h"
#include "feeds/reading/FeedDocument.h"
#include "feeds/worker/FeedWorker.h"
#include "feeds/worker/ReaderLink.h"
#include "feeds/worker/StartModuleThread.h"
#include "settings/FeedList.h"
#include <new>

FeedReader::FeedReader(HWND notifyWindow, UINT noticeMessage, std::shared_ptr<FeedOperations> operations,
                       std::shared_ptr<PassClock> clock)
    : notifyWindow_(notifyWindow), noticeMessage_(noticeMessage), operations_(std::move(operations)),
      clock_(std::move(clock)) {
    xmlDocument_ = CreateFeedDocument();
}

FeedReader::~FeedReader() {
    StopWorker();
}

bool FeedReader::StopWorker() noexcept {
    if (!worker_) return false;
    worker_->RequestStop();
    // Waits without a limit, except for a worker inside a blocking call (a
    // long parse, which nothing can cut short): after a short grace that one
    // is let go.
    bool letGo = false;
    DWORD waited = 0;
    constexpr DWORD step = 5;
    while (!thread_.WaitFor(step)) {
        waited += step;
        if (waited >= StuckWorkerGraceMilliseconds && worker_->InBlockingCall()) {
            thread_.Detach();
            letGo = true;
            break;
        }
    }
    thread_.Join();
    link_->Disconnect();
    link_.reset();
    worker_.reset();
    return letGo;
}

void FeedReader::StartWorker(std::u16string_view feedList, std::vector<std::u16string> urls) {
    auto link = std::make_shared<ReaderLink>(store_, notifyWindow_, noticeMessage_, newsMessage_, refreshPeriod_,
                                             xmlDocument_, &TitleOnlyShown);
    auto worker = std::make_shared<FeedWorker>(link, std::move(urls), operations_, ledger_, clock_, cache_);
    std::u16string list(feedList);
    if (!StartModuleThread(thread_, [worker] { worker->Run(); })) return;
    link_ = std::move(link);
    worker_ = std::move(worker);
    startedList_.swap(list);
}

bool FeedReader::RunsWith(std::u16string_view feedList) const { return worker_ && startedList_ == feedList; }

void FeedReader::RefreshNow() noexcept {
    if (worker_) worker_->RequestPass();
}

void FeedReader::SetRefreshPeriod(int32_t milliseconds) {
    refreshPeriod_.store(milliseconds);
    if (worker_) worker_->PeriodChanged();
}

bool FeedReader::Restart(std::u16string_view feedList) noexcept {
    // A worker that was let go may still be inside a parse with the document
    // object, which is not made for two threads: the next worker gets a new one.
    if (StopWorker()) xmlDocument_ = CreateFeedDocument();
    try {
        std::vector<std::u16string> urls = SplitFeedList(feedList);
        store_.Empty(NotYetRead(urls));
        StartWorker(feedList, std::move(urls));
    } catch (const std::bad_alloc&) {
        // Nothing runs and nothing was kept; the next Restart starts afresh.
        store_.Empty(std::vector<FeedStatus>());
    }
    return worker_ != nullptr;
}
