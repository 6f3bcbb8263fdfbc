#pragma once
#include <cstddef>
#include <string_view>

// A document's own internal subset may declare entities, and a handful of
// nested declarations can expand to gigabytes (the "billion laughs"). Before a
// feed reaches the parser, the entity references of its content are summed
// with the expanded size of each entity; a document over the limit, or with
// entities that refer to themselves or nest unreasonably deep, is refused.
inline constexpr size_t MaxEntityExpansion = size_t(1) << 20;  // code units

bool EntityExpansionWithinLimit(std::u16string_view document, size_t limit = MaxEntityExpansion);
