#pragma once
#include "feeds/SharedText.h"

// One message of the ticker: a value record; copies share no mutable state.
struct FeedMessage {
    SharedText Link;
    SharedText Text;
    friend bool operator==(const FeedMessage& a, const FeedMessage& b) { return a.Link == b.Link && a.Text == b.Text; }
};

inline constexpr char16_t PlaceholderText[] = u"Connecting...";

// Handed out while the store is empty.
FeedMessage PlaceholderMessage();
