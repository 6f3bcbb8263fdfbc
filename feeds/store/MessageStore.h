#pragma once
#include "feeds/store/FeedMessage.h"
#include "feeds/store/FeedStatus.h"
#include "feeds/store/RoundOrder.h"
#include "platform/Lock.h"
#include <cstdint>
#include <memory>
#include <vector>

// Each feed's last result, in list order, as one table that never changes:
// a reader holds it as long as it likes, and taking it copies nothing.
using FeedStatusTable = std::shared_ptr<const std::vector<FeedStatus>>;

// The messages of the last finished pass, the order of the round they make
// and the cursor of the next one to hand out, shared between the worker
// (replaces) and the user-interface thread (takes one at a time), and each
// feed's last result, which comes with the pass. StoreLock guards
// everything here.
class MessageStore {
public:
    MessageStore() = default;
    MessageStore(const MessageStore&) = delete;
    MessageStore& operator=(const MessageStore&) = delete;

    // A message taken, and whether it was the last of its round.
    struct Taken {
        FeedMessage message;
        bool endsRound = false;
    };

    // A copy of the message under the cursor (then advanced, with wrap-around),
    // or of the placeholder while the store is empty.
    FeedMessage NextMessage() { return Take(NoDate).message; }
    // The same, passing over messages older than the rules allow at now
    // (milliseconds since 1970 UTC; NoDate: no limit). When every message
    // is too old, a placeholder says so.
    Taken Take(int64_t now);

    // The rules of the round; a change arranges the messages anew, and a
    // change of order begins a new round.
    void SetRules(const RoundRules& rules);
    RoundRules Rules();

    // The store's content becomes the list, and the statuses of the pass's
    // feeds, in one step; feed by feed the cursor is kept when it is still in
    // range, else it starts again at 0; newest first the rest of the round is
    // the new list in its order without the stories told in the round so
    // far. Returns the previous content, so that the caller decides where its
    // release costs time.
    std::vector<FeedMessage> ReplaceMessages(std::vector<FeedMessage> passList, std::vector<FeedStatus>& statuses);

    // Each feed's result changes; the messages and the round stay as they are.
    void ReplaceStatuses(std::vector<FeedStatus> statuses);

    // Discards every message (the cursor keeps its value) and runs alsoLocked
    // while the lock is still held, so that the caller can change what the
    // same lock guards.
    template <class F>
    void Empty(F&& alsoLocked) {
        std::vector<FeedMessage> old;
        {
            Lock::Guard guard(storeLock_);
            old.swap(messages_);
            order_.clear();
            fullOrder_.clear();
            ForgetProgress();
            alsoLocked();
        }
    }
    // Empties the store for a new list, whose feeds have these statuses.
    void Empty(std::vector<FeedStatus> statuses);

    // Each feed's last result, in list order: the table as it stands, or a copy of it.
    FeedStatusTable StatusTable();
    std::vector<FeedStatus> Statuses() { return *StatusTable(); }

    // Where the next message of the round stands.
    uint32_t Cursor();
    // The messages of the round.
    size_t Size();

private:
    // The one empty table, made when the program starts: emptying the store
    // allocates nothing, even when memory has run out.
    static FeedStatusTable NoStatuses();
    static FeedStatusTable TableOf(std::vector<FeedStatus>& statuses);
    void ForgetProgress();

    Lock storeLock_;
    std::vector<FeedMessage> messages_;
    FeedStatusTable statuses_ = NoStatuses();
    RoundRules rules_;
    uint64_t rulesVersion_ = 0;
    // The rest of the round, and the whole round of the messages.
    std::vector<uint32_t> order_, fullOrder_;
    uint32_t cursor_ = 0;
    // Newest first: what the round has told, and the messages whose texts it refers to.
    RoundProgress progress_;
    std::vector<FeedMessage> told_;
};
