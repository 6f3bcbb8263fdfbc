#pragma once
#include <string>
#include <string_view>

// Replaces every occurrence of `search` (exact, case-sensitive), found left to right without
// overlapping; what is inserted is not searched again. Returns whether anything was replaced.
bool ReplaceAllOccurrences(std::u16string& text, std::u16string_view search, std::u16string_view replacement);
