#pragma once
#include "feeds/store/FeedMessage.h"
#include <cstddef>
#include <string>

// The longest text a message keeps from its item, in UTF-16 units, before the "…".
inline constexpr size_t MaxMessageTextUnits = 1000;
inline constexpr char16_t CutMark = u'\u2026';

// The text a message shows for an item's cleaned text, whatever the feed's
// format: "Feed not readable" when nothing in it would show (white space and
// invisible characters only, or nothing at all); a text longer than
// MaxMessageTextUnits cut before its last space at or before that unit (or
// at that unit, never inside a surrogate pair) with "…" after it. Every
// message costs the strip in proportion to its length, and a feed chooses
// that length.
std::u16string MessageText(std::u16string cleaned);

// A title (a headline, a feed's name) as a message shows it: cut like a
// message's text, and empty when nothing in it would show.
std::u16string HeadlineText(std::u16string cleaned);
