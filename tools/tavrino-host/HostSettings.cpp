/*
 * Turns the host's settings into one checksummed block of bytes and back. Encoding writes a header
 * of little-endian words, then the control's stream, then a CRC over both. Decoding goes the other
 * way and accepts nothing until size, magic, format, length, checksum, dock and the control stream
 * have each passed, so a caller gets a complete value or none. The stream class in between lets
 * the control's own loader judge the stored bytes without copying them.
 */
#include "tools/tavrino-host/HostSettings.h"
#include "settings/SettingsStream.h"
#include <array>
#include <cstring>

namespace {

constexpr unsigned char Magic[4] = {'T', 'V', 'R', 'H'};
// Format 1 ends its header with the stream's length; format 2 puts the flags before it.
constexpr size_t HeaderSize1 = 28;
constexpr size_t HeaderSize = 32;
constexpr uint32_t PauseWhilePointingFlag = 1;
constexpr uint32_t BelowOthersFlag = 2;
constexpr size_t TrailerSize = 4;

// Low byte first, whatever the machine's own order: 2 is stored as 02 00 00 00.
void PutUint32(std::vector<unsigned char>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<unsigned char>(value >> shift));
}

// Does no bounds check: the caller must know that offset + 4 bytes are there.
uint32_t Uint32At(std::span<const unsigned char> bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// The control's stream, read as the control reads it.
class SpanByteStream final : public ByteStream {
public:
    explicit SpanByteStream(std::span<const unsigned char> bytes) : bytes_(bytes) {}
    int32_t Read(void* buffer, uint32_t size, uint32_t& bytesRead) override {
        // position_ never passes the end, so the subtraction cannot wrap; a read at the end yields
        // 0 bytes and the result 1, which is a success code but not a full read.
        const size_t count = std::min<size_t>(size, bytes_.size() - position_);
        if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
        position_ += count;
        bytesRead = static_cast<uint32_t>(count);
        return count < size ? 1 : 0;
    }
    int32_t Write(const void*, uint32_t) override { return -1; }
    int32_t SeekRelative(int64_t offset) override {
        const int64_t target = static_cast<int64_t>(position_) + offset;
        // Standing exactly at the end is allowed. A refused seek leaves the position as it was.
        if (target < 0 || target > static_cast<int64_t>(bytes_.size())) return -1;
        position_ = static_cast<size_t>(target);
        return 0;
    }

private:
    std::span<const unsigned char> bytes_;
    size_t position_ = 0;
};

}  // namespace

uint32_t Crc32(std::span<const unsigned char> bytes) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The polynomial is in its bit-reversed form, so bits leave at the low end and the
            // shift goes right.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) crc = table[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<unsigned char> EncodeHostSettings(const HostSettings& settings) {
    std::vector<unsigned char> bytes(Magic, Magic + 4);
    PutUint32(bytes, HostSettingsFormat);
    PutUint32(bytes, static_cast<uint32_t>(settings.Placement.Dock));
    PutUint32(bytes, static_cast<uint32_t>(settings.Placement.X));
    PutUint32(bytes, static_cast<uint32_t>(settings.Placement.Y));
    PutUint32(bytes, static_cast<uint32_t>(settings.Placement.Width));
    // The second flag is stored inverted, so the defaults (pause on, on top) give 1, and pause on
    // with on top off gives 3.
    PutUint32(bytes, (settings.PauseWhilePointing ? PauseWhilePointingFlag : 0) | (settings.AlwaysOnTop ? 0 : BelowOthersFlag));
    PutUint32(bytes, static_cast<uint32_t>(settings.ControlState.size()));
    bytes.insert(bytes.end(), settings.ControlState.begin(), settings.ControlState.end());
    // The checksum is computed before its four bytes are appended, so it covers all but itself.
    PutUint32(bytes, Crc32(bytes));
    return bytes;
}

std::optional<HostSettings> DecodeHostSettings(std::span<const unsigned char> bytes) {
    // Enough for the smaller header, so the magic and format words can be read before the real
    // header size is known.
    if (bytes.size() < HeaderSize1 + TrailerSize) return std::nullopt;
    if (std::memcmp(bytes.data(), Magic, 4) != 0) return std::nullopt;
    const uint32_t format = Uint32At(bytes, 4);
    if (format != 1 && format != HostSettingsFormat) return std::nullopt;
    const size_t headerSize = format == 1 ? HeaderSize1 : HeaderSize;
    if (bytes.size() < headerSize + TrailerSize) return std::nullopt;
    // The length is the last header word in both formats: offset 24 in format 1, 28 in format 2.
    const uint32_t length = Uint32At(bytes, headerSize - 4);
    if (length != bytes.size() - headerSize - TrailerSize) return std::nullopt;
    const size_t checked = bytes.size() - TrailerSize;
    if (Uint32At(bytes, checked) != Crc32(bytes.first(checked))) return std::nullopt;
    const uint32_t dock = Uint32At(bytes, 8);
    if (dock > static_cast<uint32_t>(StripDock::Bottom)) return std::nullopt;

    HostSettings settings;
    settings.Placement.Dock = static_cast<StripDock>(dock);
    settings.Placement.X = static_cast<int32_t>(Uint32At(bytes, 12));
    settings.Placement.Y = static_cast<int32_t>(Uint32At(bytes, 16));
    settings.Placement.Width = static_cast<int32_t>(Uint32At(bytes, 20));
    if (format != 1) {
        const uint32_t flags = Uint32At(bytes, 24);
        settings.PauseWhilePointing = (flags & PauseWhilePointingFlag) != 0;
        settings.AlwaysOnTop = (flags & BelowOthersFlag) == 0;
    }
    const auto state = bytes.subspan(headerSize, length);
    SpanByteStream stream(state);
    FeedSettings parsed;
    // The parsed result is dropped; loading it only proves that the control would accept these
    // bytes, which are then kept unchanged.
    if (!LoadSettings(stream, parsed)) return std::nullopt;
    settings.ControlState.assign(state.begin(), state.end());
    return settings;
}
