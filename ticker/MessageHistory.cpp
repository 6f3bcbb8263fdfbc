/*
 * Keeps shown messages in a deque, with one index that Back and Forward move and Taken sets to the
 * end.
 */
#include "ticker/MessageHistory.h"
#include "ticker/TickerState.h"

void MessageHistory::Taken(const FeedMessage& message) {
    if (HoldsPlace(message)) {
        // Shows nothing kept: Back returns to the last message.
        shown_ = kept_.size();
        return;
    }
    kept_.push_back(message);
    if (kept_.size() > Capacity) kept_.pop_front();
    // Set after the trim: the 257th message drops the first, leaving index 255.
    shown_ = kept_.size() - 1;
}

std::optional<FeedMessage> MessageHistory::Back() {
    if (shown_ == 0 || kept_.empty()) return std::nullopt;
    --shown_;
    return kept_[shown_];
}

std::optional<FeedMessage> MessageHistory::Forward() {
    // Adding to shown_ avoids size() - 1, which would wrap when nothing is kept.
    if (shown_ + 1 >= kept_.size()) return std::nullopt;
    ++shown_;
    return kept_[shown_];
}

void MessageHistory::Clear() {
    kept_.clear();
    shown_ = 0;
}
