// The decoder and the cleaner on arbitrary bytes, under AddressSanitizer: no crash, no hang, the
// promised shape of the result, and on short texts the same result as the standard engine's cleaner.
#include "tests/text/StdRegexReference.h"
#include "text/CleanFeedText.h"
#include "text/FeedTextDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

void CleanAndCheck(std::u16string text) {
    std::u16string reference = text;
    CleanFeedText(text);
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
