/*
 * Compacts a text over itself: written_ marks where the output ends and read_ where the unread
 * input begins. Replace calls must come in ascending order, followed by one Finish, which cuts off
 * the leftover tail.
 */
#include "text/InPlaceRewrite.h"

#include "text/UnitScans.h"

void InPlaceRewrite::Replace(size_t start, size_t end, std::u16string_view replacement) {
    Keep(start);
    // Nothing moved yet and the match already reads as its replacement: nothing to write.
    char16_t* const target = text_.data() + written_;
    if (written_ != start || end - start != replacement.size() || !UnitsEqual(target, replacement.data(), replacement.size()))
        MoveUnitsDown(target, replacement.data(), replacement.size());
    // Replacing 3 units by 1 leaves written_ 2 further behind read_.
    written_ += replacement.size();
    read_ = end;
}

void InPlaceRewrite::Finish() {
    Keep(text_.size());
    text_.resize(written_);
}

void InPlaceRewrite::Keep(size_t upTo) {
    MoveUnitsDown(text_.data() + written_, text_.data() + read_, upTo - read_);
    written_ += upTo - read_;
    read_ = upTo;
}
