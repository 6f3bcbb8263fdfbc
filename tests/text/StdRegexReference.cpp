/*
 * Translates the cleaner's patterns for std::wregex once, then runs the rows in table order, each
 * on the text the row before it left. Text goes from UTF-16 to wide and back one unit at a time,
 * so an index means the same in both forms. The single search works apart from the rows.
 */
#include "tests/text/StdRegexReference.h"

#include "text/CleanerRows.h"
#include "text/ReplaceAllOccurrences.h"

#include <vector>

// A dot inside a class is literal already and is copied as it is: "a.[.]" becomes "a[\s\S][.]".
std::wstring ToStdRegexPattern(std::u16string_view pattern) {
    std::wstring out;
    bool inClass = false;
    for (char16_t c : pattern) {
        if (inClass) {
            if (c == u']') inClass = false;
        } else if (c == u'[') {
            inClass = true;
        } else if (c == u'.') {
            out += L"[\\s\\S]";
            continue;
        }
        out += static_cast<wchar_t>(c);
    }
    return out;
}

std::wstring ToWide(std::u16string_view text) { return {text.begin(), text.end()}; }

std::u16string ToUtf16(std::wstring_view text) {
    std::u16string out;
    for (wchar_t c : text) out += static_cast<char16_t>(c);
    return out;
}

bool StdRegexFind(const std::wregex& regex, std::wstring_view text, size_t from, size_t& start, size_t& end) {
    std::match_results<std::wstring_view::const_iterator> match;
    if (!std::regex_search(text.begin() + from, text.end(), match, regex)) return false;
    // position(0) counts from `from`: with from 5, a match at 2 of length 3 gives 7 and 10.
    start = from + static_cast<size_t>(match.position(0));
    end = start + static_cast<size_t>(match.length(0));
    return true;
}

void StdRegexCleanFeedText(std::u16string& text) {
    static const std::vector<std::wregex> compiled = [] {
        std::vector<std::wregex> patterns;
        // Rows of other kinds get an entry that is never run, so that compiled[i] belongs to
        // rows[i].
        for (const CleanerRow& row : CleanerRows())
            patterns.emplace_back(row.kind == CleanerRow::Kind::Pattern ? ToStdRegexPattern(row.search) : L"x");
        return patterns;
    }();
    const auto rows = CleanerRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CleanerRow& row = rows[i];
        if (row.kind == CleanerRow::Kind::Plain) {
            ReplaceAllOccurrences(text, row.search, row.replacement);
        } else if (row.kind == CleanerRow::Kind::Pattern) {
            text = ToUtf16(std::regex_replace(ToWide(text), compiled[i], ToWide(row.replacement)));
        } else {
            // The set " -" trims " -ab- " to "ab"; a text of nothing but the set is emptied by the
            // first erase.
            const size_t last = text.find_last_not_of(row.search);
            text.erase(last == std::u16string::npos ? 0 : last + 1);
            text.erase(0, text.find_first_not_of(row.search));
        }
    }
}
