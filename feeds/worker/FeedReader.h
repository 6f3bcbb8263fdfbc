#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/worker/FeedOperations.h"
#include "feeds/rules/FeedLedger.h"
#include "feeds/store/MessageStore.h"
#include "feeds/worker/PassClock.h"
#include "kit/ComPtr.h"
#include "platform/Thread.h"
#include "settings/FeedSettings.h"
#include <windows.h>
#include <msxml.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class FeedCacheFile;
class FeedWorker;
class ReaderLink;

// The control's background half: the message store, one worker thread at a
// time that fetches the feed list in passes, and the XML document object.
// After every pass the worker posts the notice it was given to the window it
// was given (wParam 0, lParam 0). What the reader remembers of its feeds
// between passes (validators, the last good messages, a server's request to
// wait) lives as long as the reader, across restarts, and in its cache when it has one.
class FeedReader {
public:
    FeedReader(HWND notifyWindow, UINT noticeMessage,
               std::shared_ptr<FeedOperations> operations = StandardFeedOperations(),
               std::shared_ptr<PassClock> clock = SystemPassClock());
    virtual ~FeedReader();
    FeedReader(const FeedReader&) = delete;
    FeedReader& operator=(const FeedReader&) = delete;

    // Stops the running worker, empties the store, and starts a new worker on
    // the URLs of the list, which fetches at once. A download in progress is
    // given up, a long parse is left to end by itself. False when
    // no worker could be started (out of memory, no thread): the reader then
    // stays stopped with an empty store, and a later Restart may succeed.
    bool Restart(std::u16string_view feedList) noexcept;
    // The running worker begins its next pass at once, the store kept
    // meanwhile (after the pass under way, if one is); nothing when no worker runs.
    void RefreshNow() noexcept;
    FeedMessage NextMessage() { return store_.NextMessage(); }
    // Each feed of the current list with its last result, in list order.
    std::vector<FeedStatus> FeedStatuses() { return store_.Statuses(); }
    FeedStatusTable FeedStatusSnapshot() { return store_.StatusTable(); }
    // True while a worker runs that was started on this list: a restart
    // would change nothing but give up its pass.
    bool RunsWith(std::u16string_view feedList) const;

    // Milliseconds between passes (negative: no pass after the first until
    // the next restart). A change takes effect at once, also in a wait that
    // has begun, and keeps the store as it is.
    void SetRefreshPeriod(int32_t milliseconds);
    int32_t RefreshPeriod() const { return refreshPeriod_.load(); }
    // Whether items with a title and nothing else count as messages; read by
    // the worker as each pass begins.
    std::atomic<bool> TitleOnlyShown{false};

    // The message posted (wParam 0, lParam 0) when a feed read during a pass
    // brings news where the store held none, so that the news replaces a
    // placeholder at once; 0 (the default): none. Takes effect at the next Restart.
    void SetNewsNotice(UINT message) { newsMessage_ = message; }
    // Where the reader keeps what it learnt of its feeds from one start to
    // the next (UserFeedCache() for a control); null (the default): nowhere,
    // in memory only. A start shows what the cache remembers of the list at
    // once and asks each feed with its validators. Takes effect at the next Restart.
    void SetCache(std::shared_ptr<FeedCacheFile> cache) { cache_ = std::move(cache); }

    MessageStore& Store() { return store_; }
    IXMLDOMDocument* XmlDocument() const { return xmlDocument_.Get(); }

    // How long a stop waits for a worker inside a blocking call (a long
    // parse) before it lets the worker end by itself.
    static constexpr DWORD StuckWorkerGraceMilliseconds = 25;

private:
    // True when the worker was let go rather than waited for.
    bool StopWorker() noexcept;
    void StartWorker(std::u16string_view feedList, std::vector<std::u16string> urls);

    MessageStore store_;
    const HWND notifyWindow_;
    const UINT noticeMessage_;
    UINT newsMessage_ = 0;
    const std::shared_ptr<FeedOperations> operations_;
    const std::shared_ptr<PassClock> clock_;
    const std::shared_ptr<FeedLedger> ledger_ = std::make_shared<FeedLedger>();
    std::shared_ptr<FeedCacheFile> cache_;
    ComPtr<IXMLDOMDocument> xmlDocument_;
    std::shared_ptr<FeedWorker> worker_;
    std::shared_ptr<ReaderLink> link_;
    std::atomic<int32_t> refreshPeriod_{DefaultRefreshPeriod};
    // What the running worker was started with.
    std::u16string startedList_;
    Thread thread_;
};
