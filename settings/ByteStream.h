#pragma once
#include <cstdint>

// The little the settings stream needs of a host's stream. Results follow the
// HRESULT convention (negative: failure) without needing <windows.h>.
class ByteStream {
public:
    virtual ~ByteStream() = default;
    // Reads at most size bytes; fewer (with a success result) at the end of the stream.
    virtual int32_t Read(void* buffer, uint32_t size, uint32_t& bytesRead) = 0;
    virtual int32_t Write(const void* data, uint32_t size) = 0;
    // Moves the position by a signed number of bytes from where it stands.
    virtual int32_t SeekRelative(int64_t offset) = 0;
};
