#include "feeds/FeedReader.h"
#include "feeds/FeedDocument.h"
#include "feeds/FeedWorker.h"
#include "feeds/ReaderLink.h"
#include "kit/Module.h"
#include "settings/FeedList.h"
#include <new>

FeedReader::FeedReader(HWND notifyWindow, UINT noticeMessage, std::shared_ptr<FeedOperations> operations)
    : notifyWindow_(notifyWindow), noticeMessage_(noticeMessage), operations_(std::move(operations)) {
    xmlDocument_ = CreateFeedDocument();
}

FeedReader::~FeedReader() {
    StopWorker(true);
}

void FeedReader::StopWorker(bool abortTransfer) noexcept {
    if (!worker_) return;
    worker_->RequestStop(abortTransfer);
    // Waits without a limit, except for a worker stuck in a blocking call
    // that the platform cannot abort: after a short grace that one is let go.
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
    // A worker that was let go may still be inside a parse with the document
    // object, which is not made for two threads: the next worker gets a new one.
    if (letGo) xmlDocument_ = CreateFeedDocument();
}

void FeedReader::StartWorker(std::u16string_view feedList) {
    std::vector<std::u16string> urls = SplitFeedList(feedList);
    auto link = std::make_shared<ReaderLink>(store_, notifyWindow_, noticeMessage_, RefreshPeriod, xmlDocument_);
    auto worker = std::make_shared<FeedWorker>(link, std::move(urls), operations_);
    // The thread holds the module while it runs, also after it was let go:
    // the module says it may be unloaded only once no thread of ours is left.
    std::function<void()> body = [running = worker]() mutable {
        struct ModuleHold {
            ~ModuleHold() { Module::Unlock(); }
        } hold;
        running->Run();
        running.reset();
    };
    Module::Lock();
    bool started = false;
    try {
        started = thread_.Start(std::move(body));
    } catch (...) {
        Module::Unlock();
        throw;
    }
    if (!started) {
        Module::Unlock();
        return;
    }
    link_ = std::move(link);
    worker_ = std::move(worker);
}

bool FeedReader::Restart(std::u16string_view feedList) noexcept {
    StopWorker(false);
    store_.Empty([] {});
    try {
        StartWorker(feedList);
    } catch (const std::bad_alloc&) {
        // Nothing runs and nothing was kept; the next Restart starts afresh.
    }
    return worker_ != nullptr;
}
