#pragma once
#include "feeds/store/SharedText.h"

// One message of the ticker: a value record; copies share no mutable state.
// A message that only holds the place of news (a feed that could not be
// read) is taken over by the next message as soon as one comes.
struct FeedMessage {
    SharedText Link;
    SharedText Text;
    bool Placeholder = false;
    friend bool operator==(const FeedMessage& a, const FeedMessage& b) {
        return a.Link == b.Link && a.Text == b.Text && a.Placeholder == b.Placeholder;
    }
};

inline constexpr char16_t PlaceholderText[] = u"Connecting...";
// The text of an item whose text cleans to nothing, so that the ticker still shows it.
inline constexpr char16_t FeedNotReadableText[] = u"Feed not readable";

// Handed out while the store is empty.
FeedMessage PlaceholderMessage();
