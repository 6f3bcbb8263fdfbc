#pragma once
#include <string>
#include <string_view>

// The host's messages for the person or script that started it, as UTF-8 on
// standard error (or the console it was started from), one line each,
// beginning with the program's name.
class StandardError {
public:
    StandardError() = delete;
    static void Line(std::wstring_view message);
    // Text as it is (the usage text), to standard error or standard output.
    static void Text(std::wstring_view text, bool toOutput);
    // A result as it is looked up: 0x and eight hexadecimal digits.
    static std::wstring Result(long result);
};
