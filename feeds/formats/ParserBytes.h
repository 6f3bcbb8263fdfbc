#pragma once
#include <string_view>

// Whether an XML parser given these bytes reads exactly this text: the
// bytes are strictly valid UTF-8 (no overlong form, surrogate or value past
// U+10FFFF) that decodes to the text, without a byte order mark or a zero
// byte, and the text's XML declaration, if any, names no encoding but UTF-8.
// Then the parse of the bytes and the parse of the text build the same
// document, and the parser may read the bytes rather than a copy of the text.
bool ParserReadsBytesAsText(std::string_view bytes, std::u16string_view text);
