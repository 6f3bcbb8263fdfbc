/*
 * Checks SaveSettings and LoadSettings against byte images built by hand, so the stored layout is
 * pinned apart from the code that writes it. An image is a 4-byte version, the list's length in
 * bytes, the UTF-16 list, three 4-byte numbers and, for options other than the defaults, a tagged
 * block at the end. Each load starts from the settings Previous() returns, so a value that was
 * read, one reset to its default and one left alone can be told apart. Two parameterized tables
 * cover damaged streams and damaged option blocks by result, settings and final stream position;
 * the other tests cover round trips, the list limit, failing writes and random input.
 */
#include "settings/SettingsStream.h"
#include "tests/settings/MemoryByteStream.h"
#include <gtest/gtest.h>
#include <chrono>
#include <random>

namespace {

using Bytes = std::vector<unsigned char>;

// Low byte first whatever the host's byte order: 0x710 becomes 10 07 00 00. Negative numbers are
// passed as their two's complement pattern, so 0xFFFFFFF6 stands for -10.
Bytes U32(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// The left operand is taken by value, so a chain such as Version + U32(4) extends a copy and the
// shared constants stay unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Each unit gives two bytes, low byte first, and zero units inside the view are kept. With
// terminated false the text ends without its zero unit, which the no_terminator case needs.
Bytes Utf16(std::u16string_view text, bool terminated = true) {
    Bytes bytes;
    for (char16_t unit : text) bytes.insert(bytes.end(), {static_cast<unsigned char>(unit), static_cast<unsigned char>(unit >> 8)});
    if (terminated) bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// What a control held before the load: nothing of it equals a default.
FeedSettings Previous() {
    // Options is not set here. A test that needs stale options, such as
    // AStreamOfTodaysLayoutLoadsTheDefaults, assigns them after the call.
    FeedSettings settings;
    settings.FeedList = u"http://old/ URL ";
    settings.RefreshPeriod = 111;
    settings.Delay = 222;
    settings.Speed = 3;
    return settings;
}

// The version a save writes and the highest one a load accepts: the table below loads 0 and
// refuses 0x711.
const Bytes Version = U32(0x710);
const Bytes Numbers = U32(300000) + U32(7000) + U32(0xFFFFFFF6);  // 5 minutes, 7 s, speed -10

TEST(SettingsStream, SavesTheDocumentedTwentyFourBytes) {
    // Only the list is given, so the numbers come from the defaults. The refresh period 1800000 is
    // 0x1B7740, seen below as 40 77 1B 00, and the length field is 4 because it counts the
    // terminator: two units of two bytes.
    const FeedSettings settings{u"a"};
    MemoryByteStream stream;
    ASSERT_EQ(SaveSettings(stream, settings), 0);
    const Bytes expected = {0x10, 0x07, 0, 0, 0x04, 0, 0, 0, 0x61, 0, 0, 0, 0x40, 0x77, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(stream.Bytes(), expected);
    EXPECT_EQ(SettingsStreamSize(settings), 24u);

    MemoryByteStream reread(expected);
    // Starting from other values proves that the load stores 1800000, 0 and 0 rather than leaving
    // defaults that were already there.
    FeedSettings loaded = Previous();
    ASSERT_TRUE(LoadSettings(reread, loaded));
    EXPECT_EQ(loaded.FeedList, u"a");
    EXPECT_EQ(loaded.RefreshPeriod, 1800000);
    EXPECT_EQ(loaded.Delay, 0);
    EXPECT_EQ(loaded.Speed, 0);
}

TEST(SettingsStream, RoundTripsNegativeNumbersAndLongLists) {
    FeedSettings settings;
    // 100007 units and a terminator make 200016 bytes, so with reads of at most 64 KiB the list
    // takes at least four pieces, which must join without loss. The last two characters check both
    // bytes of a unit: U+4E2D has a high byte that is not zero.
    settings.FeedList = std::u16string(100000, u'x') + u" URL \u00e9\u4e2d";
    settings.RefreshPeriod = -60000;
    // INT32_MIN is the pattern 0x80000000, so a number that lost its sign or was clamped on the
    // way would show here.
    settings.Delay = INT32_MIN;
    settings.Speed = -10;
    MemoryByteStream stream;
    ASSERT_EQ(SaveSettings(stream, settings), 0);
    EXPECT_EQ(stream.Bytes().size(), SettingsStreamSize(settings));
    MemoryByteStream reread(stream.Bytes());
    FeedSettings loaded = Previous();
    ASSERT_TRUE(LoadSettings(reread, loaded));
    EXPECT_EQ(loaded.FeedList, settings.FeedList);
    EXPECT_EQ(loaded.RefreshPeriod, -60000);
    EXPECT_EQ(loaded.Delay, INT32_MIN);
    EXPECT_EQ(loaded.Speed, -10);
}

TEST(SettingsStream, SaveStopsAtTheFirstFailingWrite) {
    // The limits fall on field boundaries of the 24-byte stream. With 12, version, length and list
    // fit (4 + 4 + 4), and a further write is refused. The save must hand back the stream's own
    // error code, and the size check shows that nothing was stored past the limit.
    for (size_t after : {0u, 4u, 8u, 12u, 20u}) {
        MemoryByteStream stream;
        stream.failWriteAfter = after;
        const FeedSettings settings{u"a"};
        EXPECT_EQ(SaveSettings(stream, settings), MemoryByteStream::WriteFault) << after;
        EXPECT_LE(stream.Bytes().size(), after);
    }
}

// One damaged or unusual stream and what a load makes of it. In the expected numbers 111, 222 and
// 3 are the values from Previous(), so they mean that the load left that setting alone.
struct BrokenStream {
    const char* name;
    // The length field counts bytes, not characters. Zero is valid and gives the default list; one
    // byte cannot hold a unit and fails the load; with three, the odd last byte is consumed but
    // adds nothing to the text.
    Bytes bytes;
    size_t failReadAt;
    // The result of LoadSettings. False does not mean that nothing changed: the list goes back to
    // the default, and numbers already read may stay.
    bool loaded;
    std::u16string list;  // empty: the default list
    int32_t refresh, delay, speed;
    size_t position;  // where the stream stands afterwards
};

class SettingsStreamLoad : public testing::TestWithParam<BrokenStream> {};

TEST_P(SettingsStreamLoad, EndsWithTheDocumentedSettings) {
    const BrokenStream& c = GetParam();
    MemoryByteStream stream(c.bytes);
    // Has to be set before the load, because the stream compares it with the end of each read.
    stream.failReadAt = c.failReadAt;
    FeedSettings settings = Previous();
    EXPECT_EQ(LoadSettings(stream, settings), c.loaded);
    // An empty list is never a result: a text that is empty, missing or refused is replaced by the
    // default.
    EXPECT_EQ(settings.FeedList, c.list.empty() ? DefaultFeedUrl() : c.list);
    EXPECT_EQ(settings.RefreshPeriod, c.refresh);
    EXPECT_EQ(settings.Delay, c.delay);
    EXPECT_EQ(settings.Speed, c.speed);
    EXPECT_EQ(stream.Position(), c.position);
    // The list arrives in bounded pieces whatever its length field says.
    EXPECT_LE(stream.largestRead, 64u * 1024u);
}

// The value at which MemoryByteStream leaves its read fault switched off.
constexpr size_t Never = SIZE_MAX;

// A complete stream ends at 4 + 4 + 4 + 12 = 24. A stream that merely ends after its list still
// loads and keeps the old numbers, and a number cut short is left alone though its bytes are
// consumed. A read error is stricter: read_fails_in_delay keeps the refresh period already read,
// but puts the default list back and returns false. After a failure in the list the position is
// part of the contract: read_fails_in_list stands at 4, where the length field starts, and
// truncated_list at 8, four bytes before its end.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsStreamLoad,
    testing::Values(
        BrokenStream{"complete", Version + U32(4) + Utf16(u"a") + Numbers, Never, true, u"a", 300000, 7000, -10, 24},
        BrokenStream{"older_version", U32(0) + U32(4) + Utf16(u"a") + Numbers, Never, true, u"a", 300000, 7000, -10, 24},
        BrokenStream{"newer_version", U32(0x711) + U32(4) + Utf16(u"a") + Numbers, Never, false, u"", 111, 222, 3, 4},
        BrokenStream{"version_with_top_bit", U32(0x80000000) + U32(4) + Utf16(u"a") + Numbers, Never, false, u"", 111, 222, 3, 4},
        BrokenStream{"empty", {}, Never, false, u"", 111, 222, 3, 0},
        BrokenStream{"half_a_version", {0x10, 0x07}, Never, false, u"", 111, 222, 3, 2},
        BrokenStream{"no_length", Version, Never, false, u"", 111, 222, 3, 4},
        BrokenStream{"length_zero", Version + U32(0) + Numbers, Never, true, u"", 300000, 7000, -10, 20},
        BrokenStream{"length_one", Version + U32(1) + Bytes{0} + Numbers, Never, false, u"", 111, 222, 3, 8},
        BrokenStream{"length_two_empty_text", Version + U32(2) + Utf16(u"") + Numbers, Never, true, u"", 300000, 7000, -10, 22},
        BrokenStream{"length_three_odd", Version + U32(3) + Bytes{'a', 0, 0} + Numbers, Never, true, u"a", 300000, 7000, -10, 23},
        BrokenStream{"no_terminator", Version + U32(4) + Utf16(u"ab", false) + Numbers, Never, true, u"ab", 300000, 7000, -10, 24},
        BrokenStream{"text_ends_at_first_zero", Version + U32(8) + Utf16(std::u16string_view(u"a\0b", 3)) + Numbers, Never, true, u"a", 300000, 7000, -10, 28},
        // A list longer than the cap is not read at all.
        BrokenStream{"huge_length", Version + U32(0xFFFFFFFF) + Utf16(u"abc") + Numbers, Never, false, u"", 111, 222, 3, 4},
        BrokenStream{"length_past_the_cap", Version + U32(MaxFeedListBytes + 2) + Utf16(u"abc") + Numbers, Never, false, u"", 111, 222, 3, 4},
        BrokenStream{"truncated_list", Version + U32(8) + Utf16(u"a"), Never, false, u"", 111, 222, 3, 12 - 4},
        BrokenStream{"ends_after_list", Version + U32(4) + Utf16(u"a"), Never, true, u"a", 111, 222, 3, 12},
        BrokenStream{"ends_inside_refresh", Version + U32(4) + Utf16(u"a") + Bytes{1, 2}, Never, true, u"a", 111, 222, 3, 14},
        BrokenStream{"ends_inside_delay", Version + U32(4) + Utf16(u"a") + U32(300000) + Bytes{1}, Never, true, u"a", 300000, 222, 3, 17},
        BrokenStream{"extra_after_speed", Version + U32(4) + Utf16(u"a") + Numbers + U32(99) + U32(98), Never, true, u"a", 300000, 7000, -10, 24},
        BrokenStream{"read_fails_in_version", Version + U32(4) + Utf16(u"a") + Numbers, 2, false, u"", 111, 222, 3, 0},
        BrokenStream{"read_fails_in_list", Version + U32(4) + Utf16(u"a") + Numbers, 10, false, u"", 111, 222, 3, 4},
        BrokenStream{"read_fails_in_delay", Version + U32(4) + Utf16(u"a") + Numbers, 17, false, u"", 300000, 222, 3, 16}),
    [](const testing::TestParamInfo<BrokenStream>& info) { return std::string(info.param.name); });

// A stream that really delivers what a length field of almost 4 GiB promises.
class EndlessListStream final : public ByteStream {
public:
    // Counts the bytes handed out and is also the read position. It is 64 bits wide so that a load
    // which did read almost 4 GiB could not wrap it.
    uint64_t delivered = 0;
    int32_t Read(void* buffer, uint32_t size, uint32_t& bytesRead) override {
        static const Bytes header = Version + U32(0xFFFFFFFE);
        auto* out = static_cast<unsigned char*>(buffer);
        // The first 8 bytes are a valid version and a length of 0xFFFFFFFE, which is even, so only
        // its size can get it refused. After them comes 'a' without end.
        for (uint32_t i = 0; i < size; ++i, ++delivered) out[i] = delivered < header.size() ? header[delivered] : 'a';
        bytesRead = size;
        return 0;
    }
    int32_t Write(const void*, uint32_t) override { return -1; }
    // Reports success without moving, so the bytes read next are further 'a's.
    int32_t SeekRelative(int64_t) override { return 0; }
};

// The stream seeks past the list as it says it can, and then delivers three
// numbers: only those are read.
TEST(SettingsStream, AListPastTheCapFailsTheLoadWithoutReadingIt) {
    EndlessListStream stream;
    FeedSettings settings = Previous();
    EXPECT_FALSE(LoadSettings(stream, settings));
    // Version and length make 8 bytes, the three numbers 12. One piece of the list, or a look for
    // an options block after the failed load, would raise the count.
    EXPECT_EQ(stream.delivered, 8u + 12u);
    EXPECT_EQ(settings.FeedList, DefaultFeedUrl());
    // Four bytes of 'a' (0x61) read as one number: the numbers are still taken when the list is
    // refused.
    EXPECT_EQ(settings.RefreshPeriod, 0x61616161);
}

// One limit for the list: what a save writes, a load takes back; a longer
// list is not written, and a stream that holds one (a control before the
// limit could write it) loses only its list.
TEST(SettingsStream, OneLimitForTheListInSaveAndLoad) {
    struct Case {
        const char* name;
        size_t units;
        bool saved;
    };
    // The limit counts units without the terminator and is inclusive.
    for (const Case c : {Case{"just under", MaxFeedListUnits - 1, true}, Case{"at the limit", MaxFeedListUnits, true},
                         Case{"just over", MaxFeedListUnits + 1, false}, Case{"740,005 units", 740005, false}}) {
        SCOPED_TRACE(c.name);
        FeedSettings settings;
        settings.FeedList = std::u16string(c.units, u'u');
        settings.RefreshPeriod = 300000;
        settings.Delay = 7000;
        settings.Speed = -10;
        MemoryByteStream stream;
        // 0x80070057 is E_INVALIDARG.
        EXPECT_EQ(SaveSettings(stream, settings), c.saved ? 0 : static_cast<int32_t>(0x80070057));
        if (!c.saved) {
            // The length has to be checked before the first write, or a refused save would leave a
            // version and a length behind in the host's stream.
            EXPECT_TRUE(stream.Bytes().empty());
        } else {
            MemoryByteStream reread(stream.Bytes());
            FeedSettings loaded = Previous();
            EXPECT_TRUE(LoadSettings(reread, loaded));
            EXPECT_TRUE(loaded.FeedList == settings.FeedList);
        }
        // The same settings as a writer without the limit left them.
        const uint32_t length = static_cast<uint32_t>((c.units + 1) * 2);
        // Built by hand because SaveSettings refuses the longer lists. The length includes the
        // terminator: 740005 units give 1480012 bytes. The trailing 99 belongs to someone else and
        // must remain unread.
        MemoryByteStream old(Version + U32(length) + Utf16(settings.FeedList) + Numbers + U32(99));
        FeedSettings loaded = Previous();
        // For a list over the limit the load returns false, yet the three numbers below must still
        // be the stored ones, so the list is skipped by its length and reading goes on behind it.
        EXPECT_EQ(LoadSettings(old, loaded), c.saved);
        EXPECT_EQ(loaded.FeedList, c.saved ? settings.FeedList : DefaultFeedUrl());
        EXPECT_EQ(loaded.RefreshPeriod, 300000);
        EXPECT_EQ(loaded.Delay, 7000);
        EXPECT_EQ(loaded.Speed, -10);
        // The same end for both outcomes: 8 bytes of header, the whole list whether read or
        // skipped, and 12 bytes of numbers.
        EXPECT_EQ(old.Position(), 8u + length + 12u);
    }
}

TEST(SettingsStream, AListAtTheCapLoads) {
    // MaxFeedListBytes includes the terminator, hence one unit less here. The length field then
    // equals the cap exactly, which must still load.
    const std::u16string list(MaxFeedListBytes / 2 - 1, u'u');
    MemoryByteStream stream(Version + U32(MaxFeedListBytes) + Utf16(list) + Numbers);
    FeedSettings settings = Previous();
    EXPECT_TRUE(LoadSettings(stream, settings));
    EXPECT_EQ(settings.FeedList, list);
    EXPECT_EQ(settings.Speed, -10);
}

// Random streams, most with a plausible header so that the deeper paths run.
TEST(SettingsStream, SurvivesRandomStreams) {
    // The fixed seed repeats the same streams in the same order on each run. Only how many of them
    // fit into the two seconds depends on the machine.
    std::mt19937 random(20240611);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        Bytes bytes;
        if (random() % 4 != 0) {
            // Two times in three the version lies between 0x700 and 0x71F, on both sides of 0x710,
            // so accepted and newer versions both come up often.
            bytes = U32(random() % 3 == 0 ? random() : 0x700 + random() % 32);
            const uint32_t lengths[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0xFFFFFFFF, 0x7FFFFFFF, 0x10000, static_cast<uint32_t>(random())};
            bytes = bytes + U32(lengths[random() % std::size(lengths)]);
        }
        const size_t tail = random() % 48;
        for (size_t i = 0; i < tail; ++i) bytes.push_back(static_cast<unsigned char>(random()));
        // Cuts at a random point, possibly down to nothing, so a stream can end inside a header
        // field as well as in the tail.
        if (random() % 3 == 0) bytes.resize(random() % (bytes.size() + 1));
        MemoryByteStream stream(bytes);
        if (random() % 5 == 0) stream.failReadAt = random() % (bytes.size() + 1);
        FeedSettings settings = Previous();
        // The result is ignored since either is right for random bytes. What must hold both ways
        // is a list that is not empty and reads of at most 64 KiB.
        LoadSettings(stream, settings);
        ASSERT_FALSE(settings.FeedList.empty());
        ASSERT_LE(stream.largestRead, 64u * 1024u);
        ++rounds;
    }
    // Keeps the test from passing after only a handful of streams, as it could if a single load
    // became very slow.
    EXPECT_GT(rounds, 1000);
}

}  // namespace

namespace {

// Has the same values as Fields below, in that order: 1, 1, 1, 5, 14, 1. Change both together.
TickerOptions Headlines() {
    TickerOptions options;
    options.Shows = MessageShows::Headline;
    options.SourceAndAge = true;
    options.NewestFirst = true;
    options.RunPerFeed = 5;
    options.MaxAgeDays = 14;
    options.Continuous = true;
    return options;
}

// The list has 19 units, so with its terminator it takes 40 bytes in the stream; the size check in
// the first options test counts on that.
FeedSettings WithOptions(const TickerOptions& options) {
    FeedSettings settings;
    settings.FeedList = u"http://a.test/ URL ";
    settings.RefreshPeriod = 300000;
    settings.Delay = 7000;
    settings.Speed = -10;
    settings.Options = options;
    return settings;
}

// Uses EXPECT because GoogleTest's ASSERT macros need a function that returns void. It also holds
// SettingsStreamSize to the number of bytes really written.
Bytes Saved(const FeedSettings& settings) {
    MemoryByteStream stream;
    EXPECT_EQ(SaveSettings(stream, settings), 0);
    EXPECT_EQ(stream.Bytes().size(), SettingsStreamSize(settings));
    return stream.Bytes();
}

const Bytes BlockName = {'T', 'V', 'R', 'O'};
// 24 bytes without an options block. It is built from Version and Numbers, so it has to be defined
// after them.
const Bytes Today = Version + U32(4) + Utf16(u"a") + Numbers;
const Bytes Fields = U32(1) + U32(1) + U32(1) + U32(5) + U32(14) + U32(1);

}  // namespace

// The defaults write today's layout; other options add a block that a
// reader of today's layout never reaches.
TEST(SettingsStreamOptions, TheFirstBytesOfANewStreamAreTodaysLayout) {
    // Default options write no block at all: 4 + 4 + 40 + 12 = 60 bytes. The other options add 8
    // bytes of name and length and six fields of 4, which makes 92.
    const Bytes plain = Saved(WithOptions(TickerOptions()));
    const Bytes extended = Saved(WithOptions(Headlines()));
    EXPECT_EQ(plain.size(), 4 + 4 + 40 + 12u);
    ASSERT_EQ(extended.size(), plain.size() + 8 + 24);
    EXPECT_EQ(Bytes(extended.begin(), extended.begin() + plain.size()), plain);
    EXPECT_EQ(Bytes(extended.begin() + plain.size(), extended.end()), BlockName + U32(24) + Fields);
    // Read back whole, and by a reader of today's layout as today's settings.
    MemoryByteStream stream(extended);
    FeedSettings loaded = Previous();
    EXPECT_TRUE(LoadSettings(stream, loaded));
    EXPECT_EQ(loaded.Options, Headlines());
    EXPECT_EQ(loaded.FeedList, u"http://a.test/ URL ");
    EXPECT_EQ(stream.Position(), extended.size());
}

TEST(SettingsStreamOptions, AStreamOfTodaysLayoutLoadsTheDefaults) {
    MemoryByteStream stream(Today);
    FeedSettings settings = Previous();
    // Stale options, so that the load has to reset them: without a block they become the defaults,
    // not what the control held before.
    settings.Options = Headlines();
    EXPECT_TRUE(LoadSettings(stream, settings));
    EXPECT_EQ(settings.Options, TickerOptions());
    EXPECT_EQ(settings.Speed, -10);
}

// One run of bytes behind a complete 24-byte stream, and whether the load may take it as its own.
struct BlockCase {
    const char* name;
    Bytes after;            // what follows the speed
    bool ours;              // the options come from the block
    size_t positionAfter;   // bytes consumed after the speed
};

class OptionsBlockLoad : public testing::TestWithParam<BlockCase> {};

// Whatever follows the speed, the four settings load and the load succeeds;
// the options come only from a whole, valid block of ours, and no byte that
// is not ours is consumed.
TEST_P(OptionsBlockLoad, ReadsOnlyItsOwnBlock) {
    const BlockCase& c = GetParam();
    MemoryByteStream stream(Today + c.after);
    FeedSettings settings = Previous();
    settings.Options = Headlines();
    // Makes the options held before differ from Headlines(), or a load that never touched them
    // would pass the cases where the block is ours.
    settings.Options.RunPerFeed = 9;
    EXPECT_TRUE(LoadSettings(stream, settings));
    EXPECT_EQ(settings.FeedList, u"a");
    EXPECT_EQ(settings.Speed, -10);
    EXPECT_EQ(settings.Options, c.ours ? Headlines() : TickerOptions());
    // A block that is refused must be given back whole: the stream returns to the byte after the
    // speed, even if name and length had already been read.
    EXPECT_EQ(stream.Position(), Today.size() + c.positionAfter);
}

// A whole block takes 4 + 4 + 24 = 32 bytes. The one from a later writer holds eight fields: the
// six known ones are used, 77 and 78 are skipped, and the 5 behind it stays unread, so 40 are
// consumed. A single bad field, such as a flag of 2 or a run of 0, discards the whole block, and
// the load does not keep the good fields beside it.
INSTANTIATE_TEST_SUITE_P(
    Streams, OptionsBlockLoad,
    testing::Values(
        BlockCase{"whole", BlockName + U32(24) + Fields, true, 32},
        BlockCase{"followed_by_a_containers_bytes", BlockName + U32(24) + Fields + Bytes{'T', 'V', 'R', 'O', 9, 9}, true, 32},
        BlockCase{"from_a_later_writer", BlockName + U32(32) + Fields + U32(77) + U32(78) + U32(5), true, 40},
        BlockCase{"a_containers_bytes", Bytes{'O', 'L', 'E', '!', 1, 2, 3, 4, 5, 6, 7, 8}, false, 0},
        BlockCase{"name_cut_short", Bytes{'T', 'V'}, false, 0},
        BlockCase{"length_cut_short", BlockName + Bytes{24, 0}, false, 0},
        BlockCase{"fields_cut_short", BlockName + U32(24) + U32(1) + U32(1), false, 0},
        BlockCase{"length_past_any_block", BlockName + U32(0x10000) + Fields, false, 0},
        BlockCase{"length_not_of_whole_fields", BlockName + U32(23) + Fields, false, 0},
        BlockCase{"shows_out_of_range", BlockName + U32(24) + U32(3) + U32(1) + U32(1) + U32(5) + U32(14) + U32(1), false, 0},
        BlockCase{"flag_not_a_flag", BlockName + U32(24) + U32(1) + U32(2) + U32(1) + U32(5) + U32(14) + U32(1), false, 0},
        BlockCase{"run_of_none", BlockName + U32(24) + U32(1) + U32(1) + U32(1) + U32(0) + U32(14) + U32(1), false, 0},
        BlockCase{"negative_days", BlockName + U32(24) + U32(1) + U32(1) + U32(1) + U32(5) + U32(0xFFFFFFFF) + U32(1), false, 0}),
    [](const testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

TEST(SettingsStreamOptions, AShortBlockKeepsTheDefaultsOfWhatItDoesNotHold) {
    // A length of 8 holds just the first two fields, so the other four keep their defaults. The
    // block is still ours and is consumed: 4 + 4 + 8 = 16 bytes.
    MemoryByteStream stream(Today + BlockName + U32(8) + U32(2) + U32(1));
    FeedSettings settings = Previous();
    EXPECT_TRUE(LoadSettings(stream, settings));
    TickerOptions expected;
    expected.Shows = MessageShows::HeadlineAndDescription;
    expected.SourceAndAge = true;
    EXPECT_EQ(settings.Options, expected);
    EXPECT_EQ(stream.Position(), Today.size() + 16);
}

TEST(SettingsStreamOptions, AReadErrorInTheBlockKeepsTheFourSettings) {
    MemoryByteStream stream(Today + BlockName + U32(24) + Fields);
    // Ten bytes into the block: name and length lie before the fault, the first field across it.
    // Unlike an error in the delay, this one must not fail the load; the options become the
    // defaults and the stream goes back to the end of the speed.
    stream.failReadAt = Today.size() + 10;
    FeedSettings settings = Previous();
    EXPECT_TRUE(LoadSettings(stream, settings));
    EXPECT_EQ(settings.Speed, -10);
    EXPECT_EQ(settings.Options, TickerOptions());
    EXPECT_EQ(stream.Position(), Today.size());
}
