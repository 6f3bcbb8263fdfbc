#pragma once
#include "text/CleanerRows.h"
#include "text/UnitScans.h"

#include <span>
#include <string>
#include <vector>

// Consecutive plain rows that one left-to-right pass can apply with the same result as applying
// them one after the other. That holds when every replacement is one unit, and no search holds a
// replacement or the first unit of any row of the group anywhere but at its start: then no match
// can reach across a place another row of the group has changed, and at each place the rows are
// simply tried in their order, each on what the ones before it left there.
class PlainRowGroup {
public:
    // The longest group that begins with rows[0] (at least that row, if it is plain).
    static std::span<const CleanerRow> Take(std::span<const CleanerRow> rows);

    explicit PlainRowGroup(std::span<const CleanerRow> rows);
    // Whether anything was replaced.
    bool Apply(std::u16string& text) const;

private:
    std::span<const CleanerRow> rows_;
    UnitSet firstUnits_;  // of the rows' searches, when there are few enough for a vector scan
    bool fewFirstUnits_ = true;
    bool firstUnit_[128] = {};  // ASCII first units of the rows' searches
    bool firstBeyondAscii_ = false;
    std::vector<uint32_t> rowsByFirstUnit_[129];  // row indices in order; [128] for units beyond ASCII
};
