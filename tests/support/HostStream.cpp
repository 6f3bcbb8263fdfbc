/*
 * Copies bytes into a COM stream over global memory and back out again; BytesOf needs a stream of
 * that kind, because it reads the memory behind it.
 */
#include "tests/support/HostStream.h"

ComPtr<IStream> StreamOf(const std::vector<unsigned char>& bytes) {
    ComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    ULONG written = 0;
    if (!bytes.empty()) stream->Write(bytes.data(), ULONG(bytes.size()), &written);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

std::vector<unsigned char> BytesOf(IStream* stream) {
    HGLOBAL memory = nullptr;
    GetHGlobalFromStream(stream, &memory);
    // The stream's own size counts, as the memory block may be larger.
    STATSTG stat{};
    stream->Stat(&stat, STATFLAG_NONAME);
    const auto* data = static_cast<const unsigned char*>(GlobalLock(memory));
    std::vector<unsigned char> bytes(data, data + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return bytes;
}
