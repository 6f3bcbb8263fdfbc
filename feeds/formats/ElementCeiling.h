#pragma once
#include <cstddef>
#include <optional>
#include <string_view>

// Deeper than any feed; the parser refuses documents nested beyond it.
inline constexpr long MaxFeedElementDepth = 256;

// At most how many elements of a local name the parse of a text can hold:
// the start tags "<name" that the text shows (and "<prefix:name" too when
// any prefix counts), each followed by something that ends a name. Some may
// stand in a comment, a CDATA section or an instruction, so the count may be
// more than the parser finds, never less. Unknown when the text has a
// document type declaration anywhere: its entities could make elements that
// no start tag shows.
std::optional<size_t> MostElementsNamed(std::u16string_view text, std::u16string_view localName, bool anyPrefix);
