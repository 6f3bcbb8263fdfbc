/*
 * Turns a case list built in as one string into pairs of input and expected text for parameterised
 * tests. LoadCleanerCases cuts the string into lines and each line at its first tab, then Unescape
 * converts both halves to UTF-16, with Hex reading the numeric escapes. A line without a tab or
 * with an unknown escape throws.
 */
#include "tests/text/CleanerCases.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string_view>

namespace {

constexpr std::string_view CasesFile =
#include "CleanerCases.inc"
    ;

// Takes letters of either case, since setting bit 0x20 lowers them: "4F" gives 4 * 16 + 15 = 79.
// Nothing is checked, so the digits must be valid.
unsigned Hex(std::string_view digits) {
    unsigned value = 0;
    for (char c : digits) value = value * 16 + unsigned(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    return value;
}

// UTF-8 with the file's escapes, to UTF-16.
std::u16string Unescape(std::string_view text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' && i + 1 < text.size()) {
            const char e = text[i + 1];
            i += 2;
            switch (e) {
            case 'n': out += u'\n'; break;
            case 'r': out += u'\r'; break;
            case 't': out += u'\t'; break;
            case 'b': out += u'\b'; break;
            case 's': out += u' '; break;
            case '\\': out += u'\\'; break;
            case 'x': out += char16_t(Hex(text.substr(i, 2))); i += 2; break;
            case 'u': out += char16_t(Hex(text.substr(i, 4))); i += 4; break;
            default: throw std::runtime_error("bad escape in cleaner-cases.txt");
            }
            continue;
        }
        // Plain UTF-8 (the file keeps to the Basic Multilingual Plane).
        unsigned code = c;
        // The lead byte tells how many bytes follow. For D0 96 it is one: D0 keeps its low five
        // bits, 0x10, and (0x10 << 6) | 0x16 gives U+0416.
        size_t extra = c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra) code &= extra == 2 ? 0x0F : 0x1F;
        for (size_t k = 1; k <= extra; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += char16_t(code);
        i += 1 + extra;
    }
    return out;
}

}  // namespace

void PrintTo(const CleanerCase& c, std::ostream* os) { *os << testing::PrintToString(c.input); }

std::vector<CleanerCase> LoadCleanerCases() {
    std::vector<CleanerCase> cases;
    std::string_view rest = CasesFile;
    while (!rest.empty()) {
        const size_t eol = rest.find('\n');
        const std::string_view line = rest.substr(0, eol);
        // On a last line without a newline eol is npos, and npos + 1 would wrap to 0 and start the
        // text over.
        rest = eol == std::string_view::npos ? std::string_view{} : rest.substr(eol + 1);
        if (line.empty() || line[0] == '#') continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) throw std::runtime_error("a case without a tab in cleaner-cases.txt");
        cases.push_back({Unescape(line.substr(0, tab)), Unescape(line.substr(tab + 1))});
    }
    return cases;
}
