#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

// The first position at or after `from` that holds `unit`, or npos. Looks at four code units per
// step (a zero-lane test on 64-bit words), which the plain loop of char_traits does not.
inline size_t FindUnit(std::u16string_view text, size_t from, char16_t unit) {
    constexpr uint64_t Ones = 0x0001000100010001ull, Highs = 0x8000800080008000ull;
    const uint64_t spread = Ones * unit;
    const char16_t* p = text.data() + from;
    const char16_t* const end = text.data() + text.size();
    for (; end - p >= 4; p += 4) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        word ^= spread;
        if ((word - Ones) & ~word & Highs) break;  // some lane is zero: unit is among these four
    }
    for (; p < end; ++p)
        if (*p == unit) return static_cast<size_t>(p - text.data());
    return std::u16string_view::npos;
}

// The first position at or after `from` where `first` is directly followed by `second`, or npos.
inline size_t FindPair(std::u16string_view text, size_t from, char16_t first, char16_t second) {
    constexpr uint64_t Ones = 0x0001000100010001ull, Highs = 0x8000800080008000ull;
    const uint64_t spreadFirst = Ones * first, spreadSecond = Ones * second;
    const char16_t* p = text.data() + from;
    const char16_t* const end = text.data() + text.size();
    for (; end - p >= 5; p += 4) {
        uint64_t here, next;
        std::memcpy(&here, p, sizeof here);
        std::memcpy(&next, p + 1, sizeof next);
        const uint64_t both = (here ^ spreadFirst) | (next ^ spreadSecond);
        if ((both - Ones) & ~both & Highs) break;  // a lane where both agree
    }
    for (; end - p >= 2; ++p)
        if (p[0] == first && p[1] == second) return static_cast<size_t>(p - text.data());
    return std::u16string_view::npos;
}

// The first occurrence of a non-empty `search` at or after `from`, or npos. Candidates are found by
// the first two units together, which are far rarer than either alone.
inline size_t FindText(std::u16string_view text, size_t from, std::u16string_view search) {
    if (text.size() < search.size() || from > text.size() - search.size()) return std::u16string_view::npos;
    if (search.size() == 1) return FindUnit(text, from, search[0]);
    const size_t last = text.size() - search.size();
    for (size_t at = FindPair(text, from, search[0], search[1]); at != std::u16string_view::npos && at <= last;
         at = FindPair(text, at + 1, search[0], search[1]))
        if (text.compare(at + 2, search.size() - 2, search.substr(2)) == 0) return at;
    return std::u16string_view::npos;
}
