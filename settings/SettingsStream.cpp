#include "settings/SettingsStream.h"
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

enum class ReadOutcome { Complete, Short, Failed };

// Total, when given, counts the bytes that did arrive.
ReadOutcome ReadExactly(ByteStream& stream, void* buffer, uint32_t size, uint32_t* arrived = nullptr) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    uint32_t total = 0;
    ReadOutcome outcome = ReadOutcome::Complete;
    while (total < size) {
        uint32_t got = 0;
        if (stream.Read(bytes + total, size - total, got) < 0) {
            outcome = ReadOutcome::Failed;
            break;
        }
        if (got == 0 || got > size - total) {
            outcome = ReadOutcome::Short;
            break;
        }
        total += got;
    }
    if (arrived) *arrived = total;
    return outcome;
}

uint32_t Uint32At(const unsigned char* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

ReadOutcome ReadUint32(ByteStream& stream, uint32_t& value) {
    std::array<unsigned char, 4> bytes{};
    const ReadOutcome outcome = ReadExactly(stream, bytes.data(), 4);
    if (outcome == ReadOutcome::Complete) value = Uint32At(bytes.data());
    return outcome;
}

// A list longer than the control keeps (a control before the limit could
// write one) is never read. When the stream holds all three numbers behind
// it they are still taken, so that such a stream loses only its list;
// otherwise the stream goes back to the length field, as for a list that
// cannot be read.
bool SkipRefusedList(ByteStream& stream, uint32_t length, FeedSettings& settings) {
    int64_t moved = 0;
    if (stream.SeekRelative(length) >= 0) {
        moved = length;
        std::array<unsigned char, 12> numbers{};
        uint32_t arrived = 0;
        const ReadOutcome outcome = ReadExactly(stream, numbers.data(), 12, &arrived);
        moved += arrived;
        if (outcome == ReadOutcome::Complete) {
            settings.RefreshPeriod = static_cast<int32_t>(Uint32At(&numbers[0]));
            settings.Delay = static_cast<int32_t>(Uint32At(&numbers[4]));
            settings.Speed = static_cast<int32_t>(Uint32At(&numbers[8]));
            return false;
        }
    }
    stream.SeekRelative(-4 - moved);
    return false;
}

int32_t WriteUint32(ByteStream& stream, uint32_t value) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    return stream.Write(bytes, 4);
}

// The list's bytes arrive in bounded chunks, so a length field of up to 4 GiB
// costs only what the stream really delivers. The text ends at the first zero
// code unit; a stray odd last byte belongs to no code unit.
bool ReadFeedList(ByteStream& stream, uint32_t length, std::u16string& list) {
    constexpr uint32_t Chunk = 64 * 1024;
    std::vector<unsigned char> buffer(std::min(length, Chunk));
    std::u16string units;
    bool terminated = false;
    unsigned char pendingLow = 0;
    bool pending = false;
    for (uint32_t remaining = length; remaining > 0;) {
        const uint32_t size = std::min(remaining, Chunk);
        if (ReadExactly(stream, buffer.data(), size) != ReadOutcome::Complete) return false;
        remaining -= size;
        for (uint32_t i = 0; i < size && !terminated; ++i) {
            if (!pending) {
                pendingLow = buffer[i];
                pending = true;
                continue;
            }
            pending = false;
            const auto unit = static_cast<char16_t>(pendingLow | buffer[i] << 8);
            if (unit == 0)
                terminated = true;
            else
                units.push_back(unit);
        }
    }
    list = std::move(units);
    return true;
}

// The options of a block that follows the speed, when it is ours, whole and
// valid; otherwise nothing, and the stream goes back to where it stood.
std::optional<TickerOptions> ReadOptionsBlock(ByteStream& stream) {
    std::array<unsigned char, MaxOptionsBlockBytes> bytes{};
    uint32_t arrived = 0;
    const auto notOurs = [&](uint32_t consumed) {
        if (consumed > 0) stream.SeekRelative(-int64_t(consumed));
        return std::nullopt;
    };
    if (ReadExactly(stream, bytes.data(), 8, &arrived) != ReadOutcome::Complete ||
        !std::equal(bytes.begin(), bytes.begin() + 4, OptionsBlockName))
        return notOurs(arrived);
    const uint32_t length = Uint32At(&bytes[4]);
    if (length > MaxOptionsBlockBytes || length % 4 != 0) return notOurs(8);
    uint32_t payload = 0;
    if (ReadExactly(stream, bytes.data(), length, &payload) != ReadOutcome::Complete) return notOurs(8 + payload);
    // Fields the block does not hold keep their defaults; fields after the known ones are a later writer's.
    std::array<int32_t, OptionsBlockFields> fields{0, 0, 0, 3, 0, 0};
    for (uint32_t i = 0; i < OptionsBlockFields && (i + 1) * 4 <= length; ++i)
        fields[i] = static_cast<int32_t>(Uint32At(&bytes[i * 4]));
    const auto flag = [](int32_t value) { return value == 0 || value == 1; };
    if (!ValidShows(fields[0]) || !flag(fields[1]) || !flag(fields[2]) || !ValidRunPerFeed(fields[3]) ||
        !ValidMaxAgeDays(fields[4]) || !flag(fields[5]))
        return notOurs(8 + length);
    TickerOptions options;
    options.Shows = static_cast<MessageShows>(fields[0]);
    options.SourceAndAge = fields[1] != 0;
    options.NewestFirst = fields[2] != 0;
    options.RunPerFeed = fields[3];
    options.MaxAgeDays = fields[4];
    options.Continuous = fields[5] != 0;
    return options;
}

bool LoadFields(ByteStream& stream, FeedSettings& settings, std::u16string& list) {
    uint32_t version = 0;
    if (ReadUint32(stream, version) != ReadOutcome::Complete || version > SettingsStreamVersion) return false;

    uint32_t length = 0;
    if (ReadUint32(stream, length) != ReadOutcome::Complete) return false;
    if (length == 1) return false;
    if (length > MaxFeedListBytes) return SkipRefusedList(stream, length, settings);
    if (length != 0 && !ReadFeedList(stream, length, list)) {
        stream.SeekRelative(-4);
        return false;
    }

    for (int32_t* field : {&settings.RefreshPeriod, &settings.Delay, &settings.Speed}) {
        uint32_t value = 0;
        const ReadOutcome outcome = ReadUint32(stream, value);
        if (outcome == ReadOutcome::Failed) return false;
        if (outcome == ReadOutcome::Short) {
            // The stream simply ends: the rest stays as it was, and no options follow.
            settings.Options = TickerOptions();
            return true;
        }
        *field = static_cast<int32_t>(value);
    }
    settings.Options = ReadOptionsBlock(stream).value_or(TickerOptions());
    return true;
}

}  // namespace

bool LoadSettings(ByteStream& stream, FeedSettings& settings) {
    std::u16string list;
    bool loaded = false;
    try {
        loaded = LoadFields(stream, settings, list);
    } catch (const std::bad_alloc&) {
        loaded = false;
    }
    settings.FeedList = loaded && !list.empty() ? std::move(list) : DefaultFeedUrl();
    return loaded;
}

uint64_t SettingsStreamSize(const FeedSettings& settings) {
    const uint64_t listBytes = (uint64_t(settings.FeedList.size()) + 1) * 2;
    const uint64_t options = settings.Options == TickerOptions() ? 0 : 8 + OptionsBlockFields * 4;
    return 4 + 4 + listBytes + 3 * 4 + options;
}

int32_t SaveSettings(ByteStream& stream, const FeedSettings& settings) {
    const uint64_t listBytes = (uint64_t(settings.FeedList.size()) + 1) * 2;
    // E_INVALIDARG: a list that no load would take back is not written.
    if (listBytes > MaxFeedListBytes) return static_cast<int32_t>(0x80070057);
    if (int32_t result = WriteUint32(stream, SettingsStreamVersion); result < 0) return result;
    if (int32_t result = WriteUint32(stream, static_cast<uint32_t>(listBytes)); result < 0) return result;
    std::u16string units = settings.FeedList;
    units.push_back(u'\0');
    std::vector<unsigned char> bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<unsigned char>(unit));
        bytes.push_back(static_cast<unsigned char>(unit >> 8));
    }
    if (int32_t result = stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size())); result < 0) return result;
    for (int32_t field : {settings.RefreshPeriod, settings.Delay, settings.Speed}) {
        if (int32_t result = WriteUint32(stream, static_cast<uint32_t>(field)); result < 0) return result;
    }
    // The defaults need no block: such a stream is the four settings' alone.
    const TickerOptions& options = settings.Options;
    if (options == TickerOptions()) return 0;
    if (int32_t result = stream.Write(OptionsBlockName, 4); result < 0) return result;
    if (int32_t result = WriteUint32(stream, OptionsBlockFields * 4); result < 0) return result;
    for (int32_t field : {static_cast<int32_t>(options.Shows), int32_t(options.SourceAndAge), int32_t(options.NewestFirst),
                          options.RunPerFeed, options.MaxAgeDays, int32_t(options.Continuous)}) {
        if (int32_t result = WriteUint32(stream, static_cast<uint32_t>(field)); result < 0) return result;
    }
    return 0;
}
