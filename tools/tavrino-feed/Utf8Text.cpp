/*
 * Converts UTF-16 to UTF-8 in two system calls, one to measure and one to fill a string of that
 * size; a failed measurement gives empty text.
 */
#include "tools/tavrino-feed/Utf8Text.h"
#include "platform/WideText.h"
#include <windows.h>

std::string ToUtf8(std::u16string_view text) {
    if (text.empty()) return {};
    const std::wstring_view wide = AsWide(text);
    const int size = static_cast<int>(wide.size());
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (count <= 0) return {};
    std::string bytes(static_cast<size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, bytes.data(), count, nullptr, nullptr);
    return bytes;
}
