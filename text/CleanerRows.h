#pragma once
#include <span>
#include <string_view>

// The cleaner's rules, applied in this order, each to the whole text.
struct CleanerRow {
    enum class Kind { Plain, Pattern, Trim };
    Kind kind;
    std::u16string_view search;       // Trim: the set of characters to remove from both ends
    std::u16string_view replacement;  // Trim: unused
};

std::span<const CleanerRow> CleanerRows();
