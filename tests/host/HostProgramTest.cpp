// The host program as a person runs it: started with its options, driven
// through its window, ended through its menu or the keyboard, restarted.
// The server brings winsock2.h, which must come before windows.h.
#include "tests/support/LoopbackHttpServer.h"
#include "settings/SettingsStream.h"
#include "feeds/worker/FeedCacheFile.h"
#include "tests/host/HostTestSupport.h"
#include "platform/AutoResetEvent.h"
#include "platform/DisplayDpi.h"
#include "tests/settings/MemoryByteStream.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DrawingTarget.h"
#include "tests/support/PollUntil.h"
#include "tests/support/ScreenDpiSetting.h"
#include "tests/support/TimeBudget.h"
#include "tools/tavrino-host/HostSettings.h"
#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/PngScreenshot.h"
#include "tools/tavrino-host/SettingsFile.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <climits>
#include <map>
#include <mutex>
#include <cstdio>
#include <optional>
#include <set>
#include <span>

namespace {

constexpr COLORREF TextColour = 0xFF8000;  // 0x00RRGGBB as the screenshot holds it
// How far the feed's text has come into the strip before a screenshot,
// at 96 DPI: a few letters, so what shows spans the font's whole height.
constexpr int TextComeIn = 40;

std::string Feed(const std::string& text) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>t</title><item><title>x</title>"
           "<link>http://127.0.0.1/1</link><description>" + text + "</description></item></channel></rss>";
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.find_last_of(L'\\'));
}

// The settings a host left in the file, when they read as settings.
std::optional<HostSettings> SavedSettings(const std::wstring& path) {
    const std::string bytes = ReadBytes(path);
    return DecodeHostSettings(
        std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

std::wstring Quoted(const std::wstring& word) { return L"\"" + word + L"\""; }

// One start of tavrino-host.exe, its standard error in a file.
class HostRun {
public:
    HostRun(const ScratchFolder& folder, const std::vector<std::wstring>& arguments) : errors_(folder / L"stderr.txt") {
        std::wstring line = Quoted(ProgramFolder() + L"\\tavrino-host.exe");
        for (const auto& argument : arguments) line += L" " + Quoted(argument);
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        UniqueHandle errors(CreateFileW(errors_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errors.Get();
        startup.hStdOutput = errors.Get();
        PROCESS_INFORMATION process{};
        started_ = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
        if (started_) {
            process_.Reset(process.hProcess);
            mainThread_.Reset(process.hThread);
            id_ = process.dwProcessId;
        }
    }
    ~HostRun() {
        if (process_ && WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT) TerminateProcess(process_.Get(), 99);
    }

    bool Started() const { return started_; }
    // The exit code, or STILL_ACTIVE when the time ran out.
    DWORD Wait(DWORD milliseconds = TimeBudget::Arrival()) {
        if (WaitForSingleObject(process_.Get(), milliseconds) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = STILL_ACTIVE;
        GetExitCodeProcess(process_.Get(), &code);
        return code;
    }
    std::string Errors() const { return ReadBytes(errors_); }
    // The processor time the host's user-interface (its first) thread has used so far, in milliseconds.
    double UiThreadMilliseconds() const {
        FILETIME created, exited, kernel, user;
        if (!GetThreadTimes(mainThread_.Get(), &created, &exited, &kernel, &user)) return -1;
        const auto ticks = [](const FILETIME& time) { return (uint64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime; };
        return double(ticks(kernel) + ticks(user)) / 10000.0;
    }

    // The strip, once it shows the gadget in place (its own window inside).
    HWND Strip(DWORD milliseconds = TimeBudget::Arrival()) {
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        do {
            HWND found = nullptr;
            while ((found = FindWindowExW(nullptr, found, HostWindow::ClassName, nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(found, &owner);
                if (owner == id_ && IsWindowVisible(found) && GetWindow(found, GW_CHILD)) return found;
            }
            if (WaitForSingleObject(process_.Get(), 20) == WAIT_OBJECT_0) return nullptr;
        } while (GetTickCount64() < deadline);
        return nullptr;
    }

    // The strip once the feed's text, coming in from the right, has come
    // at least TextComeIn pixels (at 96 DPI) into it, read from the screen.
    // The test process reads the host's pixels as they are only when it is
    // per-monitor aware itself, else the platform scales the rectangle.
    HWND StripShowingText(int dpi = DisplayDpi::Base) {
        HWND strip = Strip();
        if (strip == nullptr) return nullptr;
        const auto running = [&] { return WaitForSingleObject(process_.Get(), 0) == WAIT_TIMEOUT; };
        const bool shown = PollUntil(
            [&] {
                PngScreenshot::Pixels shot;
                if (!running() || !PngScreenshot::Capture(strip, shot)) return !running();
                const int reached = shot.Width - DisplayDpi::Scale(TextComeIn, dpi);
                for (int y = 0; y < shot.Height; ++y)
                    for (int x = 0; x <= reached; ++x)
                        if (shot.At(x, y) == TextColour) return true;
                return false;
            },
            TimeBudget::Arrival());
        return shown && running() ? strip : nullptr;
    }
    // Closes the strip as its menu's Exit does, and waits for the exit code.
    DWORD Close(HWND strip) {
        PostMessageW(strip, WM_CLOSE, 0, 0);
        return Wait();
    }

    // The host's shown popup menu.
    HWND Menu(DWORD milliseconds = TimeBudget::Arrival()) {
        const ULONGLONG deadline = GetTickCount64() + milliseconds;
        do {
            HWND found = nullptr;
            while ((found = FindWindowExW(nullptr, found, L"#32768", nullptr)) != nullptr) {
                DWORD owner = 0;
                GetWindowThreadProcessId(found, &owner);
                if (owner == id_ && IsWindowVisible(found)) return found;
            }
            if (WaitForSingleObject(process_.Get(), 10) == WAIT_OBJECT_0) return nullptr;
        } while (GetTickCount64() < deadline);
        return nullptr;
    }

private:
    std::wstring errors_;
    UniqueHandle process_;
    UniqueHandle mainThread_;
    DWORD id_ = 0;
    bool started_ = false;
};

class HostProgramTest : public testing::Test {
protected:
    HostProgramTest()
        : server([this](LoopbackHttpServer::Exchange& exchange) {
              exchange.Send(LoopbackHttpServer::Response(200, Feed(message)));
          }) {}

    std::wstring FeedUrl() const {
        const std::string url = server.UrlNarrow("/feed");
        return std::wstring(url.begin(), url.end());
    }
    std::wstring Settings() const { return folder / L"Tavrino.settings"; }

    ComApartment apartment;
    std::string message = "Harbour festival opens on Saturday";
    LoopbackHttpServer server;
    ScratchFolder folder;
};

TEST_F(HostProgramTest, AUsageErrorExitsTwoWithAMessage) {
    HostRun run(folder, {L"--width", L"wide"});
    ASSERT_TRUE(run.Started());
    EXPECT_EQ(run.Wait(), 2u);
    EXPECT_NE(run.Errors().find("--width takes a positive whole number"), std::string::npos) << run.Errors();
    EXPECT_NE(run.Errors().find("usage: tavrino-host"), std::string::npos);
}

TEST_F(HostProgramTest, ShowsTheStripedStripWithTheFeedsTextAndKeepsWhereItStood) {
    const std::wstring shot = folder / L"strip.png";
    HostRun run(folder, {L"--feeds", FeedUrl(), L"--at", L"100,60", L"--width", L"300", L"--settings", Settings(),
                         L"--screenshot", shot});
    ASSERT_TRUE(run.Started());
    const HWND strip = run.StripShowingText();
    ASSERT_NE(strip, nullptr) << run.Errors();
    ASSERT_EQ(run.Close(strip), 0u) << run.Errors();
    PngScreenshot::Pixels pixels;
    ASSERT_EQ(PngScreenshot::Read(shot, pixels), S_OK);
    EXPECT_EQ(pixels.Width, 300 + HostWindow::GripWidth + HostWindow::EdgeWidth);
    EXPECT_EQ(pixels.Height, StripHeight);
    // Left of the text the strip shows its stripes: rows of several colours.
    std::set<uint32_t> rows;
    int orange = 0;
    for (int y = 0; y < pixels.Height; ++y) {
        rows.insert(pixels.At(HostWindow::GripWidth + 1, y));
        for (int x = HostWindow::GripWidth; x < pixels.Width - HostWindow::EdgeWidth; ++x)
            orange += pixels.At(x, y) == TextColour;
    }
    EXPECT_GE(rows.size(), 3u);
    EXPECT_GT(orange, 20);

    const auto saved = SavedSettings(Settings());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->Placement.Dock, StripDock::Floating);
    EXPECT_EQ(saved->Placement.X, 100);
    EXPECT_EQ(saved->Placement.Y, 60);

    // The next start, without options, finds the strip and the feed where they were.
    HostRun again(folder, {L"--settings", Settings(), L"--exit-after", L"1"});
    ASSERT_EQ(again.Wait(), 0u) << again.Errors();
    const auto kept = SavedSettings(Settings());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Placement, saved->Placement);
    EXPECT_EQ(kept->ControlState, saved->ControlState);
}

// At 100 %, 150 % and 200 % the strip is 16, 24 and 32 pixels high, its
// stripes and its text's height scale with it, and so do the grip and edge.
TEST_F(HostProgramTest, TheStripScalesWithTheScreensDpi) {
    // Capitals and descenders from the first letter on: however far the
    // text has come, what shows spans the font's whole height.
    message = "Jy Jy Jy Jy Jy Jy Jy Jy Jy Jy Jy Jy";
    ASSERT_TRUE(DisplayDpi::BecomePerMonitorAware());
    int textRows96 = 0;
    std::set<uint32_t> colours96;
    for (const int dpi : {96, 144, 192}) {
        const ScreenDpiSetting screen(dpi);
        const std::wstring shot = folder / (L"strip-" + std::to_wstring(dpi) + L".png");
        HostRun run(folder, {L"--feeds", FeedUrl(), L"--at", L"0,60", L"--width", L"600", L"--screenshot", shot});
        ASSERT_TRUE(run.Started());
        const HWND strip = run.StripShowingText(dpi);
        ASSERT_NE(strip, nullptr) << dpi << ": " << run.Errors();
        ASSERT_EQ(run.Close(strip), 0u) << run.Errors();
        PngScreenshot::Pixels pixels;
        ASSERT_EQ(PngScreenshot::Read(shot, pixels), S_OK);
        const auto scaled = [&](int length) { return MulDiv(length, dpi, 96); };
        EXPECT_EQ(pixels.Height, scaled(StripHeight)) << dpi;
        const int grip = scaled(HostWindow::GripWidth);
        EXPECT_EQ(pixels.Width, 600 + grip + scaled(HostWindow::EdgeWidth)) << dpi;
        // The stripes: the band's colours, each row as many times higher.
        std::set<uint32_t> colours;
        for (int y = 0; y < pixels.Height; ++y) colours.insert(pixels.At(grip + 1, y));
        EXPECT_GE(colours.size(), 3u) << dpi;
        if (dpi == 96) colours96 = colours;
        EXPECT_EQ(colours, colours96) << dpi;
        int top = pixels.Height, bottom = -1, orange = 0;
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = grip; x < pixels.Width - scaled(HostWindow::EdgeWidth); ++x)
                if (pixels.At(x, y) == TextColour) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    ++orange;
                }
        ASSERT_GT(orange, 20) << dpi;
        const int rows = bottom - top + 1;
        if (dpi == 96) textRows96 = rows;
        EXPECT_NEAR(rows, MulDiv(textRows96, dpi, 96), 2) << dpi;
    }
}

// The ink of a menu's items read from its pixels: one band of rows per
// item that holds text (separators hold none), from the top.
struct MenuInk {
    struct Band {
        int top = 0, bottom = 0;  // rows [top, bottom)
    };
    std::vector<Band> bands;
    int widest = 0;  // columns of ink of the widest item

    explicit MenuInk(const PngScreenshot::Pixels& pixels) {
        // Text and check marks are dark; the menu, its highlight-free items
        // and the separators' etched lines are light or mid grey.
        const auto ink = [](uint32_t pixel) {
            return ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 && (pixel & 0xFF) < 0x60;
        };
        int left = pixels.Width, right = -1;
        for (int y = 0; y < pixels.Height; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < pixels.Width; ++x)
                if (ink(pixels.At(x, y))) {
                    if (first < 0) first = x;
                    last = x;
                }
            if (first < 0) {
                if (!bands.empty() && bands.back().bottom == 0) {
                    bands.back().bottom = y;
                    widest = std::max(widest, right - left + 1);
                }
                continue;
            }
            if (bands.empty() || bands.back().bottom != 0) {
                bands.push_back({y, 0});
                left = first;
                right = last;
            }
            left = std::min(left, first);
            right = std::max(right, last);
        }
        if (!bands.empty() && bands.back().bottom == 0) bands.back().bottom = pixels.Height;
    }
    // The least distance between the tops of two items that follow each
    // other: the height of an item (every item's text starts with a capital).
    int ItemHeight() const {
        int least = INT_MAX;
        for (size_t i = 1; i < bands.size(); ++i) least = std::min(least, bands[i].top - bands[i - 1].top);
        return least;
    }
    // The tallest item's ink: capitals and descenders.
    int TextHeight() const {
        int tallest = 0;
        for (const Band& band : bands) tallest = std::max(tallest, band.bottom - band.top);
        return tallest;
    }
};

// At 100 %, 150 % and 200 % the strip's menu shows every item, each item
// and its text as many times taller and its widest text as many times wider.
TEST_F(HostProgramTest, TheMenuScalesWithTheScreensDpi) {
    ASSERT_TRUE(DisplayDpi::BecomePerMonitorAware());
    std::optional<MenuInk> at96;
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const ScreenDpiSetting screen(dpi);
        HostRun run(folder, {L"--feeds", FeedUrl(), L"--at", L"0,60", L"--width", L"300", L"--settings", Settings()});
        ASSERT_TRUE(run.Started());
        const HWND strip = run.Strip();
        ASSERT_NE(strip, nullptr) << run.Errors();
        const HWND gadget = GetWindow(strip, GW_CHILD);
        const LPARAM point = MAKELPARAM(DisplayDpi::Scale(40, dpi), DisplayDpi::Scale(8, dpi));
        PostMessageW(gadget, WM_RBUTTONDOWN, MK_RBUTTON, point);
        PostMessageW(gadget, WM_RBUTTONUP, 0, point);
        const HWND menu = run.Menu();
        ASSERT_NE(menu, nullptr);
        // The menu as painted: its own thread paints it when its queue is
        // empty, so it is read once nothing of it is left to paint and two
        // reads in a row are alike.
        PngScreenshot::Pixels shot;
        ASSERT_TRUE(PollUntil(
            [&] {
                PngScreenshot::Pixels read;
                if (GetUpdateRect(menu, nullptr, FALSE) || !PngScreenshot::Capture(menu, read)) return false;
                const bool settled = read.Width == shot.Width && read.Height == shot.Height && read.Values == shot.Values &&
                                     !MenuInk(read).bands.empty();
                shot = std::move(read);
                return settled;
            },
            TimeBudget::Arrival()));
        // Read while it was still open.
        ASSERT_TRUE(IsWindowVisible(menu));
        PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
        ASSERT_EQ(run.Close(strip), 0u) << run.Errors();

        const MenuInk ink(shot);
        std::printf("%d DPI: %zu items, item %d px, text %d px, widest %d px, menu %d x %d\n", dpi, ink.bands.size(),
                    ink.ItemHeight(), ink.TextHeight(), ink.widest, shot.Width, shot.Height);
        if (dpi == 96) {
            ASSERT_GE(ink.bands.size(), 10u);
            at96 = ink;
            continue;
        }
        // The menu font comes in whole pixels and its glyphs are hinted at
        // each size: a length scales to within a tenth and the rounding.
        const auto scaled = [&](int length) { return MulDiv(length, dpi, 96); };
        const auto allowance = [&](int length) { return 2 + scaled(length) / 10; };
        EXPECT_EQ(ink.bands.size(), at96->bands.size());
        EXPECT_NEAR(ink.ItemHeight(), scaled(at96->ItemHeight()), allowance(at96->ItemHeight()));
        EXPECT_NEAR(ink.TextHeight(), scaled(at96->TextHeight()), allowance(at96->TextHeight()));
        EXPECT_NEAR(ink.widest, scaled(at96->widest), allowance(at96->widest));
    }
}

// The options page's labels hold their texts at 150 % and 200 % too: its
// suite's check, run at those DPIs.
TEST_F(HostProgramTest, TheOptionsPagesLabelsHoldTheirTextsAtEachDpi) {
    for (const int dpi : {144, 192}) {
        const ScreenDpiSetting screen(dpi);
        const std::wstring line = Quoted(ProgramFolder() + L"\\options_page_test.exe") +
                                  L" --gtest_filter=OptionsPage.EveryLabelHoldsItsText:OptionsPage.MadeFromItsTemplateInTabOrder";
        std::wstring command = line;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION process{};
        ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
        const UniqueHandle child(process.hProcess), thread(process.hThread);
        ASSERT_EQ(WaitForSingleObject(child.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0) << dpi;
        DWORD code = 1;
        GetExitCodeProcess(child.Get(), &code);
        EXPECT_EQ(code, 0u) << "the options page's suite at " << dpi << " DPI";
    }
}

// A feed's text costs the strip in proportion to its length (right-to-left
// text far more, as the platform shapes it on every frame): whatever the
// feed holds, the strip draws at most a thousand units, the user-interface
// thread stays nearly idle, and the host leaves when told.
TEST(HostLongText, KeepsTheHostIdleAndOnTime) {
    ComApartment apartment;
    std::string text;
    AutoResetEvent served;
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, Feed(text)));
        served.Set();
    });
    const std::string url = server.UrlNarrow("/feed");
    struct Case {
        const char* name;
        const char* word;  // UTF-8, one character and a space
        size_t characters;
    };
    const Case cases[] = {
        {"right-to-left 5,000", "\xD7\xA9 ", 5000},   {"right-to-left 80,000", "\xD7\xA9 ", 80000},
        {"right-to-left 980,000", "\xD7\xA9 ", 980000}, {"Latin 5,000", "a ", 5000},
        {"Latin 80,000", "a ", 80000},                 {"Latin 980,000", "a ", 980000},
    };
    constexpr unsigned ExitAfterSeconds = 8;
    constexpr DWORD MeasuredMilliseconds = 3000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        text.clear();
        for (size_t i = 0; i < c.characters; i += 2) text += c.word;
        ScratchFolder folder;
        const std::wstring shot = folder / L"strip.png";
        HostRun run(folder, {L"--feeds", std::wstring(url.begin(), url.end()), L"--settings", folder / L"Tavrino.settings",
                             L"--width", L"300", L"--exit-after", std::to_wstring(ExitAfterSeconds), L"--screenshot", shot});
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(run.Strip());
        const ULONGLONG shown = GetTickCount64();
        ASSERT_TRUE(served.Wait(TimeBudget::Arrival()));
        // Over a stretch while the message scrolls, the thread that draws it.
        const double before = run.UiThreadMilliseconds();
        ASSERT_EQ(run.Wait(MeasuredMilliseconds), STILL_ACTIVE);
        const double used = run.UiThreadMilliseconds() - before;
        ASSERT_GE(before, 0);
        const double share = used / MeasuredMilliseconds;
        EXPECT_LT(share, 0.05) << used << " ms of processor time in " << MeasuredMilliseconds << " ms";
        ASSERT_EQ(run.Wait(), 0u) << run.Errors();
        const long long late = static_cast<long long>(GetTickCount64() - shown) - ExitAfterSeconds * 1000ll;
        EXPECT_LT(late, static_cast<long long>(TimeBudget::ExitLateness()));
        std::printf("%s: %.1f %% of a core on the UI thread, exit %lld ms after its time\n", c.name, share * 100,
                    static_cast<long long>(late));
        PngScreenshot::Pixels pixels;
        ASSERT_EQ(PngScreenshot::Read(shot, pixels), S_OK);
        int textPixels = 0;
        for (int y = 0; y < pixels.Height; ++y)
            for (int x = 0; x < pixels.Width; ++x) textPixels += pixels.At(x, y) == TextColour;
        EXPECT_GT(textPixels, 0);
    }
}

TEST_F(HostProgramTest, ExitFromTheRightClickMenuEndsTheHostWithZero) {
    HostRun run(folder, {L"--feeds", FeedUrl(), L"--settings", Settings()});
    HWND strip = run.Strip();
    ASSERT_NE(strip, nullptr) << run.Errors();
    // A right click on the gadget: its window leaves the menu to the host.
    HWND gadget = GetWindow(strip, GW_CHILD);
    PostMessageW(gadget, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
    PostMessageW(gadget, WM_RBUTTONUP, 0, MAKELPARAM(40, 8));
    HWND menu = run.Menu();
    ASSERT_NE(menu, nullptr);
    // Escape hides the menu and leaves the host running.
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(run.Wait(TimeBudget::Quiet()), STILL_ACTIVE);
    PostMessageW(gadget, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
    PostMessageW(gadget, WM_RBUTTONUP, 0, MAKELPARAM(40, 8));
    menu = run.Menu();
    ASSERT_NE(menu, nullptr);
    // Up from the top wraps round to the last item, "Exit".
    PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_EQ(run.Wait(), 0u) << run.Errors();
    EXPECT_TRUE(Exists(Settings()));
}

TEST_F(HostProgramTest, AltF4ClosesTheHostWithZero) {
    HostRun run(folder, {L"--feeds", FeedUrl(), L"--settings", Settings()});
    HWND strip = run.Strip();
    ASSERT_NE(strip, nullptr) << run.Errors();
    PostMessageW(GetWindow(strip, GW_CHILD), WM_SYSKEYDOWN, VK_F4, 1 | (1 << 29));
    EXPECT_EQ(run.Wait(), 0u) << run.Errors();
    EXPECT_TRUE(Exists(Settings()));
}

TEST_F(HostProgramTest, ASecondHostWithTheSameSettingsLeavesThemToTheFirst) {
    HostRun first(folder, {L"--feeds", FeedUrl(), L"--settings", Settings()});
    HWND strip = first.Strip();
    ASSERT_NE(strip, nullptr) << first.Errors();
    // However the second names the file, it finds the first and saves nothing.
    std::vector<std::wstring> spellings = OtherSpellings(Settings());
    spellings.insert(spellings.begin(), Settings());
    const std::string before = ReadBytes(Settings());
    for (const std::wstring& spelling : spellings) {
        SCOPED_TRACE(std::string(spelling.begin(), spelling.end()));
        ScratchFolder other;
        HostRun second(other, {L"--settings", spelling, L"--exit-after", L"1"});
        EXPECT_EQ(second.Wait(), 1u);
        EXPECT_NE(second.Errors().find("already runs with the settings file"), std::string::npos) << second.Errors();
        EXPECT_EQ(first.Wait(0), STILL_ACTIVE);
        EXPECT_EQ(ReadBytes(Settings()), before);
    }
    PostMessageW(strip, WM_CLOSE, 0, 0);
    ASSERT_EQ(first.Wait(), 0u) << first.Errors();
    // The first host's feed is what was kept.
    const auto kept = SavedSettings(Settings());
    ASSERT_TRUE(kept);
    MemoryByteStream stream(kept->ControlState);
    FeedSettings feeds;
    ASSERT_TRUE(LoadSettings(stream, feeds));
    EXPECT_NE(feeds.FeedList.find(u"/feed"), std::u16string::npos);
}

std::string SettingsBytes() {
    FeedSettings feeds;
    feeds.FeedList = u"http://127.0.0.1:9/mine URL ";
    feeds.Speed = 3;
    MemoryByteStream stream;
    SaveSettings(stream, feeds);
    HostSettings settings;
    settings.Placement = {StripDock::Top, 0, 0, 400};
    settings.ControlState = stream.Bytes();
    const auto bytes = EncodeHostSettings(settings);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(HostProgramTest, EveryKindOfSettingsFileStartsTheGadgetAndLosesNothing) {
    const std::string whole = SettingsBytes();
    std::string noise(500, '\0');
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
    const struct {
        const char* Name;
        std::optional<std::string> File;  // none: no file at all
        bool KeptAside;
        const char* Says;
    } cases[] = {
        {"no file", std::nullopt, false, nullptr},
        {"an empty file", std::string(), false, nullptr},
        {"a truncated file", whole.substr(0, whole.size() / 2), true, "is kept as"},
        {"random bytes", noise, true, "is kept as"},
        {"a whole file", whole, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        ScratchFolder place;
        const std::wstring path = place / L"Tavrino.settings";
        if (c.File) WriteBytes(path, *c.File);
        HostRun run(place, {L"--settings", path, L"--exit-after", L"1"});
        ASSERT_EQ(run.Wait(), 0u) << run.Errors();
        if (c.Says) {
            EXPECT_NE(run.Errors().find(c.Says), std::string::npos) << run.Errors();
        }
        if (c.KeptAside) {
            EXPECT_EQ(ReadBytes(path + L".unreadable"), *c.File);
        }
        if (std::string(c.Name) == "a whole file") {
            // At exit the host saved what the gadget had.
            EXPECT_EQ(ReadBytes(path), whole);
        } else {
            // No feeds chosen yet, nothing of the user's to keep: the host
            // waited for feeds and left no file that a next start would load.
            EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        }
    }

    // A place where nothing can be written: the gadget still runs, the host says so and exits 1.
    ScratchFolder place;
    WriteBytes(place / L"blocked", "not a folder");
    HostRun run(place, {L"--feeds", FeedUrl(), L"--settings", place / L"blocked\\Tavrino.settings", L"--exit-after", L"1"});
    EXPECT_EQ(run.Wait(), 1u);
    EXPECT_NE(run.Errors().find("could not save the settings to"), std::string::npos) << run.Errors();
    EXPECT_EQ(ReadBytes(place / L"blocked"), "not a folder");
}

// A first start, with no settings file and no feeds named: the strip says
// how to add feeds (that the gadget fetches nothing meanwhile is seen
// in-process, by host_gadget_test); with nothing chosen nothing is saved, so
// the next start says so again.
TEST_F(HostProgramTest, AFirstStartSaysHowToAddFeedsAndSavesNothing) {
    const std::wstring shot = folder / L"first.png";
    HostRun run(folder, {L"--settings", Settings(), L"--width", L"600", L"--exit-after", L"2", L"--screenshot", shot});
    ASSERT_EQ(run.Wait(), 0u) << run.Errors();
    EXPECT_EQ(run.Errors(), "");
    PngScreenshot::Pixels pixels;
    ASSERT_EQ(PngScreenshot::Read(shot, pixels), S_OK);
    const COLORREF infoBackground = GetSysColor(COLOR_INFOBK);
    const uint32_t background = (GetRValue(infoBackground) << 16) | (GetGValue(infoBackground) << 8) | GetBValue(infoBackground);
    int plain = 0, drawn = 0, orange = 0;
    for (int y = 0; y < pixels.Height; ++y)
        for (int x = HostWindow::GripWidth; x < pixels.Width - HostWindow::EdgeWidth; ++x) {
            const uint32_t pixel = pixels.At(x, y);
            plain += pixel == background;
            drawn += pixel != background;
            orange += pixel == TextColour;
        }
    // The notice's line of text on its own background, no ticker text.
    EXPECT_GT(plain, drawn);
    EXPECT_GT(drawn, 300);
    EXPECT_EQ(orange, 0);
    EXPECT_EQ(GetFileAttributesW(Settings().c_str()), INVALID_FILE_ATTRIBUTES);
}

// The host's "Pause while pointing" is on in a first run, and what the
// user makes of it stays so in the settings file across runs.
TEST_F(HostProgramTest, PauseWhilePointingStartsOnAndAChangeSurvivesARestart) {
    {
        HostRun first(folder, {L"--feeds", FeedUrl(), L"--settings", Settings(), L"--exit-after", L"1"});
        ASSERT_EQ(first.Wait(), 0u) << first.Errors();
    }
    auto saved = SavedSettings(Settings());
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->PauseWhilePointing);
    {
        HostRun run(folder, {L"--settings", Settings()});
        HWND strip = run.Strip();
        ASSERT_NE(strip, nullptr) << run.Errors();
        HWND gadget = GetWindow(strip, GW_CHILD);
        const auto menuFor = [&] {
            // The pointer rests away from the menu, so that no item is chosen under it.
            SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 1, GetSystemMetrics(SM_CYSCREEN) - 1);
            PostMessageW(gadget, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(40, 8));
            PostMessageW(gadget, WM_RBUTTONUP, 0, MAKELPARAM(40, 8));
            return run.Menu();
        };
        // "Pause", then "Pause while pointing".
        HWND menu = menuFor();
        ASSERT_NE(menu, nullptr);
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        // The next right click only once this menu has gone.
        ASSERT_TRUE(PollUntil([&] { return !IsWindowVisible(menu); }, TimeBudget::Arrival()));
        menu = menuFor();
        ASSERT_NE(menu, nullptr);
        PostMessageW(menu, WM_KEYDOWN, VK_UP, 0);
        PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_EQ(run.Wait(), 0u) << run.Errors();
    }
    {
        HostRun again(folder, {L"--settings", Settings(), L"--exit-after", L"1"});
        ASSERT_EQ(again.Wait(), 0u) << again.Errors();
    }
    saved = SavedSettings(Settings());
    ASSERT_TRUE(saved);
    EXPECT_FALSE(saved->PauseWhilePointing);
}

// The feed list moved in and out from the command line: the host adds the
// file's new feeds, keeps them in its settings, writes the list, and exits;
// a file that does not read exits 1 with its reason and keeps the list.
TEST_F(HostProgramTest, ImportAndExportFromTheCommandLineKeepTheListInTheSettings) {
    WriteBytes(folder / L"in.opml",
               "<?xml version=\"1.0\"?><opml version=\"2.0\"><head/><body><outline text=\"Folder\">"
               "<outline xmlUrl=\"http://127.0.0.1:9/a\"/><outline xmlUrl=\"http://127.0.0.1:9/b\"/></outline>"
               "<outline xmlUrl=\"" + server.UrlNarrow("/feed") + "\"/></body></opml>");
    {
        HostRun run(folder, {L"--feeds", FeedUrl(), L"--settings", Settings(), L"--import", folder / L"in.opml",
                             L"--export", folder / L"out.opml"});
        ASSERT_EQ(run.Wait(), 0u) << run.Errors();
        EXPECT_NE(run.Errors().find("imported 2 feeds"), std::string::npos) << run.Errors();
        EXPECT_NE(run.Errors().find("1 feed already in the list"), std::string::npos) << run.Errors();
        EXPECT_NE(run.Errors().find("exported 3 feeds"), std::string::npos) << run.Errors();
    }
    const std::string exported = ReadBytes(folder / L"out.opml");
    EXPECT_EQ(exported.find("<opml version=\"2.0\">"), exported.find("<opml"));
    const std::string feed = server.UrlNarrow("/feed");
    const size_t first = exported.find("xmlUrl=\"" + feed + "\""), a = exported.find("xmlUrl=\"http://127.0.0.1:9/a\""),
                 b = exported.find("xmlUrl=\"http://127.0.0.1:9/b\"");
    EXPECT_TRUE(first != std::string::npos && a != std::string::npos && b != std::string::npos && first < a && a < b)
        << exported;
    WriteBytes(folder / L"bad.opml", "<rss version=\"2.0\"/>");
    {
        HostRun run(folder, {L"--settings", Settings(), L"--import", folder / L"bad.opml", L"--export", folder / L"again.opml"});
        EXPECT_EQ(run.Wait(), 1u) << run.Errors();
        EXPECT_NE(run.Errors().find("is no OPML file"), std::string::npos) << run.Errors();
    }
    // The list the first run kept, unchanged by the second.
    EXPECT_EQ(ReadBytes(folder / L"again.opml"), exported);
}

}  // namespace

// A gadget the host makes for the first time reads as a ticker of headlines:
// "source · age · headline", newest first, one after another with the
// separator; the screenshot holds the first message and the separator after
// it exactly where the line, drawn in one call, puts them.
TEST_F(HostProgramTest, ANewGadgetShowsSourceAgeAndHeadlineInAContinuousFlow) {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    SYSTEMTIME earlier{};
    ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    ticks.QuadPart -= (2 * 3600 + 600) * 10000000ull;  // 2 h 10 min ago
    FILETIME then{ticks.LowPart, ticks.HighPart};
    FileTimeToSystemTime(&then, &earlier);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char date[64];
    std::snprintf(date, sizeof date, "%02d %s %04d %02d:%02d:%02d GMT", earlier.wDay, months[earlier.wMonth - 1],
                  earlier.wYear, earlier.wHour, earlier.wMinute, earlier.wSecond);
    // The older item comes first in the document; newest first puts it second.
    const std::string feed = std::string("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Port</title>") +
                             "<item><title>Ferry</title><description>A long paragraph</description><pubDate>Mon, 01 Jan 2001 00:00:00 GMT</pubDate></item>"
                             "<item><title>Harbour</title><description>Another long paragraph</description><pubDate>" + date + "</pubDate></item>"
                             "</channel></rss>";
    LoopbackHttpServer headlines([&](LoopbackHttpServer::Exchange& exchange) {
        exchange.Send(LoopbackHttpServer::Response(200, feed));
    });
    const std::string url = headlines.UrlNarrow("/feed");
    const std::wstring shot = folder / L"headlines.png";
    HostRun run(folder, {L"--feeds", std::wstring(url.begin(), url.end()), L"--width", L"400", L"--settings", Settings(),
                         L"--exit-after", L"8", L"--screenshot", shot});
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(run.Wait(2 * TimeBudget::Arrival()), 0u) << run.Errors();
    PngScreenshot::Pixels pixels;
    ASSERT_EQ(PngScreenshot::Read(shot, pixels), S_OK);
    const std::vector<uint16_t> frame = TextColumns(PixelCapture(pixels.Values.data(), pixels.Width, pixels.Height));
    // The first message and the separator that begins the next.
    const std::vector<uint16_t> line = TickerTextColumns(L"Port \u00B7 2 h \u00B7 Harbour \u2022 Port");
    const size_t bullet = static_cast<size_t>(TickerTextWidth(L"Port \u00B7 2 h \u00B7 Harbour "));
    const std::vector<uint16_t> expected(line.begin(), line.begin() + static_cast<ptrdiff_t>(bullet + 4));
    bool found = false;
    for (size_t at = 0; !found && at + expected.size() <= frame.size(); ++at)
        found = std::equal(expected.begin(), expected.end(), frame.begin() + static_cast<ptrdiff_t>(at));
    EXPECT_TRUE(found) << "the screenshot " << std::string(shot.begin(), shot.end())
                       << " holds no \"Port · 2 h · Harbour •\"";
    if (const char* keep = std::getenv("TAVRINO_SCREENSHOT")) CopyFileW(shot.c_str(), std::wstring(keep, keep + strlen(keep)).c_str(), FALSE);

    // A gadget whose settings the host saved keeps them: the defaults of a new one do not come back.
    const auto saved = SavedSettings(Settings());
    ASSERT_TRUE(saved);
    MemoryByteStream stream(saved->ControlState);
    FeedSettings settings;
    ASSERT_TRUE(LoadSettings(stream, settings));
    EXPECT_EQ(settings.Options.Shows, MessageShows::Headline);
    EXPECT_TRUE(settings.Options.SourceAndAge && settings.Options.NewestFirst && settings.Options.Continuous);
}

// Two host programs with settings files of their own, whose lists share a
// feed, on one user's cache, their passes ending at about the same time:
// the cache then holds each feed once, with what each host read, and a host
// asks a feed it never read with the validators the other learnt.
TEST(HostFeedCache, TwoHostsWithSettingsOfTheirOwnShareTheCacheSafely) {
    OwnFeedCache cache;
    std::atomic<bool> held{false};
    const UniqueHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    const UniqueHandle requested{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    std::mutex lock;
    std::vector<std::string> heads;
    LoopbackHttpServer server([&](LoopbackHttpServer::Exchange& exchange) {
        {
            std::lock_guard<std::mutex> guard(lock);
            heads.push_back(exchange.Head());
        }
        SetEvent(requested.Get());
        if (held) WaitForSingleObject(release.Get(), TimeBudget::Arrival());
        const std::string name = exchange.Path().substr(1);
        const std::string etag = "\"" + name + "-1\"";
        if (exchange.Head().find("If-None-Match: " + etag) != std::string::npos)
            exchange.Send(LoopbackHttpServer::Response(304, ""));
        else
            exchange.Send(LoopbackHttpServer::Response(200, Feed("Story of " + name), "ETag: " + etag + "\r\n"));
    });
    const auto url = [&](const char* path) {
        const std::string text = server.UrlNarrow(path);
        return std::wstring(text.begin(), text.end());
    };
    ScratchFolder one, two;
    {
        HostRun first(one, {L"--feeds", url("/alpha") + L" " + url("/shared"), L"--settings", one / L"Tavrino.settings"});
        HostRun second(two, {L"--feeds", url("/shared") + L" " + url("/bravo"), L"--settings", two / L"Tavrino.settings"});
        ASSERT_TRUE(first.Started() && second.Started());
        // Written by other processes: nothing to wait on but the file itself,
        // read as a reader does (under its lock, so never while it is replaced).
        FeedCacheFile file(cache.Folder());
        FeedCacheContents kept;
        EXPECT_TRUE(PollUntil(
            [&] {
                kept = file.Read(nullptr);
                return kept.fault == FeedCacheFault::None && kept.feeds.size() == 3;
            },
            TimeBudget::Arrival()))
            << first.Errors() << second.Errors();
        for (HostRun* run : {&first, &second}) {
            const HWND strip = run->Strip();
            ASSERT_NE(strip, nullptr) << run->Errors();
            EXPECT_EQ(run->Close(strip), 0u) << run->Errors();
        }
        std::map<std::string, std::string> texts;
        for (const RememberedFeed& feed : file.Read(nullptr).feeds) {
            ASSERT_EQ(feed.kept.size(), 1u);
            texts[std::string(feed.url.begin(), feed.url.end())] =
                std::string(feed.kept[0].Text.View().begin(), feed.kept[0].Text.View().end());
        }
        const std::map<std::string, std::string> expected{{server.UrlNarrow("/alpha"), "Story of alpha"},
                                                          {server.UrlNarrow("/shared"), "Story of shared"},
                                                          {server.UrlNarrow("/bravo"), "Story of bravo"}};
        EXPECT_EQ(texts, expected);
        // Nothing set aside and nothing left beside: the writers never met in the file.
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((cache.Folder() + L"\\*").c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        std::set<std::wstring> names;
        do {
            if (found.cFileName[0] != L'.') names.insert(found.cFileName);
        } while (FindNextFileW(search, &found));
        FindClose(search);
        EXPECT_EQ(names, std::set<std::wstring>{L"feed-cache.bin"});
    }

    // The second host, now also given the first one's feed: asked with what the first learnt.
    held = true;
    ResetEvent(requested.Get());
    {
        std::lock_guard<std::mutex> guard(lock);
        heads.clear();
    }
    HostRun again(two, {L"--feeds", url("/alpha"), L"--settings", two / L"Tavrino.settings"});
    ASSERT_EQ(WaitForSingleObject(requested.Get(), TimeBudget::Arrival()), WAIT_OBJECT_0) << again.Errors();
    {
        std::lock_guard<std::mutex> guard(lock);
        ASSERT_FALSE(heads.empty());
        EXPECT_NE(heads[0].find("If-None-Match: \"alpha-1\""), std::string::npos) << heads[0];
    }
    SetEvent(release.Get());
    const HWND strip = again.Strip();
    ASSERT_NE(strip, nullptr) << again.Errors();
    EXPECT_EQ(again.Close(strip), 0u) << again.Errors();
}

