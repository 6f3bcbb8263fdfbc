// Our pattern engine against RE2 on the cleaner's seven pattern rows: on the texts each row sees when
// the corpus is cleaned, and on the hostile shapes. Both run the same replace-all (RE2 on the text as
// UTF-8); the results are compared before anything is timed. Native only: RE2 is this benchmark's
// peer, nothing else links it. Prints "name: value unit" lines.
#include "bench/CleanerBenchSupport.h"
#include "bench/CleanerCorpus.h"
#include "text/CleanFeedText.h"
#include "text/CleanerRows.h"
#include "text/Pattern.h"
#include "text/ReplaceAllMatches.h"
#include "text/ReplaceAllOccurrences.h"
#include "text/Utf8Text.h"

#include <re2/re2.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// One pattern row, compiled by both engines.
struct PeerRow {
    int number;  // the row's place in the cleaner, from 1
    const CleanerRow* row;
    Pattern ours;
    std::unique_ptr<RE2> theirs;
    std::string replacement;
};

std::vector<PeerRow> CompileRows() {
    RE2::Options options;
    options.set_dot_nl(true);  // "." takes line breaks, as in our patterns
    options.set_log_errors(false);
    options.set_max_mem(int64_t(1) << 30);  // room enough that its DFA never gives up on a long text
    std::vector<PeerRow> rows;
    const auto all = CleanerRows();
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].kind != CleanerRow::Kind::Pattern) continue;
        auto theirs = std::make_unique<RE2>(ToUtf8(all[i].search), options);
        if (!theirs->ok()) std::fprintf(stderr, "RE2 refuses row %zu\n", i + 1);
        rows.push_back({int(i + 1), &all[i], *Pattern::Compile(all[i].search), std::move(theirs),
                        ToUtf8(all[i].replacement)});
    }
    return rows;
}

// The text each pattern row sees when `text` is cleaned row by row, in row order.
std::vector<std::u16string> PatternRowInputs(std::u16string text, const std::vector<PeerRow>& rows) {
    std::vector<std::u16string> inputs;
    size_t next = 0;
    for (const CleanerRow& row : CleanerRows()) {
        if (row.kind == CleanerRow::Kind::Plain) {
            ReplaceAllOccurrences(text, row.search, row.replacement);
        } else if (row.kind == CleanerRow::Kind::Pattern) {
            inputs.push_back(text);
            ReplaceAllMatches(text, rows[next++].ours, row.replacement);
        }
    }
    return inputs;
}

// Both engines on the same texts: the disagreements, then the best time of each over all texts.
struct Duel {
    int disagreements = 0;
    double ours = 0, theirs = 0;
};

Duel Run(const PeerRow& row, const std::vector<std::u16string>& texts, double budget) {
    std::vector<std::string> texts8;
    for (const auto& t : texts) texts8.push_back(ToUtf8(t));
    Duel duel;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::u16string ours = texts[i];
        ReplaceAllMatches(ours, row.ours, row.row->replacement);
        std::string theirs = texts8[i];
        RE2::GlobalReplace(&theirs, *row.theirs, row.replacement);
        duel.disagreements += ours != ToUtf16(theirs);
    }
    std::vector<std::u16string> work(texts.size());
    std::vector<std::string> work8(texts.size());
    // Each engine in turn, three rounds, best of all: a busy moment of the machine counts less.
    duel.ours = duel.theirs = 1e300;
    for (int round = 0; round < 3; ++round) {
        duel.ours = std::min(duel.ours, BestTime([&] { for (size_t i = 0; i < texts.size(); ++i) work[i] = texts[i]; },
            [&] { for (auto& t : work) ReplaceAllMatches(t, row.ours, row.row->replacement); }, 3, budget));
        duel.theirs = std::min(duel.theirs, BestTime([&] { for (size_t i = 0; i < texts.size(); ++i) work8[i] = texts8[i]; },
            [&] { for (auto& t : work8) RE2::GlobalReplace(&t, *row.theirs, row.replacement); }, 3, budget));
    }
    return duel;
}

// The whole cleaner on sizes doubling from 256 Ki to 8 Mi characters of a shape: the exponent of
// size fitted to the times.
double GrowthExponent(const HostileShape& shape) {
    return FitExponent(GrowthTimes(CleanFeedText, shape.unit, size_t(256) << 10, size_t(8) << 20, 1e9, 3));
}

}  // namespace

int main() {
    const std::vector<PeerRow> rows = CompileRows();
    int disagreements = 0;
    double lowestRow = 1e300, lowestShape = 1e300, lowestCell = 1e300;
    int cellsBelowOne = 0;
    auto report = [&](const std::string& name, const Duel& duel, size_t units) {
        disagreements += duel.disagreements;
        PrintFigure(name + "-ours", double(units) / duel.ours / 1e6, "Mchar/s");
        PrintFigure(name + "-re2", double(units) / duel.theirs / 1e6, "Mchar/s");
        PrintFigure(name + "-ratio", duel.theirs / duel.ours, "x");
        return duel.theirs / duel.ours;
    };

    // The corpus, each row on what it sees there.
    std::vector<std::vector<std::u16string>> seen(rows.size());
    for (const std::u16string& d : MakeCleanerCorpus(20240601, 400)) {
        const auto inputs = PatternRowInputs(d, rows);
        for (size_t r = 0; r < rows.size(); ++r) seen[r].push_back(inputs[r]);
    }
    for (size_t r = 0; r < rows.size(); ++r) {
        size_t units = 0;
        for (const auto& t : seen[r]) units += t.size();
        lowestRow = std::min(lowestRow, report("peer-corpus-row-" + std::to_string(rows[r].number), Run(rows[r], seen[r], 0.1), units));
    }

    // A mebicharacter of each shape, cleaned: each row on what it sees there, and the seven together.
    for (const HostileShape& shape : HostileShapes()) {
        const auto inputs = PatternRowInputs(Repeat(shape.unit, size_t(1) << 20), rows);
        Duel all;
        size_t units = 0;
        for (size_t r = 0; r < rows.size(); ++r) {
            const Duel duel = Run(rows[r], {inputs[r]}, 0.05);
            const double ratio =
                report(std::string("peer-") + shape.name + "-row-" + std::to_string(rows[r].number), duel, inputs[r].size());
            lowestCell = std::min(lowestCell, ratio);
            cellsBelowOne += ratio < 1;
            all.ours += duel.ours;
            all.theirs += duel.theirs;
            units += inputs[r].size();
        }
        lowestShape = std::min(lowestShape, report(std::string("peer-") + shape.name + "-rows", all, units));
        disagreements -= all.disagreements;  // counted with the rows already
    }
    PrintFigure("peer-disagreements", disagreements, "count");
    PrintFigure("peer-lowest-corpus-row-ratio", lowestRow, "x");
    PrintFigure("peer-lowest-shape-ratio", lowestShape, "x");
    PrintFigure("peer-lowest-shape-row-ratio", lowestCell, "x");
    // Where a shape lacks the unit a row's literal starts with, RE2 makes one memchr over the UTF-8
    // text, half the bytes our UTF-16 scan must read.
    PrintFigure("peer-shape-rows-below-1", cellsBelowOne, "count");
    PrintFigure("peer-corpus-rows-and-shapes-at-least-1", lowestRow >= 1 && lowestShape >= 1 && disagreements == 0 ? 1 : 0,
                "met");

    // Growth of the whole cleaner on each shape.
    double steepest = 0;
    for (const HostileShape& shape : HostileShapes()) {
        const double exponent = GrowthExponent(shape);
        PrintFigure(std::string("native-growth-") + shape.name + "-fitted", exponent, "exponent");
        steepest = std::max(steepest, exponent);
    }
    PrintFigure("native-growth-steepest-fitted", steepest, "exponent");
    PrintFigure("native-growth-fitted-at-most-1.15", steepest <= 1.15 ? 1 : 0, "met");
    return 0;
}
