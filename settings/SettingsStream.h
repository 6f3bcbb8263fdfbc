#pragma once
#include "settings/ByteStream.h"
#include "settings/FeedList.h"
#include "settings/FeedSettings.h"
#include <cstdint>

// The persisted settings: version 0x710, the feed list as a byte length and
// zero-terminated UTF-16LE code units, then the refresh period, the delay and
// the speed as raw 32-bit little-endian values. Options other than their
// defaults follow in a block that names itself ("TVRO"), then gives the
// length of what follows, then the options as 32-bit values: shows, source
// and age, newest first, run per feed, most days, continuous. A reader of
// the four settings alone stops before the block; ours reads the fields the
// length holds and steps over any it does not know.
inline constexpr uint32_t SettingsStreamVersion = 0x710;
inline constexpr unsigned char OptionsBlockName[4] = {'T', 'V', 'R', 'O'};
inline constexpr uint32_t OptionsBlockFields = 6;
// Longer than any block we write or may write; a longer one is not ours.
inline constexpr uint32_t MaxOptionsBlockBytes = 256;
// The bytes of the longest list (MaxFeedListUnits and the terminator): a
// longer length field fails the load without reading the list, so that a
// stream cannot make a load read gigabytes, and a save refuses such a list.
inline constexpr uint32_t MaxFeedListBytes = (MaxFeedListUnits + 1) * 2;
static_assert(MaxFeedListBytes == uint32_t(1) << 20);

// Reads the settings into the record as far as the stream allows; true for a
// successful load. Either way the feed list ends up non-empty (the default
// list replaces an absent, empty or unreadable one); numbers read before a
// failure keep their new values, the rest keep their old ones. A successful
// load sets the options from the block that follows the speed, or to their
// defaults when there is none, or one that is cut short or not valid; the
// stream is then left right after the block, or right after the speed.
// Never reads more than MaxFeedListBytes of list, and never allocates more
// than the stream really holds.
bool LoadSettings(ByteStream& stream, FeedSettings& settings);

// Writes the settings; the first failing write's result, else 0. A list
// longer than MaxFeedListUnits is refused (E_INVALIDARG) before anything is written.
int32_t SaveSettings(ByteStream& stream, const FeedSettings& settings);

// The exact number of bytes SaveSettings writes.
uint64_t SettingsStreamSize(const FeedSettings& settings);
