#include "text/PatternMatcher.h"

PatternMatcher::PatternMatcher(const Pattern& pattern)
    : pattern_(pattern), listed_(pattern.Program().size(), 0) {
    current_.reserve(pattern.Program().size());
    next_.reserve(pattern.Program().size());
    stack_.reserve(pattern.Program().size() * 2);
}

void PatternMatcher::BeginList() { ++generation_; }

// Follows splits and jumps from pc (preferred branch first) and appends the instructions that wait
// for a code unit, or the match, in that order. An instruction already in the list keeps its place:
// whoever reached it first has the higher priority, and an empty trip round a loop ends there.
void PatternMatcher::AddThread(std::vector<Thread>& list, uint32_t pc, size_t start) {
    const auto& program = pattern_.Program();
    stack_.clear();
    stack_.push_back(pc);
    while (!stack_.empty()) {
        const uint32_t at = stack_.back();
        stack_.pop_back();
        if (listed_[at] == generation_) continue;
        listed_[at] = generation_;
        const Pattern::Instruction& instruction = program[at];
        switch (instruction.op) {
        case Pattern::Op::Split:
            stack_.push_back(instruction.y);
            stack_.push_back(instruction.x);
            break;
        case Pattern::Op::Jump: stack_.push_back(instruction.x); break;
        default: list.push_back({at, start}); break;
        }
    }
}

bool PatternMatcher::Find(std::u16string_view text, size_t from, Match& match) {
    const auto& program = pattern_.Program();
    const size_t length = text.size();
    bool found = false;
    current_.clear();
    BeginList();
    for (size_t pos = from;; ++pos) {
        if (!found) {
            if (current_.empty()) {
                // Nothing running: jump to the next place where a match could begin.
                while (pos < length && !pattern_.MayStartAt(text[pos])) ++pos;
                if (pos >= length && !pattern_.CanMatchEmpty()) return false;
            }
            // A new start has the lowest priority: every thread already running began further left.
            AddThread(current_, 0, pos);
        }
        if (current_.empty()) break;
        next_.clear();
        BeginList();
        for (const Thread& thread : current_) {
            const Pattern::Instruction& instruction = program[thread.pc];
            if (instruction.op == Pattern::Op::Match) {
                // Threads after this one have lower priority and can only lose to it.
                match = {thread.start, pos};
                found = true;
                break;
            }
            if (pos < length && pattern_.Accepts(instruction, text[pos]))
                AddThread(next_, thread.pc + 1, thread.start);
        }
        current_.swap(next_);
        if (pos >= length) break;  // past the end nothing more can be consumed
    }
    return found;
}
