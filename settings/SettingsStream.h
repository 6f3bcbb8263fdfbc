#pragma once
#include "settings/ByteStream.h"
#include "settings/FeedSettings.h"
#include <cstdint>

// The persisted settings: version 0x710, the feed list as a byte length and
// zero-terminated UTF-16LE code units, then the refresh period, the delay and
// the speed as raw 32-bit little-endian values.
inline constexpr uint32_t SettingsStreamVersion = 0x710;
// Far beyond any real feed list: a longer length field fails the load at
// once (as a list that cannot be read does), so that a stream cannot make a
// load read gigabytes.
inline constexpr uint32_t MaxFeedListBytes = uint32_t(1) << 20;

// Reads the settings into the record as far as the stream allows; true for a
// successful load. Either way the feed list ends up non-empty (the default
// list replaces an absent, empty or unreadable one); numbers read before a
// failure keep their new values, the rest keep their old ones. Never reads
// past the speed, never more than MaxFeedListBytes of list, and never
// allocates more than the stream really holds.
bool LoadSettings(ByteStream& stream, FeedSettings& settings);

// Writes the settings; the first failing write's result, else 0.
int32_t SaveSettings(ByteStream& stream, const FeedSettings& settings);

// The exact number of bytes SaveSettings writes.
uint64_t SettingsStreamSize(const FeedSettings& settings);
