#pragma once
#include "text/PatternMatchers.h"

#include <string>

// Rewrites feed markup as one plain line of text, in place.
void CleanFeedText(std::u16string& text);
// The same with the caller's matchers, kept across the many texts it cleans.
void CleanFeedText(std::u16string& text, PatternMatchers& matchers);
