#pragma once
#include "tools/tavrino-host/StripPlacement.h"
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the host keeps between runs, as one file: the strip's placement and
// the control's own persisted stream, exactly as the control wrote it.
//
// Layout (little-endian): "TVRH", format 1, dock, x, y, width, the control
// stream's length N, its N bytes, then a CRC-32 of everything before it. A
// file that is cut short, grown, or changed anywhere does not decode.
struct HostSettings {
    StripPlacement Placement;
    std::vector<unsigned char> ControlState;
};

inline constexpr uint32_t HostSettingsFormat = 1;

std::vector<unsigned char> EncodeHostSettings(const HostSettings& settings);

// The settings, or nothing for bytes that are not a whole file of this
// format or whose control stream the control would not load.
std::optional<HostSettings> DecodeHostSettings(std::span<const unsigned char> bytes);

// The CRC-32 of IEEE 802.3 (as zip and PNG use it).
uint32_t Crc32(std::span<const unsigned char> bytes);
