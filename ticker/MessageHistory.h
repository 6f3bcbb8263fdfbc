#pragma once
#include "feeds/store/FeedMessage.h"
#include <cstddef>
#include <deque>
#include <optional>

// The messages of the round that the strip has shown, so that the reader can
// step back to an earlier one and forward again before the ticker takes new
// ones from the store. Only news is kept: a placeholder is no message to
// return to. The oldest go once Capacity are kept.
class MessageHistory {
public:
    static constexpr size_t Capacity = 256;

    // A message just taken from the store: it becomes the last and the one shown.
    void Taken(const FeedMessage& message);
    // The message before the one shown, which then is the one shown; none at the first.
    std::optional<FeedMessage> Back();
    // The message after the one shown, when the reader stepped back; none
    // when the one shown is the last, and the next must come from the store.
    std::optional<FeedMessage> Forward();
    // A new feed list starts a new round.
    void Clear();

    size_t Size() const { return kept_.size(); }

private:
    std::deque<FeedMessage> kept_;
    // The index of the message shown, or kept_.size() when none of them is.
    size_t shown_ = 0;
};
