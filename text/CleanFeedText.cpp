#include "text/CleanFeedText.h"

#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/PlainRowGroup.h"
#include "text/ReplaceAllMatches.h"
#include "text/UnitScans.h"

#include <new>
#include <optional>
#include <vector>

namespace {

// One step of the cleaner: a group of plain rows, a pattern row or the trim. A step can change the
// text only where certain units occur (the marks of its searches that are neither letters nor
// digits, which nearly every text holds): one pass over the text finds which marks occur, and steps
// whose marks are missing are not run. A step that changes the text may bring in the marks of its
// replacements.
struct Stage {
    std::optional<PlainRowGroup> plain;
    std::optional<Pattern> pattern;
    std::span<const CleanerRow> rows;
    std::u16string needsAll, needsAny, brings;  // marks; needsAny: any one of them will do
};

bool IsMark(char16_t unit) {
    const bool letter = (unit | 0x20) >= u'a' && (unit | 0x20) <= u'z', digit = unit >= u'0' && unit <= u'9';
    return unit < 128 && !letter && !digit;
}

void AddMarks(std::u16string& marks, std::u16string_view units) {
    for (char16_t unit : units)
        if (IsMark(unit) && marks.find(unit) == std::u16string::npos) marks += unit;
}

struct Cleaner {
    std::vector<Stage> stages;
    std::u16string marks;  // every mark some step needs, at most 32
    std::vector<uint32_t> needsAll, needsAny, brings;  // per step, as bits of `marks`

    uint32_t Bits(std::u16string_view units) const {
        uint32_t bits = 0;
        for (char16_t unit : units)
            if (const size_t at = marks.find(unit); at < 32) bits |= uint32_t(1) << at;
        return bits;
    }
};

// Built once for the whole process (thread-safe static initialisation), shared read-only.
const Cleaner& TheCleaner() {
    static const Cleaner cleaner = [] {
        Cleaner built;
        std::span<const CleanerRow> rows = CleanerRows();
        while (!rows.empty()) {
            const CleanerRow& row = rows[0];
            Stage stage;
            if (row.kind == CleanerRow::Kind::Plain) {
                stage.rows = PlainRowGroup::Take(rows);
                stage.plain.emplace(stage.rows);
                if (stage.rows.size() == 1) {
                    AddMarks(stage.needsAll, row.search);
                } else {
                    for (const CleanerRow& member : stage.rows) AddMarks(stage.needsAny, member.search.substr(0, 1));
                    if (stage.needsAny.size() != stage.rows.size()) stage.needsAny.clear();  // a row with no mark first
                }
            } else {
                stage.rows = rows.first(1);
                if (row.kind == CleanerRow::Kind::Pattern) stage.pattern = Pattern::Compile(row.search);
                if (stage.pattern) {
                    if (const Pattern::Delimited* shape = stage.pattern->DelimitedShape()) {
                        AddMarks(stage.needsAll, shape->prefix);
                        AddMarks(stage.needsAll, std::u16string_view(&shape->delimiter, 1));
                    } else if (!stage.pattern->RepeatedLiteral().empty()) {
                        AddMarks(stage.needsAll, stage.pattern->RepeatedLiteral());
                    } else {
                        AddMarks(stage.needsAll, stage.pattern->LiteralPrefix());
                    }
                }
            }
            for (const CleanerRow& member : stage.rows) AddMarks(stage.brings, member.replacement);
            rows = rows.subspan(stage.rows.size());
            AddMarks(built.marks, stage.needsAll);
            AddMarks(built.marks, stage.needsAny);
            built.stages.push_back(std::move(stage));
        }
        for (const Stage& stage : built.stages) {
            built.needsAll.push_back(built.Bits(stage.needsAll));
            built.needsAny.push_back(built.Bits(stage.needsAny));
            built.brings.push_back(built.Bits(stage.brings));
        }
        return built;
    }();
    return cleaner;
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

// Without the caller's matchers each pattern step makes its own on the stack, for this text only.
void Clean(std::u16string& text, PatternMatchers* matchers) {
    const Cleaner& cleaner = TheCleaner();
    uint32_t present = FindPresentUnits(text, cleaner.marks);
    for (size_t i = 0; i < cleaner.stages.size(); ++i) {
        const Stage& stage = cleaner.stages[i];
        if ((present & cleaner.needsAll[i]) != cleaner.needsAll[i]) continue;
        if (cleaner.needsAny[i] != 0 && (present & cleaner.needsAny[i]) == 0) continue;
        try {
            bool changed = false;
            if (stage.plain) changed = stage.plain->Apply(text);
            else if (stage.pattern) {
                const std::u16string_view replacement = stage.rows[0].replacement;
                changed = (matchers ? ReplaceAllMatches(text, matchers->For(*stage.pattern), replacement)
                                    : ReplaceAllMatches(text, *stage.pattern, replacement)) == ReplaceOutcome::Replaced;
            } else if (stage.rows[0].kind == CleanerRow::Kind::Trim) Trim(text, stage.rows[0].search);
            if (changed) present |= cleaner.brings[i];
        } catch (const std::bad_alloc&) {
            // A step that finds no memory leaves the text as it was; the rest still run.
        }
    }
}

}  // namespace

void CleanFeedText(std::u16string& text) { Clean(text, nullptr); }

void CleanFeedText(std::u16string& text, PatternMatchers& matchers) { Clean(text, &matchers); }
