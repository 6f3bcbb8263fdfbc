#pragma once
#include <string>

// The bytes of an ISO-2022-JP text, up to its first zero byte, as EUC-JP (code page 20932): its escape
// sequences select ASCII or JIS X 0201 Roman (both as ASCII), JIS X 0208 (ESC $ @, ESC $ B), JIS X
// 0212 (ESC $ ( D) or half-width katakana (ESC ( I, or SO to SI). Lenient: an unknown escape, a
// character cut short and a byte that no set holds become "?". Eight-bit katakana (A1 to DF), which
// some mailers write, stay katakana.
std::string Iso2022JpToEucJp(const unsigned char* bytes);
