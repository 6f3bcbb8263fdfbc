#pragma once
#include <string>
#include <string_view>

// Rewrites a text in place from left to right, for replacements that are never longer than what
// they replace: nothing written gets ahead of what is still to be read, so the kept stretches simply
// move down over what was taken out, with no second buffer and nothing to allocate.
class InPlaceRewrite {
public:
    explicit InPlaceRewrite(std::u16string& text) : text_(text) {}

    // Keeps the text up to `start` and puts `replacement` in place of text[start, end): at most
    // end - start units, and `start` no earlier than the end of the previous replacement.
    void Replace(size_t start, size_t end, std::u16string_view replacement);
    // Keeps the rest and ends the text where the writing ended.
    void Finish();

private:
    void Keep(size_t upTo);

    std::u16string& text_;
    size_t written_ = 0, read_ = 0;
};
