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

std::vector<FeedMessage> MessageStore::ReplaceMessages(std::vector<FeedMessage> passList) {
    // A caller's copy is made before the lock is taken, and the old content is
    // released after it, so the user-interface thread waits only for the swap.
    Lock::Guard guard(storeLock_);
    messages_.swap(passList);
    if (cursor_ >= messages_.size()) cursor_ = 0;
    return passList;
}

std::vector<FeedMessage> MessageStore::ReplaceMessages(std::vector<FeedMessage> passList,
                                                      std::vector<FeedStatus>& statuses) {
    // The old table goes after the lock, with the last reader that holds it.
    FeedStatusTable table = std::make_shared<const std::vector<FeedStatus>>(std::move(statuses));
    Lock::Guard guard(storeLock_);
    messages_.swap(passList);
    statuses_.swap(table);
    if (cursor_ >= messages_.size()) cursor_ = 0;
    return passList;
}

void MessageStore::Empty(std::vector<FeedStatus> statuses) {
    FeedStatusTable table = std::make_shared<const std::vector<FeedStatus>>(std::move(statuses));
    Empty([&] { statuses_.swap(table); });
}

FeedStatusTable MessageStore::StatusTable() {
    Lock::Guard guard(storeLock_);
    return statuses_;
}

uint32_t MessageStore::Cursor() {
    Lock::Guard guard(storeLock_);
    return cursor_;
}

size_t MessageStore::Size() {
    Lock::Guard guard(storeLock_);
    return messages_.size();
}
