// The decoder and the cleaner on arbitrary bytes, under AddressSanitizer: no crash, no hang, the
// promised shape of the result, the same result as the rows applied one by one with our machine
// alone (no groups of rows, no searches by scans, no steps left out) and as with matchers kept from
// earlier inputs, and on short texts the same as the standard engine's cleaner.
#include "tests/text/StdRegexReference.h"
#include "text/CleanFeedText.h"
#include "text/CleanerRows.h"
#include "text/FeedTextDecoder.h"
#include "text/Pattern.h"
#include "text/ReplaceAllMatches.h"
#include "text/ReplaceAllOccurrences.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void RowByRowWithTheMachine(std::u16string& text) {
    static const std::vector<std::optional<Pattern>> patterns = [] {
        std::vector<std::optional<Pattern>> compiled;
        for (const CleanerRow& row : CleanerRows())
            compiled.push_back(row.kind == CleanerRow::Kind::Pattern
                                   ? Pattern::Compile(row.search, Pattern::Searches::MachineOnly)
                                   : std::nullopt);
        return compiled;
    }();
    const auto rows = CleanerRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].kind == CleanerRow::Kind::Plain) {
            ReplaceAllOccurrences(text, rows[i].search, rows[i].replacement);
        } else if (rows[i].kind == CleanerRow::Kind::Pattern) {
            ReplaceAllMatches(text, *patterns[i], rows[i].replacement);
        } else {
            const size_t last = text.find_last_not_of(rows[i].search);
            text.erase(last == std::u16string::npos ? 0 : last + 1);
            text.erase(0, text.find_first_not_of(rows[i].search));
        }
    }
}

void CleanAndCheck(std::u16string text) {
    std::u16string reference = text, plain = text, kept = text;
    CleanFeedText(text);
    RowByRowWithTheMachine(plain);
    Check(plain == text);
    // Matchers kept across every input of the run clean each one as fresh ones do.
    static PatternMatchers matchers;
    CleanFeedText(kept, matchers);
    Check(kept == text);
    for (char16_t c : u"\r\n\t\b")
        if (c) Check(text.find(c) == std::u16string::npos);
    Check(text.find(u"  ") == std::u16string::npos);
    Check(text.empty() || (text.front() != u' ' && text.front() != u'-' && text.back() != u' ' && text.back() != u'-'));
    // The standard engine backtracks exponentially on "<" and line feeds without a ">" (both branches
    // of "([^>]|\n)" take a line feed), so it only checks texts with few of them.
    if (reference.size() <= 400 && std::count(reference.begin(), reference.end(), u'\n') <= 8) {
        StdRegexCleanFeedText(reference);
        Check(reference == text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    // As the download delivers it: the body and one zero byte.
    std::vector<unsigned char> body(bytes, bytes + size);
    body.push_back(0);
    const std::u16string decoded = DecodeFeedText(body.data(), size);
    Check(decoded.find(u'\0') == std::u16string::npos);
    CleanAndCheck(decoded);
    // The same bytes read as UTF-16 reach every code unit, lone surrogates included.
    std::u16string units(size / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i) units[i] = char16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    CleanAndCheck(units);
    return 0;
}
