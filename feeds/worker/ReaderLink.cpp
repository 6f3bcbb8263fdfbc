/*
 * Passes a worker's results on to the reader's store and posts window notices about them until
 * Disconnect cuts the two apart. Worker calls and Disconnect take the same lock, so Disconnect
 * waits for a call in progress, and a later one finds null pointers. Nothing here connects the
 * link again.
 */
#include "feeds/worker/ReaderLink.h"
#include "platform/Notice.h"
#include <algorithm>

namespace {

// An empty list holds no news, just like one of placeholders alone.
bool HoldsNews(const std::vector<FeedMessage>& messages) {
    return std::any_of(messages.begin(), messages.end(), [](const FeedMessage& message) { return !message.Placeholder; });
}

}  // namespace

ReaderLink::ReaderLink(MessageStore& store, HWND notifyWindow, UINT noticeMessage, UINT newsMessage,
                       const std::atomic<int32_t>& refreshPeriod, ComPtr<IXMLDOMDocument> document,
                       const std::atomic<bool>* titleOnlyShown)
    : store_(&store), notifyWindow_(notifyWindow), noticeMessage_(noticeMessage), newsMessage_(newsMessage),
      refreshPeriod_(&refreshPeriod), document_(std::move(document)), titleOnlyShown_(titleOnlyShown) {}

void ReaderLink::Disconnect() {
    // Declared before the guard and so destroyed after it: the reference is released once the lock
    // is free.
    ComPtr<IXMLDOMDocument> document;
    Lock::Guard guard(lock_);
    store_ = nullptr;
    refreshPeriod_ = nullptr;
    titleOnlyShown_ = nullptr;
    document = std::move(document_);
}

void ReaderLink::PassFinished(std::vector<FeedMessage> passList, std::vector<FeedStatus> statuses) {
    // Outlives the guard, so the old list is freed outside the lock.
    std::vector<FeedMessage> previous;
    Lock::Guard guard(lock_);
    if (!store_) return;
    previous = store_->ReplaceMessages(std::move(passList), statuses);
    PostNotice(notifyWindow_, noticeMessage_);
}

void ReaderLink::FeedRead(std::vector<FeedMessage> messages, std::vector<FeedStatus> statuses) {
    std::vector<FeedMessage> previous;
    Lock::Guard guard(lock_);
    if (!store_) return;
    // Until a feed of this pass brings news, the strip keeps what it shows:
    // the last pass's "Cannot read" lines stay until this pass ends.
    if (!HoldsNews(messages)) {
        store_->ReplaceStatuses(std::move(statuses));
        return;
    }
    previous = store_->ReplaceMessages(std::move(messages), statuses);
    // The strip shows a placeholder, which any news replaces at once.
    if (newsMessage_ != 0 && !HoldsNews(previous)) PostNotice(notifyWindow_, newsMessage_);
}

int32_t ReaderLink::RefreshPeriod() const {
    Lock::Guard guard(lock_);
    return refreshPeriod_ ? refreshPeriod_->load() : -1;
}

bool ReaderLink::TitleOnlyShown() const {
    Lock::Guard guard(lock_);
    return titleOnlyShown_ && titleOnlyShown_->load();
}

ComPtr<IXMLDOMDocument> ReaderLink::XmlDocument() const {
    Lock::Guard guard(lock_);
    // The copy takes its own reference under the lock, so a Disconnect right after it cannot end
    // the document while the caller uses it.
    return document_;
}
