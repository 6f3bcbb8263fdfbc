/*
 * Replaces a literal in UTF-16 text by walking from match to match with FindText: equal lengths
 * are overwritten in place, other lengths are rebuilt in a second string that is swapped in at the
 * end.
 */
#include "text/ReplaceAllOccurrences.h"

#include "text/UnitScans.h"

bool ReplaceAllOccurrences(std::u16string& text, std::u16string_view search, std::u16string_view replacement) {
    if (search.empty()) return false;
    size_t found = FindText(text, 0, search);
    if (found == std::u16string::npos) return false;
    if (search.size() == replacement.size()) {
        // Same length: rewrite in place.
        do {
            text.replace(found, search.size(), replacement);
            found = FindText(text, found + replacement.size(), search);
        } while (found != std::u16string::npos);
        return true;
    }
    std::u16string result;
    result.reserve(text.size());
    size_t copied = 0;
    do {
        // Replacing "ab" by "x" in "abcab" appends nothing, "x", then "c" and "x".
        result.append(text, copied, found - copied);
        result.append(replacement);
        copied = found + search.size();
        found = FindText(text, copied, search);
    } while (found != std::u16string::npos);
    result.append(text, copied);
    text.swap(result);
    return true;
}
