/*
 * Searches UTF-16 text for units and short literals, and moves units down, through two
 * interchangeable tables of kernels, one scalar and one SSE2. The public functions at the end
 * settle starts beyond the text and empty input, then call through the table that Active picks.
 * Several kernels rely on this, because they compute size - i without a sign and a start past size
 * would wrap round. Searches load a block only while a full one fits and finish the rest in
 * smaller steps, so no load passes the end of the text.
 */
#include "text/UnitScans.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>
#define TAVRINO_HAVE_SSE2_KERNELS 1
#endif
#if defined(__i386__) && defined(_WIN32)
#include "platform/ProcessorFeatures.h"
#endif

namespace {

constexpr size_t npos = std::u16string_view::npos;

// GCC would turn the plain copy loops back into calls of memmove.
#define NO_LIBRARY_CALLS __attribute__((optimize("no-tree-loop-distribute-patterns")))

// Four units at a time: a lane of a 64-bit word that became zero held the unit.
constexpr uint64_t Ones = 0x0001000100010001ull, Highs = 0x8000800080008000ull;

// Copied with memcpy because a unit's address is only sure to be aligned to two bytes, and reading
// it through a uint64_t pointer would break the aliasing rules.
uint64_t Load64(const char16_t* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Exact for the word as a whole, not for a single lane: a zero lane borrows from the one above, so
// a lane of 0x0001 there is flagged too. Callers therefore only learn that a match is among the
// four units and look for it one by one.
bool HasZeroLane(uint64_t word) { return ((word - Ones) & ~word & Highs) != 0; }

size_t ScalarFindUnit(const char16_t* data, size_t from, size_t size, char16_t unit) {
    // The product copies the unit into all four lanes, 0x0041 giving 0x0041004100410041, and the
    // XOR below then turns a matching lane into zero.
    const uint64_t spread = Ones * unit;
    size_t i = from;
    for (; size - i >= 4; i += 4)
        if (HasZeroLane(Load64(data + i) ^ spread)) break;
    for (; i < size; ++i)
        if (data[i] == unit) return i;
    return npos;
}

// ORing the two XORed words leaves a lane zero only where both units match at the same position,
// so the block loop stops on a real match and never on half of one.
size_t ScalarFindApart(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second,
                       size_t distance) {
    if (size <= distance) return npos;
    const size_t last = size - distance;  // positions before this have a partner in the text
    const uint64_t spreadFirst = Ones * first, spreadSecond = Ones * second;
    size_t i = from;
    // The start may already lie past last, since callers only compare it with size; i < last has
    // to be tested first or last - i would wrap.
    for (; i < last && last - i >= 4; i += 4)
        if (HasZeroLane((Load64(data + i) ^ spreadFirst) | (Load64(data + i + distance) ^ spreadSecond))) break;
    for (; i < last; ++i)
        if (data[i] == first && data[i + distance] == second) return i;
    return npos;
}

// Lets the pair search find first and third, then checks second. Reading data[at + 1] stays inside
// the text because distance is above 1, so the third unit lies further on.
size_t ScalarFindThree(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second, char16_t third,
                       size_t distance) {
    for (size_t at = from;; ++at) {
        at = ScalarFindApart(data, at, size, first, third, distance);
        if (at == npos || data[at + 1] == second) return at;
    }
}

size_t ScalarFindAnyOf(const char16_t* data, size_t from, size_t size, const UnitSet& set) {
    for (size_t i = from; i < size; ++i)
        if (set.Contains(data[i])) return i;
    return npos;
}

// Needs a runSize above zero: an empty run would always match and never advance. SkipRepeats
// returns before the call in that case.
size_t ScalarSkipRepeats(const char16_t* data, size_t from, size_t size, const char16_t* run, size_t runSize) {
    size_t i = from;
    while (size - i >= runSize && UnitsEqual(data + i, run, runSize)) i += runSize;
    return i;
}

// The ascending order matters when the ranges overlap: with the target below the source, each unit
// is read before a later store can reach it.
NO_LIBRARY_CALLS void ScalarMoveDown(char16_t* target, const char16_t* source, size_t count) {
    for (size_t i = 0; i < count; ++i) target[i] = source[i];
}

// Searches the whole text once for each key. The count must not pass 32, the width of the result,
// which FindPresentUnits sees to.
uint32_t ScalarPresentUnits(const char16_t* data, size_t size, const char16_t* keys, size_t count) {
    uint32_t present = 0;
    for (size_t k = 0; k < count; ++k)
        if (ScalarFindUnit(data, 0, size, keys[k]) != npos) present |= uint32_t(1) << k;
    return present;
}

const UnitScanKernels Scalar = {ScalarFindUnit,    ScalarFindApart, ScalarFindThree,   ScalarFindAnyOf,
                                ScalarSkipRepeats, ScalarMoveDown,  ScalarPresentUnits};

#if TAVRINO_HAVE_SSE2_KERNELS
// On i686 the rest of the build has no SSE2, so only these functions use it, and they realign the
// stack that a caller without SSE2 may leave at four bytes.
#if defined(__i386__)
#define SSE2_KERNEL __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define SSE2_KERNEL
#endif

SSE2_KERNEL inline __m128i Load128(const char16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
// The position of the lowest lane whose bits are set in a byte mask of eight 16-bit lanes.
inline size_t FirstLane(unsigned mask) { return static_cast<size_t>(__builtin_ctz(mask)) / 2; }

SSE2_KERNEL size_t Sse2FindUnit(const char16_t* data, size_t from, size_t size, char16_t unit) {
    // The cast to short keeps the bit pattern, and equality does not care about the sign, so units
    // from 0x8000 up compare correctly.
    const __m128i key = _mm_set1_epi16(static_cast<short>(unit));
    size_t i = from;
    // Thirty-two units a step until one of them matches, then eight at a time to find which.
    for (; size - i >= 32; i += 32) {
        const __m128i a = _mm_cmpeq_epi16(Load128(data + i), key);
        const __m128i b = _mm_cmpeq_epi16(Load128(data + i + 8), key);
        const __m128i c = _mm_cmpeq_epi16(Load128(data + i + 16), key);
        const __m128i d = _mm_cmpeq_epi16(Load128(data + i + 24), key);
        // The four results are merged so that a step costs one test. The break leaves i at the
        // start of the block, and the loop of eight finds the exact position.
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d)))) break;
    }
    for (; size - i >= 8; i += 8)
        if (const unsigned mask = _mm_movemask_epi8(_mm_cmpeq_epi16(Load128(data + i), key))) return i + FirstLane(mask);
    for (; i < size; ++i)
        if (data[i] == unit) return i;
    return npos;
}

SSE2_KERNEL size_t Sse2FindApart(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second,
                                 size_t distance) {
    if (size <= distance) return npos;
    const size_t last = size - distance;
    const __m128i keyFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i keySecond = _mm_set1_epi16(static_cast<short>(second));
    size_t i = from;
    for (; i < last && last - i >= 16; i += 16) {
        const __m128i a = _mm_and_si128(_mm_cmpeq_epi16(Load128(data + i), keyFirst),
                                        _mm_cmpeq_epi16(Load128(data + i + distance), keySecond));
        const __m128i b = _mm_and_si128(_mm_cmpeq_epi16(Load128(data + i + 8), keyFirst),
                                        _mm_cmpeq_epi16(Load128(data + i + 8 + distance), keySecond));
        // The bits of b go above those of a, so the lowest set bit belongs to the earliest match
        // of all sixteen positions. A match in lane 2 of b sets bits 20 and 21, and FirstLane
        // gives 10.
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(a)) | static_cast<unsigned>(_mm_movemask_epi8(b)) << 16;
        if (mask) return i + FirstLane(mask);
    }
    for (; i < last; ++i)
        if (data[i] == first && data[i + distance] == second) return i;
    return npos;
}

SSE2_KERNEL size_t Sse2FindThree(const char16_t* data, size_t from, size_t size, char16_t first, char16_t second,
                                 char16_t third, size_t distance) {
    if (size <= distance) return npos;
    const size_t last = size - distance;
    const __m128i keyFirst = _mm_set1_epi16(static_cast<short>(first));
    const __m128i keySecond = _mm_set1_epi16(static_cast<short>(second));
    const __m128i keyThird = _mm_set1_epi16(static_cast<short>(third));
    size_t i = from;
    // A full block ends at or before last, and distance is above 1, so the load at i + 1 also
    // stays within the text.
    for (; i < last && last - i >= 8; i += 8) {
        const __m128i hits = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi16(Load128(data + i), keyFirst), _mm_cmpeq_epi16(Load128(data + i + 1), keySecond)),
            _mm_cmpeq_epi16(Load128(data + i + distance), keyThird));
        if (const unsigned mask = _mm_movemask_epi8(hits)) return i + FirstLane(mask);
    }
    for (; i < last; ++i)
        if (data[i] == first && data[i + 1] == second && data[i + distance] == third) return i;
    return npos;
}

// The number of keys is a template argument so that the loops over them have a fixed length. N
// must not exceed set.count, or the unused zero entries of units would count as keys.
template <size_t N>
SSE2_KERNEL size_t Sse2FindAnyOfN(const char16_t* data, size_t from, size_t size, const UnitSet& set) {
    __m128i keys[N];
    for (size_t k = 0; k < N; ++k) keys[k] = _mm_set1_epi16(static_cast<short>(set.units[k]));
    size_t i = from;
    for (; size - i >= 8; i += 8) {
        const __m128i units = Load128(data + i);
        __m128i hits = _mm_cmpeq_epi16(units, keys[0]);
        for (size_t k = 1; k < N; ++k) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(units, keys[k]));
        if (const unsigned mask = _mm_movemask_epi8(hits)) return i + FirstLane(mask);
    }
    for (; i < size; ++i)
        if (set.Contains(data[i])) return i;
    return npos;
}

SSE2_KERNEL size_t Sse2FindAnyOf(const char16_t* data, size_t from, size_t size, const UnitSet& set) {
    // A single key goes to the kernel that takes thirty-two units a step. Add never lets count
    // pass Capacity, so the default case means exactly eight.
    switch (set.count) {
    case 0: return npos;
    case 1: return Sse2FindUnit(data, from, size, set.units[0]);
    case 2: return Sse2FindAnyOfN<2>(data, from, size, set);
    case 3: return Sse2FindAnyOfN<3>(data, from, size, set);
    case 4: return Sse2FindAnyOfN<4>(data, from, size, set);
    case 5: return Sse2FindAnyOfN<5>(data, from, size, set);
    case 6: return Sse2FindAnyOfN<6>(data, from, size, set);
    case 7: return Sse2FindAnyOfN<7>(data, from, size, set);
    default: return Sse2FindAnyOfN<8>(data, from, size, set);
    }
}

SSE2_KERNEL size_t Sse2SkipRepeats(const char16_t* data, size_t from, size_t size, const char16_t* run, size_t runSize) {
    size_t i = from;
    if (runSize == 1 || runSize == 2 || runSize == 4 || runSize == 8) {
        // Eight units hold a whole number of copies, so one vector of the run repeated serves every step.
        __m128i expected;
        if (runSize == 1) {
            expected = _mm_set1_epi16(static_cast<short>(run[0]));
        } else if (runSize == 2) {
            // The first unit goes into the low half, since x86 stores the low half first. The
            // second is widened before the shift, which could otherwise overflow a signed int.
            expected = _mm_set1_epi32(static_cast<int>(run[0] | uint32_t(run[1]) << 16));
        } else if (runSize == 4) {
            // Loads only the four units that the run has, then doubles them; a full load could
            // read past its end.
            expected = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(run));
            expected = _mm_unpacklo_epi64(expected, expected);
        } else {
            expected = Load128(run);
        }
        for (; size - i >= 8; i += 8) {
            const unsigned same = _mm_movemask_epi8(_mm_cmpeq_epi16(Load128(data + i), expected));
            // The first differing lane is rounded down to the start of its copy, which the mask
            // can do because runSize is a power of two here. With runSize 4 and a difference in
            // lane 5, 5 & ~3 gives 4, so one whole copy of this block is counted.
            if (same != 0xFFFF) return i + (FirstLane(~same & 0xFFFF) & ~(runSize - 1));  // the copy it breaks
        }
    }
    while (size - i >= runSize && UnitsEqual(data + i, run, runSize)) i += runSize;
    return i;
}

// Eight units a step, each loaded before it is stored: with the target below the source, a store only
// ever lands on units that are already loaded. The last eight (or the last four or two of a short
// move) are loaded first of all and stored last, overlapping what the steps wrote with the same units.
NO_LIBRARY_CALLS SSE2_KERNEL void Sse2MoveDown(char16_t* target, const char16_t* source, size_t count) {
    if (count >= 8) {
        const __m128i last = Load128(source + count - 8);
        // Stops while one to eight units are left for the final store. For a count of 20 the steps
        // write units 0 to 7 and 8 to 15, and the final store writes 12 to 19; for a count of 8 it
        // does all the work.
        for (size_t i = 0; count - i > 8; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), Load128(source + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + count - 8), last);
    } else if (count >= 4) {
        // Two loads of four cover four to seven units, overlapping in the middle: for a count of 5
        // they hold units 0 to 3 and 1 to 4. Both come before the first store, which may overwrite
        // the source.
        const __m128i first = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source));
        const __m128i last = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source + count - 4));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target), first);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(target + count - 4), last);
    } else if (count >= 2) {
        uint32_t first, last;
        std::memcpy(&first, source, 4);
        std::memcpy(&last, source + count - 2, 4);
        std::memcpy(target, &first, 4);
        std::memcpy(target + count - 2, &last, 4);
    } else if (count == 1) {
        *target = *source;
    }
}

// Sixty-four units at a time, held in registers while each key not yet found is compared with them;
// a key found is dropped from the list.
SSE2_KERNEL uint32_t Sse2PresentUnits(const char16_t* data, size_t size, const char16_t* keys, size_t count) {
    char16_t left[32];
    uint8_t bit[32];
    size_t remaining = 0;
    // The bit number is kept beside each key because keys change places in the list as others are
    // dropped. The limit of 32 fits both arrays and the result.
    for (size_t k = 0; k < count && k < 32; ++k) {
        left[remaining] = keys[k];
        bit[remaining++] = static_cast<uint8_t>(k);
    }
    uint32_t present = 0;
    size_t i = 0;
    for (; remaining > 0 && size - i >= 64; i += 64) {
        __m128i units[8];
        for (size_t v = 0; v < 8; ++v) units[v] = Load128(data + i + 8 * v);
        for (size_t k = 0; k < remaining;) {
            const __m128i key = _mm_set1_epi16(static_cast<short>(left[k]));
            __m128i hits = _mm_cmpeq_epi16(units[0], key);
            for (size_t v = 1; v < 8; ++v) hits = _mm_or_si128(hits, _mm_cmpeq_epi16(units[v], key));
            if (_mm_movemask_epi8(hits)) {
                present |= uint32_t(1) << bit[k];
                --remaining;
                // The last key of the list takes the free place, and k stays where it is so that
                // this key is compared with the same block too.
                left[k] = left[remaining];
                bit[k] = bit[remaining];
            } else {
                ++k;
            }
        }
    }
    // Only keys not found so far are looked for in the units after the last full block; i still
    // marks where those begin.
    for (size_t k = 0; k < remaining; ++k)
        for (size_t j = i; j < size; ++j)
            if (data[j] == left[k]) {
                present |= uint32_t(1) << bit[k];
                break;
            }
    return present;
}

const UnitScanKernels Sse2 = {Sse2FindUnit,    Sse2FindApart, Sse2FindThree,   Sse2FindAnyOf,
                              Sse2SkipRepeats, Sse2MoveDown,  Sse2PresentUnits};
#endif

// Resolved once; on x86_64 at compile time.
const UnitScanKernels& Active() {
#if defined(__SSE2__)
    return Sse2;
#elif TAVRINO_HAVE_SSE2_KERNELS && defined(_WIN32)
    // The static local asks the processor on the first call only, and C++ makes that
    // initialization safe when threads arrive together.
    static const UnitScanKernels& chosen = ProcessorHasSse2() ? Sse2 : Scalar;
    return chosen;
#elif TAVRINO_HAVE_SSE2_KERNELS
    static const UnitScanKernels& chosen = __builtin_cpu_supports("sse2") ? Sse2 : Scalar;
    return chosen;
#else
    return Scalar;
#endif
}

}  // namespace

bool UnitSet::Add(char16_t unit) {
    // Looked up before the capacity test, so adding a unit that a full set already holds still
    // succeeds.
    if (Contains(unit)) return true;
    if (count == Capacity) return false;
    units[count++] = unit;
    // ASCII members are also kept as bits, and Contains looks at nothing else for them. Unit 0x41
    // is 65, so it sets bit 1 of ascii[1].
    if (unit < 128) ascii[unit >> 6] |= uint64_t(1) << (unit & 63);
    return true;
}

const UnitScanKernels& ScalarUnitScans() { return Scalar; }

const UnitScanKernels* Sse2UnitScans() {
#if TAVRINO_HAVE_SSE2_KERNELS
    // Goes by the choice of Active, so a processor without SSE2 gets null even though the kernels
    // are compiled in.
    if (&Active() == &Sse2) return &Sse2;
#endif
    return nullptr;
}

size_t FindUnit(std::u16string_view text, size_t from, char16_t unit) {
    if (from >= text.size()) return npos;
    return Active().findUnit(text.data(), from, text.size(), unit);
}

size_t FindUnitsApart(std::u16string_view text, size_t from, char16_t first, char16_t second, size_t distance) {
    if (from >= text.size()) return npos;
    return Active().findApart(text.data(), from, text.size(), first, second, distance);
}

size_t FindText(std::u16string_view text, size_t from, std::u16string_view search) {
    const size_t length = search.size();
    // The length is compared before the subtraction, which would wrap for a text shorter than the
    // search.
    if (length == 0 || text.size() < length || from > text.size() - length) return npos;
    if (length == 1) return FindUnit(text, from, search[0]);
    const UnitScanKernels& scans = Active();
    const char16_t* const data = text.data();
    if (length == 2) return scans.findApart(data, from, text.size(), search[0], search[1], 1);
    for (size_t at = from;; ++at) {
        // The kernel has checked the first, second and last units, leaving length - 3 to compare
        // from the third on. For a length of 3 nothing is left and the candidate stands. A failed
        // candidate moves the start on by one, so overlapping candidates are not missed.
        at = scans.findThree(data, at, text.size(), search[0], search[1], search[length - 1], length - 1);
        if (at == npos || UnitsEqual(data + at + 2, search.data() + 2, length - 3)) return at;
    }
}

size_t FindAnyOf(std::u16string_view text, size_t from, const UnitSet& set) {
    if (from >= text.size()) return npos;
    return Active().findAnyOf(text.data(), from, text.size(), set);
}

uint32_t FindPresentUnits(std::u16string_view text, std::u16string_view keys) {
    // Keys past the first 32 are ignored, as the result has no bits for them.
    return Active().presentUnits(text.data(), text.size(), keys.data(), std::min<size_t>(keys.size(), 32));
}

void MoveUnitsDown(char16_t* target, const char16_t* source, size_t count) {
    if (target != source && count > 0) Active().moveDown(target, source, count);
}

size_t SkipRepeats(std::u16string_view text, size_t from, std::u16string_view run) {
    if (from >= text.size() || run.empty()) return from;
    return Active().skipRepeats(text.data(), from, text.size(), run.data(), run.size());
}
