#pragma once
#include "feeds/store/FeedMessage.h"
#include "text/PatternMatchers.h"
#include <optional>
#include <string>
#include <string_view>

// What a format found of one item, as the document wrote it.
struct ItemFields {
    std::u16string link;         // resolved where the format resolves links
    std::u16string description;  // the item's own text: RSS description; Atom summary or content; JSON's text members
    std::u16string title;
    std::u16string date;
    std::u16string identity;  // RSS guid, Atom id, JSON id
    // The description is HTML whose script and style elements show nothing;
    // they go after the test for a description, so that such an item still shows.
    bool htmlDescription = false;
};

// The message of one item, by the same rules in every format: the cleaned
// description as its text; without one, the title stands for it where the
// format always let it (titleStandsForText: Atom, JSON Feed), and elsewhere
// the item is kept for the headline modes only (TitleOnly). An item with
// neither makes no message. The headline is the cleaned and cut title, the
// date the one ReadFeedDate reads, and the identity the item's own, else its
// link.
std::optional<FeedMessage> ItemMessage(ItemFields item, bool titleStandsForText, const SharedText& source);
// The same with the caller's matchers, kept across the items of its feed.
std::optional<FeedMessage> ItemMessage(ItemFields item, bool titleStandsForText, const SharedText& source,
                                       PatternMatchers& matchers);

// A feed's name: its own title, cleaned and cut, else the host of its
// address (never the address's user part or port); empty when neither.
SharedText FeedSource(std::u16string title, std::u16string_view feedUrl);
