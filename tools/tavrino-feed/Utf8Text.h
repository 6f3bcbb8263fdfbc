#pragma once
#include <string>
#include <string_view>

// UTF-16 text as UTF-8 bytes, for what the tool writes.
std::string ToUtf8(std::u16string_view text);
