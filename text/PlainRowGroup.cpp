/*
 * Replaces the searches of several rows in one pass over a text, with the result of running the
 * rows one after another. Take cuts the longest combinable group off the front of a row list, the
 * constructor indexes its rows by the first unit of their searches, and Apply scans for those
 * units and rewrites the text. The group is a view, so the caller's rows must outlive it.
 */
#include "text/PlainRowGroup.h"

#include "text/UnitScans.h"
#include "text/InPlaceRewrite.h"

#include <vector>

namespace {

// Every ordered pair is tested, because a new row can also break a row already in the group. A row
// is paired with itself too: "aa" holds its own first unit again and so never joins.
bool Joins(std::span<const CleanerRow> group, const CleanerRow& row) {
    if (row.kind != CleanerRow::Kind::Plain || row.search.empty() || row.replacement.size() != 1) return false;
    std::vector<const CleanerRow*> members;
    for (const CleanerRow& member : group) members.push_back(&member);
    members.push_back(&row);
    for (const CleanerRow* a : members)
        for (const CleanerRow* b : members) {
            const std::u16string_view inner = a->search.substr(1);
            if (inner.find(b->search[0]) != std::u16string_view::npos) return false;
            if (inner.find(b->replacement[0]) != std::u16string_view::npos) return false;
        }
    return true;
}

}  // namespace

std::span<const CleanerRow> PlainRowGroup::Take(std::span<const CleanerRow> rows) {
    size_t count = 1;
    // A first row that fails the test still comes back, as a group of one.
    if (Joins({}, rows[0]))
        while (count < rows.size() && Joins(rows.first(count), rows[count])) ++count;
    return rows.first(count);
}

PlainRowGroup::PlainRowGroup(std::span<const CleanerRow> rows) : rows_(rows) {
    for (const CleanerRow& row : rows) {
        const char16_t first = row.search[0];
        if (first < 128) firstUnit_[first] = true;
        else firstBeyondAscii_ = true;
        // Once Add refuses a unit the set is incomplete, and Apply uses the tables instead.
        fewFirstUnits_ = fewFirstUnits_ && firstUnits_.Add(first);
        rowsByFirstUnit_[first < 128 ? first : 128].push_back(static_cast<uint32_t>(&row - rows.data()));
    }
}

// Every replacement is one unit and every search at least one, so the text is rewritten in place.
bool PlainRowGroup::Apply(std::u16string& text) const {
    InPlaceRewrite rewrite(text);
    bool changed = false;
    const std::u16string_view units = text;
    const size_t length = units.size();
    if (rows_.size() == 1) {
        const CleanerRow& row = rows_[0];
        for (size_t at = FindText(units, 0, row.search); at != std::u16string_view::npos;
             at = FindText(units, at + row.search.size(), row.search)) {
            rewrite.Replace(at, at + row.search.size(), row.replacement);
            changed = true;
        }
        rewrite.Finish();
        return changed;
    }
    for (size_t at = 0; at < length;) {
        if (fewFirstUnits_) {
            at = FindAnyOf(units, at, firstUnits_);
            if (at == std::u16string_view::npos) break;
        } else {
            while (at < length && (units[at] < 128 ? !firstUnit_[units[at]] : !firstBeyondAscii_)) ++at;
            if (at == length) break;
        }
        // The text at this place is `current` followed by the original text from `rest`.
        char16_t current = units[at];
        size_t rest = at + 1;
        bool replaced = false;
        uint32_t next = 0;  // rows before this one are done at this place
        // With "ab" to "c" and then "cd" to "e", the text "abd" first becomes "c" with rest at
        // "d", then "e" with rest at the end.
        for (bool again = true; again;) {
            again = false;
            for (uint32_t index : rowsByFirstUnit_[current < 128 ? current : 128]) {
                const CleanerRow& row = rows_[index];
                // Skipping earlier rows matches separate passes: a row never sees what a later one
                // produced. Units beyond ASCII share one bucket, hence the comparison of the first
                // unit.
                if (index < next || row.search[0] != current) continue;
                const std::u16string_view tail = row.search.substr(1);
                if (units.compare(rest, tail.size(), tail) != 0) continue;
                current = row.replacement[0];
                rest += tail.size();
                replaced = again = true;
                next = index + 1;
                break;  // the rows after it see the unit it left here
            }
        }
        if (replaced) rewrite.Replace(at, rest, std::u16string_view(&current, 1));
        changed = changed || replaced;
        at = rest;
    }
    rewrite.Finish();
    return changed;
}
