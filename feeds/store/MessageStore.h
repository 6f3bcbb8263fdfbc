#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/store/FeedStatus.h"
#include "platform/Lock.h"
#include <cstdint>
#include <memory>
#include <vector>

// Each feed's last result, in list order, as one table that never changes:
// a reader holds it as long as it likes, and taking it copies nothing.
using FeedStatusTable = std::shared_ptr<const std::vector<FeedStatus>>;

// The messages of the last finished pass and the cursor of the next one to
// hand out, shared between the worker (replaces) and the user-interface
// thread (takes one at a time), and each feed's last result, which comes
// with the pass. StoreLock guards everything here.
class MessageStore {
public:
    MessageStore() = default;
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // A copy of the message under the cursor (then advanced, with wrap-around),
    // or of the placeholder while the store is empty.
    FeedMessage NextMessage();

    // The store's content becomes the list, and the statuses of the pass's
    // feeds, in one step; the cursor is kept when it is still in range, else
    // it starts again at 0. Returns the previous content, so that the caller
    // decides where its release costs time.
    std::vector<FeedMessage> ReplaceMessages(std::vector<FeedMessage> passList, std::vector<FeedStatus>& statuses);

    // Discards every message (the cursor keeps its value) and runs alsoLocked
    // while the lock is still held, so that the caller can change what the
    // same lock guards.
    template <class F>
    void Empty(F&& alsoLocked) {
        std::vector<FeedMessage> old;
        {
            Lock::Guard guard(storeLock_);
            old.swap(messages_);
            alsoLocked();
        }
    }
    // Empties the store for a new list, whose feeds have these statuses.
    void Empty(std::vector<FeedStatus> statuses);

    // Each feed's last result, in list order: the table as it stands, or a copy of it.
    FeedStatusTable StatusTable();
    std::vector<FeedStatus> Statuses() { return *StatusTable(); }

    size_t Size();

private:
    // The one empty table, made when the program starts: emptying the store
    // allocates nothing, even when memory has run out.
    static FeedStatusTable NoStatuses();
    static FeedStatusTable TableOf(std::vector<FeedStatus>& statuses);

    Lock storeLock_;
    std::vector<FeedMessage> messages_;
    FeedStatusTable statuses_ = NoStatuses();
    uint32_t cursor_ = 0;
};
