#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 and UTF-16 without the platform's help where the text is well formed, in one pass each.
// ASCII and every well-formed sequence are converted here, so that the result is the system's
// conversion's in every case: the rest of a text from the first byte that is not well formed goes
// to the platform's conversion, and a lone surrogate becomes U+FFFD, as the system writes it.

// UTF-16 text as UTF-8 bytes, appended to `bytes`.
void AppendUtf8(std::string& bytes, std::u16string_view text);
std::string ToUtf8(std::u16string_view text);
// The same into room for three bytes a unit (a pair of surrogates takes four, a lone one its
// replacement's three); returns how many bytes it wrote.
size_t WriteUtf8(char* out, std::u16string_view text);
// UTF-8 bytes as UTF-16 text, appended to `text`: what MultiByteToWideChar makes of them as a
// zero-terminated string, less the terminator, invalid parts included.
void AppendUtf16(std::u16string& text, std::string_view bytes);
// The same into room for one unit a byte and one more (never more units than bytes, whatever the
// system makes of an invalid part, and the terminator it may be given); returns how many units it
// wrote.
size_t WriteUtf16(char16_t* out, std::string_view bytes);
std::u16string ToUtf16(std::string_view bytes);

// Appends one code point; a surrogate, zero or a value past U+10FFFF becomes U+FFFD.
void AppendCodePoint(std::u16string& text, char32_t code);
