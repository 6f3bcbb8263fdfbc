#pragma once
#include <cstdint>
#include <string>

// Converts zero-terminated bytes in a Windows code page (65001 UTF-8, 65000 UTF-7, 0 the system's
// ANSI code page, or any other the system has) to UTF-16. Lenient: bytes that are invalid in the code
// page are rendered, never reported. The result stops before the terminator. On Windows this is
// MultiByteToWideChar, called once to count and once to fill exactly that much.
std::u16string ConvertCodePageToUtf16(uint32_t codePage, const char* bytes);

// Whether ConvertCodePageToUtf16 reads this code page as such (IsValidCodePage on Windows); 0 always.
bool CodePageConverts(uint32_t codePage);

// The number of the code page that 0 stands for (GetACP on Windows).
uint32_t SystemCodePage();
