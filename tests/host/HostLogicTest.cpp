/*
 * Checks the parts of the host that need no window: option parsing, strip placement, the settings
 * file's byte format and the feed list's import and export. Results are compared with literal
 * values, mostly in tables of cases that one loop runs through. The settings tests start from a
 * real control stream and then encode, damage or hand-build the bytes around it, so they depend on
 * the exact layout of the file. The last test hands the exported document to a separate Python
 * process through a temporary file and a pipe, and is built only off Windows.
 */
#include "settings/SettingsStream.h"
#include "tests/settings/MemoryByteStream.h"
#include "tools/tavrino-host/HostOptions.h"
#include "tools/tavrino-host/HostSettings.h"
#include "tools/tavrino-host/OpmlFeeds.h"
#include "tools/tavrino-host/StripPlacement.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <random>
#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

HostOptionsResult Parse(std::vector<std::u16string> arguments) { return ParseHostOptions(arguments); }

TEST(HostOptions, ReadsEveryOption) {
    // The two spaces in the feeds value check that a run of blanks separates addresses without
    // producing an empty one. No dock is named here: --at alone has to set it to Floating along
    // with X and Y.
    const auto parsed = Parse({u"--feeds", u"http://a/1  http://b/2", u"--width", u"300", u"--at", u"-20,40",
                               u"--settings", u"C:\\s.settings", u"--exit-after", u"5", u"--screenshot", u"x.png"});
    // A fatal assertion, because the lines below dereference optionals that a failed parse may
    // leave unset. The UTF-16 message is narrowed unit by unit, which reads properly only while it
    // is ASCII.
    ASSERT_TRUE(parsed.Ok()) << std::string(parsed.Error.begin(), parsed.Error.end());
    const HostOptions& options = parsed.Options;
    EXPECT_EQ(*options.Feeds, (std::vector<std::u16string>{u"http://a/1", u"http://b/2"}));
    EXPECT_EQ(*options.Width, 300);
    EXPECT_EQ(*options.Dock, StripDock::Floating);
    EXPECT_EQ(*options.X, -20);
    EXPECT_EQ(*options.Y, 40);
    EXPECT_EQ(*options.SettingsPath, u"C:\\s.settings");
    EXPECT_EQ(*options.ExitAfterSeconds, 5u);
    EXPECT_EQ(*options.ScreenshotPath, u"x.png");

    EXPECT_EQ(*Parse({u"--bottom"}).Options.Dock, StripDock::Bottom);
    EXPECT_EQ(*Parse({u"--top"}).Options.Dock, StripDock::Top);
    // An empty value gives a list that is present but empty, which differs from leaving --feeds
    // out.
    EXPECT_TRUE(Parse({u"--feeds", u""}).Options.Feeds->empty());
    EXPECT_TRUE(Parse({u"--help"}).Options.Help);
    // A dock that was not asked for stays unset instead of taking a default value.
    EXPECT_FALSE(Parse({}).Options.Dock.has_value());
}

TEST(HostOptions, UsageErrorsSayWhatIsWrong) {
    const struct {
        std::vector<std::u16string> Arguments;
        // A fragment that the message must contain, not the whole of it, so the wording around it
        // may change. For "12px" the fragment is the quoted value itself: the message has to
        // repeat what was typed.
        std::u16string Says;
    } cases[] = {
        {{u"--width"}, u"--width needs a value"},
        {{u"--width", u"0"}, u"--width takes"},
        {{u"--width", u"12px"}, u"'12px'"},
        {{u"--width", u"99999999999999"}, u"--width takes"},
        {{u"--at", u"10"}, u"--at takes X,Y"},
        {{u"--at", u"10,"}, u"--at takes X,Y"},
        {{u"--at", u"a,b"}, u"--at takes X,Y"},
        {{u"--top", u"--bottom"}, u"exclude each other"},
        {{u"--at", u"1,1", u"--top"}, u"exclude each other"},
        {{u"--exit-after", u"-1"}, u"--exit-after takes"},
        {{u"--exit-after", u"0"}, u"--exit-after takes"},
        {{u"--settings", u""}, u"--settings needs"},
        {{u"--screenshot"}, u"--screenshot needs a value"},
        {{u"--frobnicate"}, u"unknown argument '--frobnicate'"},
        {{u"feeds.xml"}, u"unknown argument 'feeds.xml'"},
    };
    for (const auto& c : cases) {
        const auto parsed = Parse(c.Arguments);
        EXPECT_FALSE(parsed.Ok());
        EXPECT_NE(parsed.Error.find(c.Says), std::u16string::npos) << std::string(parsed.Error.begin(), parsed.Error.end());
    }
}

// The four numbers are edges (left, top, right, bottom), not a position and a size. A 16 pixel
// strip on the bottom edge therefore begins at 740 - 16 = 724.
constexpr StripRect Work{0, 0, 1024, 740};
// The first number is the smallest width and the last the strip's height: a requested width of 10
// becomes 91, and every strip expected below is 16 high.
constexpr StripLimits Limits{91, 5011, 16};

TEST(StripPlacement, DockedStripsStandOnTheirEdgeAndFloatingOnesStayInside) {
    // A placement reads dock, X, Y, width. Docked strips ignore Y: the top one asks for 500 and
    // gets 0. A floating strip at X 2000 is moved left to 1024 - 300 = 724 with its width kept.
    // Width 0 asks for the default, while 8000 is cut to the 1024 of the work area.
    const struct {
        StripPlacement Placement;
        StripRect Expected;
    } cases[] = {
        {{StripDock::Top, 100, 500, 300}, {100, 0, 400, 16}},
        {{StripDock::Bottom, 100, 5, 300}, {100, 724, 400, 740}},
        {{StripDock::Floating, 100, 300, 300}, {100, 300, 400, 316}},
        // Off the work area: pulled back onto it.
        {{StripDock::Floating, 2000, -50, 300}, {724, 0, 1024, 16}},
        {{StripDock::Floating, -40, 900, 300}, {0, 724, 300, 740}},
        // Widths: the default, the limits, the work area.
        {{StripDock::Top, 0, 0, 0}, {0, 0, DefaultStripWidth, 16}},
        {{StripDock::Top, 0, 0, 10}, {0, 0, 91, 16}},
        {{StripDock::Top, 0, 0, 8000}, {0, 0, 1024, 16}},
    };
    for (const auto& c : cases) EXPECT_EQ(PlaceStrip(c.Placement, Work, Limits), c.Expected);
    // A work area narrower than the smallest strip still gets the smallest strip.
    EXPECT_EQ(PlaceStrip({StripDock::Top, 0, 0, 300}, StripRect{0, 0, 60, 100}, Limits).Width(), 91);
    // The work area may begin anywhere (a taskbar on top, a second monitor).
    EXPECT_EQ(PlaceStrip({StripDock::Top, 0, 0, 300}, StripRect{1024, 30, 2048, 800}, Limits),
              (StripRect{1024, 30, 1324, 46}));
}

TEST(StripPlacement, DraggedStripsDockNearAnEdgeAndFloatElsewhere) {
    // The docking distance is inclusive: a gap of exactly DockDistance docks, one pixel more
    // floats. At the bottom the gap runs from the strip's lower edge to 740. Strips dropped beyond
    // an edge, at -30 or 760, dock to it as well.
    const struct {
        StripRect Dropped;
        StripDock Dock;
        int SnappedTop;
    } cases[] = {
        {{50, 0, 350, 16}, StripDock::Top, 0},
        {{50, DockDistance, 350, DockDistance + 16}, StripDock::Top, 0},
        {{50, DockDistance + 1, 350, DockDistance + 17}, StripDock::Floating, DockDistance + 1},
        {{50, -30, 350, -14}, StripDock::Top, 0},
        {{50, 400, 350, 416}, StripDock::Floating, 400},
        {{50, 724 - DockDistance, 350, 740 - DockDistance}, StripDock::Bottom, 724},
        {{50, 760, 350, 776}, StripDock::Bottom, 724},
    };
    for (const auto& c : cases) {
        // Docking changes only the vertical place, so X stays 50 and the width 350 - 50 = 300 in
        // every case.
        const StripPlacement placement = PlacementOf(c.Dropped, Work);
        EXPECT_EQ(placement.Dock, c.Dock) << c.Dropped.Top;
        EXPECT_EQ(placement.X, 50);
        EXPECT_EQ(placement.Width, 300);
        // The snap during the drag must agree with the dock chosen at the drop, or the strip would
        // jump when released.
        EXPECT_EQ(SnapWhileMoving(c.Dropped, Work).Top, c.SnappedTop) << c.Dropped.Top;
    }
}

// Builds the stream with the real SaveSettings, since DecodeHostSettings also rejects a file whose
// inner stream the control could not load. The feeds text carries its own " URL " separators.
std::vector<unsigned char> ControlStream(std::u16string feeds) {
    FeedSettings settings;
    settings.FeedList = std::move(feeds);
    settings.Speed = 7;
    MemoryByteStream stream;
    SaveSettings(stream, settings);
    return stream.Bytes();
}

TEST(HostSettings, RoundTripsPlacementAndTheControlsStreamUnchanged) {
    HostSettings settings;
    // The negative X checks that the sign survives the 32-bit field, and that decoding does not
    // pull the strip onto a screen.
    settings.Placement = {StripDock::Floating, -300, 250, 777};
    settings.ControlState = ControlStream(u"http://127.0.0.1:8080/en URL ");
    // Switching off one flag at a time shows that each has its own place: swapped or shared bits
    // would fail the second or third round.
    for (const auto& [pointing, onTop] : {std::pair{true, true}, std::pair{false, true}, std::pair{true, false}}) {
        settings.PauseWhilePointing = pointing;
        settings.AlwaysOnTop = onTop;
        const auto bytes = EncodeHostSettings(settings);
        // The fixed part is 36 bytes: the 32 of the first format (magic, six words, checksum), and
        // four more. The check is fatal because the next line reads the first four bytes.
        ASSERT_EQ(bytes.size(), 36 + settings.ControlState.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "TVRH");
        const auto decoded = DecodeHostSettings(bytes);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->Placement, settings.Placement);
        EXPECT_EQ(decoded->PauseWhilePointing, pointing);
        EXPECT_EQ(decoded->AlwaysOnTop, onTop);
        EXPECT_EQ(decoded->ControlState, settings.ControlState);
    }
}

// A file of the first format, which had no option flags, still reads: the
// host's options are their defaults then.
TEST(HostSettings, FilesOfTheFirstFormatReadWithTheHostsDefaults) {
    const auto state = ControlStream(u"http://a/ URL ");
    std::vector<unsigned char> bytes = {'T', 'V', 'R', 'H'};
    const auto put = [&](uint32_t value) {
        // Low byte first: 300 is 0x012C and is written as 2C 01 00 00.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // In order: format number 1, dock 0 (Floating), X, Y, width and the length of the stream that
    // follows.
    for (const uint32_t value : {1u, 0u, 10u, 20u, 300u, static_cast<uint32_t>(state.size())}) put(value);
    bytes.insert(bytes.end(), state.begin(), state.end());
    // The checksum is computed before put appends anything, so it covers all the bytes ahead of it
    // and not itself.
    put(Crc32(bytes));
    const auto decoded = DecodeHostSettings(bytes);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Placement, (StripPlacement{StripDock::Floating, 10, 20, 300}));
    EXPECT_TRUE(decoded->PauseWhilePointing);
    EXPECT_TRUE(decoded->AlwaysOnTop);
    EXPECT_EQ(decoded->ControlState, state);
}

// A window opened off the work area moves onto it as little as it must, its size kept.
TEST(StripPlacement, KeepsAWindowInsideTheWorkArea) {
    // The size is kept and only the position moves. The second window is 1003 - 582 = 421 high, so
    // its top becomes 740 - 421 = 319; the fourth is 400 wide and moves to 1024 - 400 = 624. When
    // a window cannot fit, the left and top edges win over the right and bottom.
    const struct {
        StripRect Window;
        StripRect Expected;
    } cases[] = {
        {{100, 100, 500, 521}, {100, 100, 500, 521}},
        // Centred on a strip docked at the bottom of an 800 px screen.
        {{300, 582, 700, 1003}, {300, 319, 700, 740}},
        {{-50, -20, 350, 401}, {0, 0, 400, 421}},
        {{900, 10, 1300, 431}, {624, 10, 1024, 431}},
        // Larger than the work area: its top left corner at the area's.
        {{-10, 100, 1110, 900}, {0, 0, 1120, 800}},
    };
    for (const auto& c : cases) EXPECT_EQ(KeepInside(c.Window, Work), c.Expected);
}

// Every way a file can be damaged is caught before the control sees it.
TEST(HostSettings, DamagedFilesDoNotDecode) {
    HostSettings settings;
    settings.ControlState = ControlStream(u"http://a/ URL ");
    const auto good = EncodeHostSettings(settings);
    // Returns a copy with a single bit changed, leaving the good bytes intact for the next case.
    auto flipped = [&](size_t at) {
        auto bytes = good;
        bytes[at] ^= 0x40;
        return bytes;
    };
    // The first cut ends inside the dock field, the second lacks just one byte. The flips reach
    // the magic at 0, the format number at 5, the dock at 9 and the checksum in the last byte.
    std::vector<std::vector<unsigned char>> damaged = {
        {},
        {good.begin(), good.begin() + 10},
        {good.begin(), good.end() - 1},
        flipped(0),
        flipped(5),
        flipped(9),
        flipped(30),
        flipped(good.size() - 1),
    };
    // An extra byte at the end must also be refused: the length has to match exactly, not merely
    // suffice.
    auto grown = good;
    grown.push_back(0);
    damaged.push_back(grown);
    // The fixed seed gives the same noise on every run, so a failure can be repeated. Lengths run
    // from 0 to 199.
    std::mt19937 random(12);
    for (int i = 0; i < 200; ++i) {
        std::vector<unsigned char> noise(random() % 200);
        for (auto& b : noise) b = static_cast<unsigned char>(random());
        damaged.push_back(noise);
    }
    for (const auto& bytes : damaged) EXPECT_FALSE(DecodeHostSettings(bytes)) << bytes.size();

    // A whole, checked file whose control stream the control would refuse (a newer format).
    HostSettings newer;
    newer.ControlState = settings.ControlState;
    // Changed before encoding, so the checksum is correct and only the check of the inner stream
    // can refuse the file.
    newer.ControlState[1] = 0x08;
    EXPECT_FALSE(DecodeHostSettings(EncodeHostSettings(newer)));
    // An unknown dock.
    auto dock = good;
    dock[8] = 3;
    // The checksum is renewed over all but the last four bytes and stored there low byte first.
    // Without this the file would fail on its checksum and the dock check would go untested.
    const uint32_t crc = Crc32(std::span<const unsigned char>(dock).first(dock.size() - 4));
    for (int i = 0; i < 4; ++i) dock[dock.size() - 4 + i] = static_cast<unsigned char>(crc >> (8 * i));
    EXPECT_FALSE(DecodeHostSettings(dock));
}

TEST(HostSettings, Crc32IsTheStandardOne) {
    const std::string text = "123456789";
    // 0xCBF43926 is the well-known CRC-32 check value for these nine digits. The other tests use
    // Crc32 for both writing and checking, so they could not notice a different polynomial.
    EXPECT_EQ(Crc32(std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(text.data()), text.size())),
              0xCBF43926u);
}

TEST(OpmlFeeds, AnImportAddsOnlyNewAddressesThePageWouldTakeInTheFilesOrder) {
    const std::vector<std::u16string> list = {u"http://a.example/1"};
    // Addresses are trimmed before they are compared, and compared with those just added too: the
    // second b.example counts as already listed. An address containing " URL ", or ending in "
    // URL", is refused because it would split in two once the list is joined with separators.
    const FeedImport merged =
        MergeFeedAddresses(list, {u" http://b.example/2 ", u"http://a.example/1", u"http://b.example/2", u"", u"ab",
                                  u"nodot", u"http://c.example/x URL http://d.example/y", u"http://e.example/ URL",
                                  u"http://c.example/3"},
                           MaxFeedListUnits);
    EXPECT_EQ(merged.List, (std::vector<std::u16string>{u"http://a.example/1", u"http://b.example/2", u"http://c.example/3"}));
    EXPECT_EQ(merged.Added, (std::vector<std::u16string>{u"http://b.example/2", u"http://c.example/3"}));
    EXPECT_EQ(merged.AlreadyListed, (std::vector<std::u16string>{u"http://a.example/1", u"http://b.example/2"}));
    EXPECT_EQ(merged.Refused, (std::vector<std::u16string>{u"", u"ab", u"nodot", u"http://c.example/x URL http://d.example/y",
                                                             u"http://e.example/ URL"}));
}

// A file far larger than the list may grow is refused at the first address
// past the limit, not after all of them.
TEST(OpmlFeeds, AnImportPastTheLimitStopsThere) {
    std::vector<std::u16string> found;
    for (int i = 0; i < 1000; ++i) {
        const std::string number = std::to_string(i);
        found.push_back(u"http://feeds.example/" + std::u16string(number.begin(), number.end()));
    }
    // The last address has three digits and so is among the longest. A limit of 100 times its cost
    // leaves room for at least 100 addresses, and the shorter early ones make the exact count
    // awkward, so the checks below test the boundary instead.
    const size_t each = found[999].size() + FeedListSeparator.size();
    // The limit here is exactly the joined length, which shows that a list may fill it completely.
    const FeedImport fits = MergeFeedAddresses({}, found, JoinedFeedListLength(found));
    EXPECT_FALSE(fits.TooLong);
    EXPECT_EQ(fits.Added.size(), 1000u);
    const size_t limit = 100 * each;
    const FeedImport stops = MergeFeedAddresses({}, found, limit);
    EXPECT_TRUE(stops.TooLong);
    // Every address that fitted, and not one more.
    const size_t taken = stops.Added.size();
    // Fatal, because found[taken] is read below. Nothing is refused or repeated here, so that
    // element is the first address that did not fit.
    ASSERT_LT(taken, found.size());
    EXPECT_LE(JoinedFeedListLength(stops.Added), limit);
    EXPECT_GT(JoinedFeedListLength(stops.Added) + found[taken].size() + FeedListSeparator.size(), limit);
}

#ifndef _WIN32
// The export as another parser reads it: Python's own, which also checks
// what OPML 2.0 asks of the document (version, head, body, outlines with text).
TEST(OpmlFeeds, PythonsXmlParserReadsTheExportAsValidOpmlWithTheSameList) {
    // Chosen for what XML makes hard: markup characters and quotes, letters beyond ASCII, a
    // surrogate pair, and a tab and newline, which a parser turns into spaces unless they are
    // written as character references.
    const std::vector<std::u16string> list = {u"http://a.example/?x=1&y=<2>&z=\"3\"", u"http://\u043f\u0440.example/",
                                              u"http://c.example/\U0001F4F0", u"http://d.example/tab\there\nand"};
    std::vector<std::u16string> given = list, leftOut;
    // XML 1.0 has no way to hold U+0001, and half a surrogate pair is not a character. One goes
    // into the middle and one at the end, to show that the remaining addresses keep their order.
    given.insert(given.begin() + 1, u"http://bad.example/\x01");
    given.push_back(u"http://half.example/\xD800");
    const std::string document = WriteOpml(given, leftOut);
    EXPECT_EQ(leftOut, (std::vector<std::u16string>{u"http://bad.example/\x01", u"http://half.example/\xD800"}));
    // A writable array, since mkstemp replaces the X's in place with the name it made.
    char path[] = "/tmp/tavrino-opml-XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    close(descriptor);
    // The temporary stream is closed at the end of this statement, so the whole document is on
    // disk before Python opens it.
    std::ofstream(path, std::ios::binary) << document;
    // The addresses are printed as hex of their UTF-16 units, so the comparison does not depend on
    // the locale or on how a tab or newline prints.
    const std::string script =
        "import sys, xml.etree.ElementTree as T\n"
        "root = T.parse(sys.argv[1]).getroot()\n"
        "assert root.tag == 'opml' and root.get('version') == '2.0', root.tag\n"
        "assert [c.tag for c in root] == ['head', 'body'], [c.tag for c in root]\n"
        "assert root.find('head/title') is not None\n"
        "outlines = root.findall('body/outline')\n"
        "assert all(o.get('text') and o.get('type') == 'rss' for o in outlines)\n"
        "print(' '.join(o.get('xmlUrl').encode('utf-16-le').hex() for o in outlines))\n";
    // The quoted 'END' keeps the shell from expanding anything in the script. The path becomes
    // sys.argv[1], and 2>&1 brings a failed assert's traceback into the output shown on failure.
    const std::string command = "python3 -c \"$(cat <<'END'\n" + script + "END\n)\" " + path + " 2>&1";
    FILE* python = popen(command.c_str(), "r");
    ASSERT_NE(python, nullptr);
    std::string output;
    char buffer[4096];
    while (size_t got = fread(buffer, 1, sizeof(buffer), python)) output.append(buffer, got);
    // Called only after the pipe is read to its end, so Python is never cut off while writing. A
    // failed assert in the script gives a status other than 0.
    EXPECT_EQ(pclose(python), 0) << output;
    std::remove(path);
    std::string expected;
    for (const auto& address : list) {
        if (!expected.empty()) expected += ' ';
        for (const char16_t c : address) {
            char hex[5];
            // Low byte first, to match utf-16-le: 'h' becomes 6800, and U+1F4F0, stored as D83D
            // DCF0, becomes 3dd8f0dc. Four digits and the terminator fill the five bytes.
            std::snprintf(hex, sizeof(hex), "%02x%02x", c & 0xFF, c >> 8);
            expected += hex;
        }
    }
    EXPECT_EQ(output, expected + "\n");
}
#endif

}  // namespace
