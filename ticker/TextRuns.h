#pragma once
#include "feeds/store/SharedText.h"
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

// A message's text cut into runs of a bounded number of characters, each
// measured once, and only when it is first needed: a text of a million
// characters costs no more to take than a short one, and its width is known
// as far as the ticker has come. Runs end after a space where one lies in
// their second half, and never inside a surrogate pair or before a joining
// mark, so that each run is drawn as the whole text would draw it there.
// A text that holds right-to-left characters is one run: the platform
// orders such a line as a whole, so no part of it draws as it stands there.
class TextRuns {
public:
    struct Run {
        size_t begin = 0, end = 0;  // characters [begin, end) of the text
        int64_t left = 0;           // pixels from the text's start to the run's, as measured
        int64_t width = 0;
        // Where the run's glyphs stand when the whole text is drawn in one
        // call, and how far on they put what follows: a platform may draw
        // otherwise than it measures. Negative when it could not be told.
        int64_t drawnLeft = 0, drawnWidth = 0;
    };
    // The width of a run of characters, in pixels, as measured and as drawn.
    struct Extent {
        int64_t measured = 0, drawn = 0;
    };
    using Measure = std::function<Extent(std::u16string_view)>;

    static constexpr size_t MostCharacters = 256;
    // The longest right-to-left text kept in one run; past it, runs part as
    // for any text (a message's text is cut well before it).
    static constexpr size_t MostWholeCharacters = 4096;

    // A new text: nothing of it measured yet. Its length is that of its
    // characters before the first zero, if it holds one.
    void Reset(const SharedText& text);
    // Whether this is the text taken (the same shared characters).
    bool Holds(const SharedText& text) const { return text.CStr() == text_.CStr() && text.Size() == text_.Size(); }
    std::u16string_view Characters() const { return characters_; }
    std::u16string_view Characters(const Run& run) const { return characters_.substr(run.begin, run.end - run.begin); }

    // Measures runs until the text is known to be at least `width` pixels
    // wide or is measured to its end; answers the width measured so far.
    int64_t MeasureTo(int64_t width, const Measure& measure);
    int64_t MeasuredWidth() const { return measured_; }
    // Measures until the text is known to reach `width` pixels as drawn, or
    // to its end, or to a run that could not tell where it is drawn.
    void MeasureDrawnTo(int64_t width, const Measure& measure);
    // The whole text is measured: MeasuredWidth is its width.
    bool Complete() const { return next_ >= characters_.size(); }
    // Every run measured so far could tell where it is drawn.
    bool DrawnKnown() const { return drawnKnown_; }
    int64_t DrawnWidth() const { return drawn_; }

    // The runs measured so far that overlap the pixels [from, to) of the
    // text, as measured, or as drawn.
    std::span<const Run> Overlapping(int64_t from, int64_t to) const;
    std::span<const Run> OverlappingDrawn(int64_t from, int64_t to) const;

private:
    size_t RunEnd(size_t begin) const;
    void MeasureNext(const Measure& measure);

    SharedText text_;
    std::u16string_view characters_;
    std::vector<Run> runs_;
    size_t next_ = 0;  // the first character not yet measured
    int64_t measured_ = 0;
    int64_t drawn_ = 0;
    bool drawnKnown_ = true;
    bool whole_ = false;
};
