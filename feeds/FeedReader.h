#pragma once
#include "feeds/FeedMessage.h"
#include "feeds/FeedOperations.h"
#include "feeds/MessageStore.h"
#include "kit/ComPtr.h"
#include "platform/Thread.h"
#include <windows.h>
#include <msxml.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

class FeedWorker;

// Posted to the notification window after every pass (a fixed number, not registered).
inline constexpr UINT WM_TICKER_NEXT = 49545;

// The control's background half: the message store, one worker thread at a
// time that fetches the feed list in passes, and the XML document object.
class FeedReader {
public:
    explicit FeedReader(HWND notifyWindow, std::shared_ptr<FeedOperations> operations = StandardFeedOperations());
    virtual ~FeedReader();
    FeedReader(const FeedReader&) = delete;
    FeedReader& operator=(const FeedReader&) = delete;

    // Stops the running worker and waits for it, empties the store, and starts
    // a new worker on the URLs of the list, which fetches at once.
    void Restart(std::u16string_view feedList);
    FeedMessage NextMessage() { return store_.NextMessage(); }

    // Milliseconds between passes; read by the worker each time it begins a wait.
    std::atomic<int32_t> RefreshPeriod{1800000};

    MessageStore& Store() { return store_; }
    IXMLDOMDocument* XmlDocument() const { return xmlDocument_.Get(); }
    HWND NotifyWindow() const { return notifyWindow_; }

    // How long a stop waits for a worker stuck in a network call before it
    // lets the worker end by itself.
    static constexpr DWORD StuckWorkerGraceMilliseconds = 25;

private:
    void StopWorker(bool abortTransfer);

    MessageStore store_;
    const HWND notifyWindow_;
    const std::shared_ptr<FeedOperations> operations_;
    ComPtr<IXMLDOMDocument> xmlDocument_;
    std::shared_ptr<FeedWorker> worker_;
    Thread thread_;
};
