#pragma once
#include <string>
#include <string_view>
#include <vector>

// The rules of moving a feed list in and out as OPML, apart from files and
// the XML parser: which of a file's addresses join the list, and the OPML 2.0
// document a list is written as.

// What an import makes of the addresses a file names, in the file's order.
struct FeedImport {
    // The list, with the new addresses after the old ones.
    std::vector<std::u16string> List;
    std::vector<std::u16string> Added;
    // Already in the list, or named earlier in the file.
    std::vector<std::u16string> AlreadyListed;
    // What the options page would not take (too short, no "."), or what
    // would split into other addresses in the list string.
    std::vector<std::u16string> Refused;
    // The list would have grown past maxUnits (as a list string): the merge
    // stopped at the first address that did not fit, and List is not to be taken.
    bool TooLong = false;
};

// Each address is checked (and trimmed) as the options page checks one. Linear
// in the addresses: the ones present are looked up in a set, and the merge
// stops as soon as the list string would pass maxUnits.
FeedImport MergeFeedAddresses(const std::vector<std::u16string>& list, const std::vector<std::u16string>& found,
                              size_t maxUnits);

// An OPML 2.0 document in UTF-8 with one outline per address. An address
// that XML 1.0 cannot hold (a control character, half a surrogate pair) is
// left out and named in leftOut.
std::string WriteOpml(const std::vector<std::u16string>& list, std::vector<std::u16string>& leftOut);
