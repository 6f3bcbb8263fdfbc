#include "text/PatternMatcher.h"

#include "text/UnitScans.h"

#include <algorithm>
#include <utility>

// Which listed instructions accept the unit, one bit each (lists of at most 64).
uint64_t PatternMatcher::Signature(const Thread* threads, size_t count, char16_t unit) const {
    const auto& program = pattern_.Program();
    uint64_t bits = 0;
    for (size_t i = 0; i < count; ++i)
        if (pattern_.Accepts(program[threads[i].pc], unit)) bits |= uint64_t(1) << i;
    return bits;
}

bool PatternMatcher::Find(std::u16string_view text, size_t from, Match& match) {
    if (const std::u16string_view run = pattern_.RepeatedLiteral(); !run.empty()) {
        // "(L)+": the first L, and as many more as follow it directly.
        const size_t start = FindText(text, from, run);
        if (start == std::u16string_view::npos) return false;
        match = {start, SkipRepeats(text, start + run.size(), run)};
        return true;
    }
    if (const Pattern::Delimited* shape = pattern_.DelimitedShape()) return FindDelimited(*shape, text, from, match);
    return RunMachine(text, from, match);
}

bool PatternMatcher::FindDelimited(const Pattern::Delimited& shape, std::u16string_view text, size_t from,
                                   Match& match) {
    constexpr size_t npos = std::u16string_view::npos;
    for (size_t at = from;;) {
        const size_t start = FindText(text, at, shape.prefix);
        if (start == npos) return false;
        // No delimiter after it: neither this start nor any later one can finish its head.
        const size_t delimiter = FindUnit(text, start + shape.prefix.size(), shape.delimiter);
        if (delimiter == npos) return false;
        Match head{start, delimiter + 1};
        if (shape.head) {
            // Every head that starts before the delimiter ends at it: the machine, on the text up to
            // there, says which start is the first whose middle fits.
            if (!head_) head_ = std::make_unique<PatternMatcher>(*shape.head);
            if (!head_->Find(text.substr(0, delimiter + 1), start, head)) {
                at = delimiter + 1;  // the prefix holds no delimiter, so no start lies across it
                continue;
            }
        }
        if (shape.closing.empty()) {
            match = head;
            return true;
        }
        const size_t closing = FindText(text, head.end, shape.closing);
        if (closing == npos) return false;  // nor for any later start, whose head ends further on
        match = {head.start, closing + shape.closing.size()};
        return true;
    }
}

bool PatternMatcher::RunMachine(std::u16string_view text, size_t from, Match& match) {
    const std::u16string_view prefix = pattern_.LiteralPrefix();
    if (listed_.empty()) {
        // The lists last: while they are empty the matcher is unready, whichever allocation fails.
        const size_t size = pattern_.Program().size();
        current_.resize(size);
        next_.resize(size);
        listed_.assign(size, 0);
    }
    // Locals, not members, in the loop: the compiler then keeps them in registers.
    const Pattern::Instruction* const program = pattern_.Program().data();
    uint64_t* const listed = listed_.data();
    uint64_t generation = generation_;
    const size_t length = text.size();
    // Appends what pc leads to without consuming, in priority order. An instruction already in the
    // list keeps its place: whoever reached it first has the higher priority.
    auto add = [&](Thread* list, size_t& count, uint32_t pc, size_t start) {
        for (uint32_t target : pattern_.Closure(pc)) {
            if (listed[target] == generation) continue;
            listed[target] = generation;
            list[count++] = {target, start};
        }
    };
    bool found = false;
    size_t currentCount = 0;
    ++generation;
    for (size_t pos = from;; ++pos) {
        const size_t carried = currentCount;
        if (!found) {
            if (carried == 0) {
                // Nothing running: jump to the next place where a match could begin.
                if (!prefix.empty()) {
                    pos = FindText(text, pos, prefix);
                    if (pos == std::u16string_view::npos) break;
                } else {
                    while (pos < length && !pattern_.MayStartAt(text[pos])) ++pos;
                    if (pos >= length && !pattern_.CanMatchEmpty()) break;
                }
            }
            // A new start has the lowest priority: every thread already running began further left.
            add(current_.data(), currentCount, 0, pos);
        }
        if (currentCount == 0) break;
        Thread* const current = current_.data();
        Thread* const next = next_.data();
        size_t nextCount = 0;
        ++generation;
        bool matched = false;
        const char16_t unit = pos < length ? text[pos] : 0;
        for (size_t i = 0; i < currentCount; ++i) {
            const Thread thread = current[i];
            const Pattern::Instruction& instruction = program[thread.pc];
            if (instruction.op == Pattern::Op::Match) {
                // Threads after this one have lower priority and can only lose to it.
                match = {thread.start, pos};
                found = matched = true;
                break;
            }
            if (pos < length && pattern_.Accepts(instruction, unit)) add(next, nextCount, thread.pc + 1, thread.start);
        }
        // The running threads came back as they were and nothing new survived: every following unit
        // that the listed instructions treat as they treated this one repeats the same step, so
        // such a stretch (the inside of a tag, an element's content) is crossed in one go.
        if (!matched && carried > 0 && nextCount == carried && currentCount <= 64 && pos + 1 < length &&
            std::equal(next, next + carried, current)) {
            const uint64_t signature = Signature(current, currentCount, unit);
            // The ASCII units that every listed instruction treats as it treated this one.
            uint64_t same[2] = {~uint64_t(0), ~uint64_t(0)};
            for (size_t i = 0; i < currentCount; ++i) {
                const uint64_t* accepted = pattern_.AsciiAccepted(current[i].pc);
                const uint64_t flip = (signature >> i) & 1 ? 0 : ~uint64_t(0);
                same[0] &= accepted[0] ^ flip;
                same[1] &= accepted[1] ^ flip;
            }
            for (; pos + 1 < length; ++pos) {
                const char16_t following = text[pos + 1];
                if (following < 128 ? ((same[following >> 6] >> (following & 63)) & 1) == 0
                                    : Signature(current, currentCount, following) != signature)
                    break;
            }
        }
        std::swap(current_, next_);
        currentCount = nextCount;
        if (pos >= length) break;  // past the end nothing more can be consumed
    }
    generation_ = generation;
    return found;
}
