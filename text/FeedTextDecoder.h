#pragma once
#include "text/CharsetTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// How a feed document is decoded. Decided, in this order, by a byte-order mark; by the zero bytes of
// "<?" in UTF-16 without one; by the charset its answer's Content-Type names, when the table knows the
// name; by the encoding its XML declaration names; else UTF-8.
struct FeedEncoding {
    uint32_t codePage = CodePageUtf8;
    int16_t markLength = 0;
    // The declared name that no row of the table knows, which leaves the decoding to the system's
    // code page; at most MaxShownCharsetName bytes of it, and "..." when it was longer.
    std::string unknownName;
    friend bool operator==(const FeedEncoding&, const FeedEncoding&) = default;
};

inline constexpr size_t MaxShownCharsetName = 40;

// Each takes the start of a downloaded body; bytes[length] is always 0, and the document ends at its
// first zero byte (UTF-16 aside). contentType is the answer's header as sent, empty for a file.
int16_t GetByteOrderMarkLength(const unsigned char* bytes);
FeedEncoding DetectFeedEncoding(const unsigned char* bytes, size_t length, std::string_view contentType = {});
// Never fails: bytes invalid in the chosen encoding are rendered leniently.
std::u16string DecodeFeedText(const unsigned char* bytes, size_t length, std::string_view contentType = {});
// The same with the encoding that DetectFeedEncoding chose for these bytes.
std::u16string DecodeFeedTextAs(const unsigned char* bytes, size_t length, const FeedEncoding& encoding);

// The encoding as a feed's status tells it: empty for UTF-8, "windows-1251", or for an unknown name
// 'unknown encoding "x-foo" read as windows-1252'. Only printable ASCII of the declared name is shown.
std::u16string FeedEncodingName(const FeedEncoding& encoding);
