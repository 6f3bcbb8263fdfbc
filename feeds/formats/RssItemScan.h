#pragma once
#include "feeds/formats/ItemMessage.h"
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the reading of RSS takes from a document, found in its text alone.
struct ScannedRss {
    // The value of the first element named "title" whose parent is named
    // "channel", in document order ("//channel/title"); empty without one.
    std::u16string feedTitle;
    // Every item with a description or a title, in document order, each
    // field as the reading takes it from the item's first child of its name.
    std::vector<ItemFields> items;
    // Every element named "item", as "//item" counts them.
    size_t count = 0;
};

// The items of an RSS document as the parser's tree gives them (names as
// written, values as the parser's typed value of each element), read from
// the text the parser reads, for a text the parser accepts. Nothing
// whenever the text holds what the scan cannot show to give exactly that:
// a null character (the parser's text ends at one), a document type
// declaration, typed or space-preserving values, a value
// of mixed content, white space where the parser's normalisation would
// decide, an element's prefix that no declaration binds, an item inside an
// item, or anything it does not understand.
std::optional<ScannedRss> ScanRssItems(std::u16string_view text);
