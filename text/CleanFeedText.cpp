#include "text/CleanFeedText.h"

#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/PlainRowGroup.h"
#include "text/ReplaceAllMatches.h"

#include <new>
#include <optional>
#include <vector>

namespace {

// One step of the cleaner: a group of plain rows, a pattern row or the trim.
struct Stage {
    std::optional<PlainRowGroup> plain;
    std::optional<Pattern> pattern;
    const CleanerRow* row;
};

// Built once for the whole process (thread-safe static initialisation), shared read-only.
const std::vector<Stage>& Stages() {
    static const std::vector<Stage> stages = [] {
        std::vector<Stage> built;
        std::span<const CleanerRow> rows = CleanerRows();
        while (!rows.empty()) {
            const CleanerRow& row = rows[0];
            if (row.kind == CleanerRow::Kind::Plain) {
                const auto group = PlainRowGroup::Take(rows);
                built.push_back({PlainRowGroup(group), std::nullopt, &row});
                rows = rows.subspan(group.size());
                continue;
            }
            built.push_back({std::nullopt,
                             row.kind == CleanerRow::Kind::Pattern ? Pattern::Compile(row.search) : std::nullopt, &row});
            rows = rows.subspan(1);
        }
        return built;
    }();
    return stages;
}

// Removes characters of the set from the end first, then from the start.
void Trim(std::u16string& text, std::u16string_view set) {
    const size_t last = text.find_last_not_of(set);
    if (last == std::u16string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    text.erase(0, text.find_first_not_of(set));
}

}  // namespace

void CleanFeedText(std::u16string& text) {
    for (const Stage& stage : Stages()) {
        try {
            if (stage.plain) stage.plain->Apply(text);
            else if (stage.pattern) ReplaceAllMatches(text, *stage.pattern, stage.row->replacement);
            else if (stage.row->kind == CleanerRow::Kind::Trim) Trim(text, stage.row->search);
        } catch (const std::bad_alloc&) {
            // A step that finds no memory leaves the text as it was; the rest still run.
        }
    }
}
