/*
 * Passes reads, writes and relative seeks on to the wrapped IStream and returns its HRESULT
 * unchanged.
 */
#include "ticker/ComByteStream.h"

int32_t ComByteStream::Read(void* buffer, uint32_t size, uint32_t& bytesRead) {
    // ULONG and uint32_t are distinct types, so the count goes through a local.
    ULONG read = 0;
    const HRESULT result = stream_->Read(buffer, size, &read);
    bytesRead = read;
    return result;
}

int32_t ComByteStream::Write(const void* data, uint32_t size) {
    ULONG written = 0;
    return stream_->Write(data, size, &written);
}

int32_t ComByteStream::SeekRelative(int64_t offset) {
    LARGE_INTEGER move;
    move.QuadPart = offset;
    return stream_->Seek(move, STREAM_SEEK_CUR, nullptr);
}
