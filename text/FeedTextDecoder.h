#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Code pages a feed document can be decoded from (Windows numbering).
inline constexpr uint32_t CodePageUtf8 = 65001;
inline constexpr uint32_t CodePageUtf7 = 65000;
inline constexpr uint32_t CodePageAnsi = 0;

// All three take the start of a downloaded body; bytes[length] is always 0.
int16_t GetByteOrderMarkLength(const unsigned char* bytes);
uint32_t DetectFeedCodePage(const unsigned char* bytes);
std::u16string DecodeFeedText(const unsigned char* bytes, size_t length);
