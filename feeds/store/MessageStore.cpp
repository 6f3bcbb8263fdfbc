#include "feeds/store/MessageStore.h"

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

std::vector<FeedMessage> MessageStore::ReplaceMessages(std::vector<FeedMessage> passList,
                                                      std::vector<FeedStatus>& statuses) {
    // A caller's copy is made before the lock is taken, and the old content is
    // released after it, so the user-interface thread waits only for the swap.
    Lock::Guard guard(storeLock_);
    messages_.swap(passList);
    statuses_.swap(statuses);
    if (cursor_ >= messages_.size()) cursor_ = 0;
    return passList;
}

void MessageStore::Empty(std::vector<FeedStatus> statuses) {
    Empty([&] { statuses_.swap(statuses); });
}

std::vector<FeedStatus> MessageStore::Statuses() {
    Lock::Guard guard(storeLock_);
    return statuses_;
}

size_t MessageStore::Size() {
    Lock::Guard guard(storeLock_);
    return messages_.size();
}
