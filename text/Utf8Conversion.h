#pragma once
#include <string>
#include <string_view>

// UTF-16 and UTF-8 without the platform, for parsers that read UTF-8.

// Appends one code point; a surrogate, zero or a value past U+10FFFF becomes U+FFFD.
void AppendCodePoint(std::u16string& text, char32_t code);
// A lone surrogate becomes U+FFFD, so that the result is always valid UTF-8.
std::string Utf16ToUtf8(std::u16string_view text);
// Bytes known to be valid UTF-8 (as a validating parser hands them over).
std::u16string ValidUtf8ToUtf16(std::string_view bytes);
