#pragma once
// The C++ standard library's ECMAScript engine, run on our patterns: the reference that tests, the
// fuzz targets and the benchmarks hold our engine against.
#include <regex>
#include <string>
#include <string_view>

// Our pattern as an ECMAScript pattern: "." becomes "[\s\S]" so that it matches line breaks too.
std::wstring ToStdRegexPattern(std::u16string_view pattern);

std::wstring ToWide(std::u16string_view text);
std::u16string ToUtf16(std::wstring_view text);

// The first match at `from` or later, as ECMAScript finds it; false when there is none.
bool StdRegexFind(const std::wregex& regex, std::wstring_view text, size_t from, size_t& start, size_t& end);

// The cleaner's rows with the standard library's engine for the pattern rows: the baseline the
// benchmarks measure against and the fuzz targets compare with. The regular expressions recurse
// per character, so give this a deep stack or a short text.
void StdRegexCleanFeedText(std::u16string& text);
