#pragma once
#include <string>

// Rewrites feed markup as one plain line of text, in place.
void CleanFeedText(std::u16string& text);
