#pragma once
#include <cstddef>
#include <string>

// Reads UTF-16 from bytes (after the byte-order mark), up to the first U+0000 or the end. A lone
// surrogate and an odd last byte become U+FFFD, so the result is always well-formed.
std::u16string DecodeUtf16Bytes(const unsigned char* bytes, size_t length, bool bigEndian);

// Replaces every lone surrogate of text with U+FFFD, so that it is well-formed.
void ReplaceLoneSurrogates(std::u16string& text);
