/*
 * Turns code page text into UTF-16 with two system calls, one that measures and one that fills.
 */
#include "platform/CodePageConversion.h"

#include "platform/WideText.h"

#include <windows.h>

std::u16string ConvertCodePageToUtf16(uint32_t codePage, const char* bytes) {
    const int count = MultiByteToWideChar(codePage, 0, bytes, -1, nullptr, 0);
    if (count <= 0) return {};
    std::u16string text(static_cast<size_t>(count), u'\0');
    const int written = MultiByteToWideChar(codePage, 0, bytes, -1, AsWide(text.data()), count);
    // Both counts include the terminator because the length passed is -1: "abc" gives 4, cut to 3
    // here.
    text.resize(written > 0 ? static_cast<size_t>(written) - 1 : 0);
    return text;
}

bool CodePageConverts(uint32_t codePage) { return codePage == CP_ACP || IsValidCodePage(codePage); }

uint32_t SystemCodePage() { return GetACP(); }
