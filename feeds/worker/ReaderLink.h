#pragma once
#include "feeds/store/MessageStore.h"
#include "feeds/worker/PassReceiver.h"
#include "kit/ComPtr.h"
#include "platform/Lock.h"
#include <windows.h>
#include <msxml.h>
#include <atomic>

// The reader's side of one worker: what the worker reports reaches the
// reader's store, window and period only while the link is connected. The
// reader disconnects it whenever it stops the worker, so a worker that was let
// go, and runs on after the reader is gone, reaches nothing: its pass is
// dropped and its document is null.
class ReaderLink final : public PassReceiver {
public:
    ReaderLink(MessageStore& store, HWND notifyWindow, UINT noticeMessage, const std::atomic<int32_t>& refreshPeriod,
               ComPtr<IXMLDOMDocument> document, const std::atomic<bool>* titleOnlyShown = nullptr);

    // After this returns, no call through the link touches the reader.
    void Disconnect();

    void PassFinished(std::vector<FeedMessage> passList, std::vector<FeedStatus> statuses) override;
    int32_t RefreshPeriod() const override;
    ComPtr<IXMLDOMDocument> XmlDocument() const override;
    bool TitleOnlyShown() const override;

private:
    mutable Lock lock_;  // held only for the swap of the store and the post
    MessageStore* store_;
    const HWND notifyWindow_;
    const UINT noticeMessage_;
    const std::atomic<int32_t>* refreshPeriod_;
    ComPtr<IXMLDOMDocument> document_;
    const std::atomic<bool>* titleOnlyShown_;
};
