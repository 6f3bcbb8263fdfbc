#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

// Scans of UTF-16 text for code units and short literals, and the moves that rewrite it in place: the
// inner loops of the cleaner and of the pattern engine. Each returns a position, or npos where there is none. With SSE2 they test eight
// units per instruction (on i686 only where the processor has it, asked once); otherwise four at a
// time, by zero-lane tests on 64-bit words.

// A set of up to eight code units.
struct UnitSet {
    static constexpr size_t Capacity = 8;
    char16_t units[Capacity] = {};
    size_t count = 0;
    uint64_t ascii[2] = {0, 0};

    // False when the set is full.
    bool Add(char16_t unit);
    bool Contains(char16_t unit) const {
        if (unit < 128) return ((ascii[unit >> 6] >> (unit & 63)) & 1) != 0;
        for (size_t i = 0; i < count; ++i)
            if (units[i] == unit) return true;
        return false;
    }
};

// The first position at or after `from` that holds `unit`.
size_t FindUnit(std::u16string_view text, size_t from, char16_t unit);
// The first position p at or after `from` where text[p] is `first` and text[p + distance] is `second`.
size_t FindUnitsApart(std::u16string_view text, size_t from, char16_t first, char16_t second, size_t distance);
inline size_t FindPair(std::u16string_view text, size_t from, char16_t first, char16_t second) {
    return FindUnitsApart(text, from, first, second, 1);
}
// The first occurrence of a non-empty `search` at or after `from`. Candidates are the places where
// its first, second and last units all stand, which are far rarer than any of them alone.
size_t FindText(std::u16string_view text, size_t from, std::u16string_view search);
// The first position at or after `from` whose unit is in the set.
size_t FindAnyOf(std::u16string_view text, size_t from, const UnitSet& set);
// Where the copies of a non-empty `run` that follow one another from `from` on end: the first
// position from + k * run.size() that does not begin another copy.
size_t SkipRepeats(std::u16string_view text, size_t from, std::u16string_view run);

// Which of up to 32 `keys` occur in the text: bit i for keys[i]. One pass, which looks for fewer keys
// as it finds them and ends when it has found all.
uint32_t FindPresentUnits(std::u16string_view text, std::u16string_view keys);

// Moves `count` units from `source` down to `target` (at or before it, or elsewhere), as memmove would, without
// the call into the C run time, which on Windows costs more than the short moves of a rewrite.
void MoveUnitsDown(char16_t* target, const char16_t* source, size_t count);
// Whether two runs of `count` units are equal; a plain loop for the short runs compared here.
inline bool UnitsEqual(const char16_t* a, const char16_t* b, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The two sets of loops behind these, for tests that hold each against plain loops. Positions are
// indices into data[0, size); `from` is at most size.
struct UnitScanKernels {
    size_t (*findUnit)(const char16_t* data, size_t from, size_t size, char16_t unit);
    size_t (*findApart)(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second,
                        size_t distance);
    // Where text[p] is `first`, text[p + 1] is `second` and text[p + distance] is `third` (distance > 1).
    size_t (*findThree)(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second, char16_t third,
                        size_t distance);
    size_t (*findAnyOf)(const char16_t* data, size_t from, size_t size, const UnitSet& set);
    size_t (*skipRepeats)(const char16_t* data, size_t from, size_t size, const char16_t* run, size_t runSize);
    void (*moveDown)(char16_t* target, const char16_t* source, size_t count);
    uint32_t (*presentUnits)(const char16_t* data, size_t size, const char16_t* keys, size_t count);
};
const UnitScanKernels& ScalarUnitScans();
// Null where neither the build nor the processor has SSE2.
const UnitScanKernels* Sse2UnitScans();
