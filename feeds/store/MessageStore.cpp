#include "feeds/store/MessageStore.h"
#include <new>

namespace {

const FeedStatusTable EmptyTable = std::make_shared<const std::vector<FeedStatus>>();

}  // namespace

FeedStatusTable MessageStore::NoStatuses() { return EmptyTable; }

FeedStatusTable MessageStore::TableOf(std::vector<FeedStatus>& statuses) {
    return statuses.empty() ? EmptyTable : std::make_shared<const std::vector<FeedStatus>>(std::move(statuses));
}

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
    // The old table goes after the lock, with the last reader that holds it.
    FeedStatusTable table;
    try {
        table = TableOf(statuses);
    } catch (const std::bad_alloc&) {
        // Out of memory at the end of a pass: its messages still go in, without their statuses.
        table = EmptyTable;
    }
    Lock::Guard guard(storeLock_);
    messages_.swap(passList);
    statuses_.swap(table);
    if (cursor_ >= messages_.size()) cursor_ = 0;
    return passList;
}

void MessageStore::Empty(std::vector<FeedStatus> statuses) {
    FeedStatusTable table = TableOf(statuses);
    Empty([&] { statuses_.swap(table); });
}

FeedStatusTable MessageStore::StatusTable() {
    Lock::Guard guard(storeLock_);
    return statuses_;
}

size_t MessageStore::Size() {
    Lock::Guard guard(storeLock_);
    return messages_.size();
}
