#pragma once
#include "settings/ByteStream.h"
#include <cstddef>
#include <cstring>
#include <vector>

// A byte stream over memory that can be told to fail: a read that would
// touch the byte at failReadAt, or a write after failWriteAfter bytes.
class MemoryByteStream final : public ByteStream {
public:
    static constexpr int32_t ReadFault = static_cast<int32_t>(0x80030103);   // STG_E_READFAULT
    static constexpr int32_t WriteFault = static_cast<int32_t>(0x8003001D);  // STG_E_WRITEFAULT

    MemoryByteStream() = default;
    explicit MemoryByteStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

    size_t failReadAt = SIZE_MAX;
    size_t failWriteAfter = SIZE_MAX;
    size_t largestRead = 0;

    int32_t Read(void* buffer, uint32_t size, uint32_t& bytesRead) override {
        bytesRead = 0;
        largestRead = size > largestRead ? size : largestRead;
        if (failReadAt != SIZE_MAX && position_ + size > failReadAt) return ReadFault;
        const size_t available = position_ < bytes_.size() ? bytes_.size() - static_cast<size_t>(position_) : 0;
        const size_t count = size < available ? size : available;
        if (count > 0) std::memcpy(buffer, bytes_.data() + static_cast<size_t>(position_), count);
        position_ += count;
        bytesRead = static_cast<uint32_t>(count);
        return count < size ? 1 : 0;  // S_FALSE at the end, as storage streams answer
    }

    int32_t Write(const void* data, uint32_t size) override {
        if (bytes_.size() + size > failWriteAfter) return WriteFault;
        const auto* bytes = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.begin() + static_cast<ptrdiff_t>(position_), bytes, bytes + size);
        position_ += size;
        return 0;
    }

    int32_t SeekRelative(int64_t offset) override {
        const int64_t target = static_cast<int64_t>(position_) + offset;
        if (target < 0) return static_cast<int32_t>(0x80030019);  // STG_E_INVALIDFUNCTION
        position_ = static_cast<uint64_t>(target);
        return 0;
    }

    const std::vector<unsigned char>& Bytes() const { return bytes_; }
    uint64_t Position() const { return position_; }

private:
    std::vector<unsigned char> bytes_;
    // 64 bits wide, as a host's stream is: a seek far past the end stays there.
    uint64_t position_ = 0;
};
