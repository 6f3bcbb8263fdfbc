#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code pages a feed document can be decoded from (Windows numbering).
inline constexpr uint32_t CodePageUtf8 = 65001;
inline constexpr uint32_t CodePageUtf7 = 65000;
inline constexpr uint32_t CodePageAnsi = 0;  // the system's default ANSI code page
// UTF-16 after a byte-order mark; read by our own decoder, not by a code page conversion.
inline constexpr uint32_t CodePageUtf16Le = 1200;
inline constexpr uint32_t CodePageUtf16Be = 1201;
// Read as EUC-JP (20932) once its escape sequences are turned into EUC-JP's bytes.
inline constexpr uint32_t CodePageIso2022Jp = 50220;
inline constexpr uint32_t CodePageEucJp = 20932;
inline constexpr uint32_t CodePageGb18030 = 54936;
inline constexpr uint32_t CodePageGbk = 936;

// The code page of a character set's name or alias, as publishers write them in a Content-Type or an
// XML declaration: the IANA names and aliases and the labels browsers read, of the character sets that
// Windows converts. ASCII case and surrounding ASCII blanks do not count. Every name of UTF-16 stands
// for UTF-8: bytes in which such a name can be read at all are not UTF-16. Nothing for a name no row
// knows.
std::optional<uint32_t> FindCharsetCodePage(std::string_view name);

// The name to show for a code page of the table ("windows-1251", "Shift_JIS"); "code page N" for
// any other.
std::string CharsetName(uint32_t codePage);
