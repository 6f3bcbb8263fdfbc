// Stand-ins until the decoder and the cleaner are built: UTF-8 only, no cleaning.
#include "text/CleanFeedText.h"
#include "text/FeedTextDecoder.h"

int16_t GetByteOrderMarkLength(const unsigned char* bytes) {
    return bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
}

uint32_t DetectFeedCodePage(const unsigned char*) { return CodePageUtf8; }

std::u16string DecodeFeedText(const unsigned char* bytes, size_t) {
    std::u16string text;
    for (const unsigned char* p = bytes + GetByteOrderMarkLength(bytes); *p; ++p) text += char16_t(*p);
    return text;
}

void CleanFeedText(std::u16string&) {}
