#include "feeds/worker/ReaderLink.h"
#include "platform/Notice.h"

ReaderLink::ReaderLink(MessageStore& store, HWND notifyWindow, UINT noticeMessage,
                       const std::atomic<int32_t>& refreshPeriod, ComPtr<IXMLDOMDocument> document,
                       const std::atomic<bool>* titleOnlyShown)
    : store_(&store), notifyWindow_(notifyWindow), noticeMessage_(noticeMessage), refreshPeriod_(&refreshPeriod),
      document_(std::move(document)), titleOnlyShown_(titleOnlyShown) {}

void ReaderLink::Disconnect() {
    ComPtr<IXMLDOMDocument> document;
    Lock::Guard guard(lock_);
    store_ = nullptr;
    refreshPeriod_ = nullptr;
    titleOnlyShown_ = nullptr;
    document = std::move(document_);
}

void ReaderLink::PassFinished(std::vector<FeedMessage> passList, std::vector<FeedStatus> statuses) {
    std::vector<FeedMessage> previous;
    Lock::Guard guard(lock_);
    if (!store_) return;
    previous = store_->ReplaceMessages(std::move(passList), statuses);
    PostNotice(notifyWindow_, noticeMessage_);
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
    return document_;
}
