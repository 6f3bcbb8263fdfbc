#include "ticker/TextRuns.h"
#include <algorithm>

namespace {

// Characters that belong to the one before them: a run must not start with one.
bool JoinsPrevious(char16_t c) {
    return (c >= 0xDC00 && c <= 0xDFFF) ||  // the second half of a surrogate pair
           (c >= 0x0300 && c <= 0x036F) ||  // combining diacritical marks
           (c >= 0xFE00 && c <= 0xFE0F) ||  // variation selectors
           (c >= 0xFE20 && c <= 0xFE2F) || c == 0x200C || c == 0x200D;
}

// Characters that make the platform reorder the line: the right-to-left
// scripts and the directional marks and controls.
bool OrdersTheLine(char16_t c) {
    return (c >= 0x0590 && c <= 0x08FF) ||  // Hebrew, Arabic, Syriac, Thaana, NKo and the rest
           (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||  // their presentation forms
           (c >= 0xD802 && c <= 0xD803) || (c >= 0xD83A && c <= 0xD83B) ||  // U+10800-10FFF, U+1E800-1EFFF
           c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

void TextRuns::Reset(const SharedText& text) {
    text_ = text;
    const std::u16string_view all = text_.View();
    characters_ = all.substr(0, std::min(all.find(u'\0'), all.size()));
    runs_.clear();
    next_ = 0;
    measured_ = 0;
    drawn_ = 0;
    drawnKnown_ = true;
    whole_ = characters_.size() <= MostWholeCharacters &&
             std::any_of(characters_.begin(), characters_.end(), OrdersTheLine);
}

size_t TextRuns::RunEnd(size_t begin) const {
    const size_t size = characters_.size();
    if (whole_ || size - begin <= MostCharacters) return size;
    size_t end = begin + MostCharacters;
    // After the last space of the second half, where words part anyway.
    for (size_t at = end; at > begin + MostCharacters / 2; --at)
        if (characters_[at - 1] == u' ') return at;
    while (end > begin + 1 && JoinsPrevious(characters_[end])) --end;
    return end;
}

void TextRuns::MeasureNext(const Measure& measure) {
    Run run;
    run.begin = next_;
    run.end = RunEnd(next_);
    run.left = measured_;
    run.drawnLeft = drawn_;
    const Extent extent = measure(Characters(run));
    run.width = std::max<int64_t>(0, extent.measured);
    if (extent.drawn < 0) drawnKnown_ = false;
    run.drawnWidth = std::max<int64_t>(0, extent.drawn);
    runs_.push_back(run);
    next_ = run.end;
    measured_ += run.width;
    drawn_ += run.drawnWidth;
}

int64_t TextRuns::MeasureTo(int64_t width, const Measure& measure) {
    while (measured_ < width && !Complete()) MeasureNext(measure);
    return measured_;
}

void TextRuns::MeasureDrawnTo(int64_t width, const Measure& measure) {
    // Past a run that could not tell, the drawn places are unknown: no measuring on for them.
    while (drawnKnown_ && drawn_ < width && !Complete()) MeasureNext(measure);
}

std::span<const TextRuns::Run> TextRuns::Overlapping(int64_t from, int64_t to) const {
    // Runs lie in order, left to right: the first whose end passes `from`, up to the first that starts at `to`.
    const auto first = std::partition_point(runs_.begin(), runs_.end(),
                                            [from](const Run& run) { return run.left + run.width <= from; });
    const auto last = std::partition_point(first, runs_.end(), [to](const Run& run) { return run.left < to; });
    return {first, last};
}

std::span<const TextRuns::Run> TextRuns::OverlappingDrawn(int64_t from, int64_t to) const {
    const auto first = std::partition_point(runs_.begin(), runs_.end(),
                                            [from](const Run& run) { return run.drawnLeft + run.drawnWidth <= from; });
    const auto last = std::partition_point(first, runs_.end(), [to](const Run& run) { return run.drawnLeft < to; });
    return {first, last};
}
