#include "feeds/MessageStore.h"

FeedMessage MessageStore::NextMessage() {
    FeedMessage result = PlaceholderMessage();
    Lock::Guard guard(storeLock_);
    if (!messages_.empty()) {
        const uint32_t i = cursor_;
        cursor_ = i + 1;
        result = messages_[i];
        if (cursor_ == messages_.size()) cursor_ = 0;
    }
    return result;
}

void MessageStore::ReplaceMessages(const std::vector<FeedMessage>& passList) {
    // The copy and the release of the old content happen outside the lock, so
    // the user-interface thread waits only for the swap itself.
    std::vector<FeedMessage> fresh(passList);
    {
        Lock::Guard guard(storeLock_);
        messages_.swap(fresh);
        if (cursor_ >= messages_.size()) cursor_ = 0;
    }
}

uint32_t MessageStore::Cursor() {
    Lock::Guard guard(storeLock_);
    return cursor_;
}

size_t MessageStore::Size() {
    Lock::Guard guard(storeLock_);
    return messages_.size();
}
