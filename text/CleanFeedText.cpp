#include "text/CleanFeedText.h"

#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/ReplaceAllMatches.h"
#include "text/ReplaceAllOccurrences.h"

#include <new>
#include <optional>
#include <vector>

namespace {

// Compiled once for the whole process (thread-safe static initialisation), shared read-only.
const std::vector<std::optional<Pattern>>& CompiledRows() {
    static const std::vector<std::optional<Pattern>> compiled = [] {
        std::vector<std::optional<Pattern>> patterns;
        for (const CleanerRow& row : CleanerRows())
            patterns.push_back(row.kind == CleanerRow::Kind::Pattern ? Pattern::Compile(row.search) : std::nullopt);
        return patterns;
    }();
    return compiled;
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
    const auto rows = CleanerRows();
    const auto& compiled = CompiledRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CleanerRow& row = rows[i];
        try {
            switch (row.kind) {
            case CleanerRow::Kind::Plain: ReplaceAllOccurrences(text, row.search, row.replacement); break;
            case CleanerRow::Kind::Pattern:
                if (compiled[i]) ReplaceAllMatches(text, *compiled[i], row.replacement);
                break;
            case CleanerRow::Kind::Trim: Trim(text, row.search); break;
            }
        } catch (const std::bad_alloc&) {
            // A row that finds no memory leaves the text as it was; the rest still run.
        }
    }
}
