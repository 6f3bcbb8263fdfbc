#pragma once
#include "settings/ByteStream.h"
#include <objidl.h>

// A host's IStream seen as the byte stream of the settings layout.
class ComByteStream final : public ByteStream {
public:
    explicit ComByteStream(IStream* stream) : stream_(stream) {}
    int32_t Read(void* buffer, uint32_t size, uint32_t& bytesRead) override;
    int32_t Write(const void* data, uint32_t size) override;
    int32_t SeekRelative(int64_t offset) override;

private:
    IStream* stream_;
};
