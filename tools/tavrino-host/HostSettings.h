#pragma once
#include "tools/tavrino-host/StripPlacement.h"
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What the host keeps between runs, as one file: the strip's placement, the
// host's own options, and the control's own persisted stream, exactly as the
// control wrote it.
//
// Layout (little-endian): "TVRH", format 2, dock, x, y, width, the host's
// option flags (1: pause while pointing, 2: not on top of other windows), the control stream's length N, its
// N bytes, then a CRC-32 of everything before it. Format 1 has no flags word;
// its files read with the host's default options. A file that is cut short,
// grown, or changed anywhere does not decode.
struct HostSettings {
    StripPlacement Placement;
    // The text stands still under the pointer: on unless the user turned it off.
    bool PauseWhilePointing = true;
    // The strip stands above other windows: on unless the user turned it off.
    bool AlwaysOnTop = true;
    std::vector<unsigned char> ControlState;
};

inline constexpr uint32_t HostSettingsFormat = 2;

std::vector<unsigned char> EncodeHostSettings(const HostSettings& settings);

// The settings, or nothing for bytes that are not a whole file of this
// format or whose control stream the control would not load.
std::optional<HostSettings> DecodeHostSettings(std::span<const unsigned char> bytes);

// The CRC-32 of IEEE 802.3 (as zip and PNG use it).
uint32_t Crc32(std::span<const unsigned char> bytes);
