#pragma once
#include "feeds/store/SharedText.h"
#include <cstddef>
#include <cstdint>
#include <vector>

// No date: the item had none, or none that could be read.
inline constexpr int64_t NoDate = INT64_MIN;

// One message of the ticker: a value record; copies share no mutable state.
// A message that only holds the place of news (a feed that could not be
// read) is taken over by the next message as soon as one comes. Text is
// what the message shows of its item by default; the rest lets the ticker
// show the headline, where it comes from and how old it is instead.
struct FeedMessage {
    SharedText Link;
    SharedText Text;
    bool Placeholder = false;
    // The item's cleaned and cut title; empty when it has none.
    SharedText Headline{};
    // The feed's own title, else its address's host.
    SharedText Source{};
    // What names the story (guid, Atom or JSON id); empty when the item names none.
    SharedText Identity{};
    // Milliseconds since 1970 UTC, or NoDate.
    int64_t Date = NoDate;
    // The feed's place in the list.
    uint32_t Feed = 0;
    // An item with a title and no text of its own: shown only where headlines are.
    bool TitleOnly = false;
    // Text is the item's description (not its title standing in for one).
    bool TextIsDescription = true;
    friend bool operator==(const FeedMessage& a, const FeedMessage& b) {
        return a.Link == b.Link && a.Text == b.Text && a.Placeholder == b.Placeholder && a.Headline == b.Headline &&
               a.Source == b.Source && a.Identity == b.Identity && a.Date == b.Date && a.Feed == b.Feed &&
               a.TitleOnly == b.TitleOnly && a.TextIsDescription == b.TextIsDescription;
    }
};

inline constexpr char16_t PlaceholderText[] = u"Connecting...";
// The text of an item whose text cleans to nothing, so that the ticker still shows it.
inline constexpr char16_t FeedNotReadableText[] = u"Feed not readable";

// Handed out while the store is empty.
FeedMessage PlaceholderMessage();

// Whether the ticker shows the message: a title-only item only where headlines are shown.
inline bool Shown(const FeedMessage& message, bool titleOnlyShown) { return titleOnlyShown || !message.TitleOnly; }
// How many of the messages the ticker shows.
size_t ShownCount(const std::vector<FeedMessage>& messages, bool titleOnlyShown);
