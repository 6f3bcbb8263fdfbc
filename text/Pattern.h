#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// A compiled regular expression: a program for the thread-list machine in PatternMatcher.
// Supported: literal characters, ".", classes "[...]" / "[^...]" (with ranges), groups "(...)" and
// "(?:...)", alternation "|", and the repetitions "*", "+", "?" with their lazy forms "*?", "+?", "??".
// "." matches every code unit, line breaks included. Immutable once built: one instance may serve
// any number of threads at once; all match state lives in the matcher.
class Pattern {
public:
    enum class Op : uint8_t { Char, Any, Class, Split, Jump, Match };
    struct Instruction {
        Op op;
        char16_t ch = 0;  // Char
        uint32_t x = 0;   // Split: the preferred branch; Jump: the target; Class: index of the class
        uint32_t y = 0;   // Split: the other branch
    };

    // Nothing for a pattern outside the supported syntax.
    static std::optional<Pattern> Compile(std::u16string_view source);

    const std::vector<Instruction>& Program() const { return program_; }
    // Whether a consuming instruction (Char, Any, Class) accepts the code unit.
    bool Accepts(const Instruction& instruction, char16_t unit) const;
    // False only where no match can start at a code unit; always true for a pattern that can match
    // an empty string.
    bool MayStartAt(char16_t unit) const {
        return unit < 128 ? (startAscii_[unit >> 6] >> (unit & 63)) & 1 : startBeyondAscii_;
    }
    bool CanMatchEmpty() const { return canMatchEmpty_; }

    struct CharClass {
        bool negated = false;
        uint64_t ascii[2] = {0, 0};
        std::vector<std::pair<char16_t, char16_t>> ranges;  // inclusive, outside ASCII only
        bool Contains(char16_t unit) const;
    };

private:
    friend class PatternCompiler;
    void ComputeStartFilter();

    std::vector<Instruction> program_;
    std::vector<CharClass> classes_;
    uint64_t startAscii_[2] = {~0ull, ~0ull};
    bool startBeyondAscii_ = true;
    bool canMatchEmpty_ = true;
};
