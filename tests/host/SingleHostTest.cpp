#include "tests/host/HostTestSupport.h"
#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/SingleHost.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(SingleHost, OneHostPerSettingsFileHoweverItIsNamed) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"single-host-test.settings";
    // The optional lets the test end the first host before the function returns.
    std::optional<SingleHost> first(std::in_place, path);
    EXPECT_TRUE(first->First());
    {
        std::wstring other = path;
        // Only the letter case differs from the first path, so this must count as the same file.
        CharLowerBuffW(other.data(), static_cast<DWORD>(other.size()));
        SingleHost second(other);
        EXPECT_FALSE(second.First());
        SingleHost elsewhere(path + L".other");
        EXPECT_TRUE(elsewhere.First());
    }
    // The second host finds the first one's window.
    HostWindow window;
    ASSERT_TRUE(window.Create());
    first->Mark(window.Window());
    {
        SingleHost second(path);
        EXPECT_EQ(second.Other(), window.Window());
    }
    // Once the first host is gone its claim and its mark go too: the next host is first and finds
    // no other, although the window itself still exists.
    first.reset();
    SingleHost after(path);
    EXPECT_TRUE(after.First());
    EXPECT_EQ(after.Other(), nullptr);
}

// Spellings of one settings file that the platform resolves to the same
// file: each finds the first host, whether or not the file exists yet.
TEST(SingleHost, TheFileIsKnownByItselfNotByItsSpelling) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"single-host-spellings";
    const std::wstring path = folder + L"\\Tavrino Race Settings.settings";
    for (const bool exists : {false, true}) {
        SCOPED_TRACE(exists ? "the file exists" : "no file yet");
        for (const std::wstring& file : {path, path + L".hard", folder + L"\\race.t"}) DeleteFileW(file.c_str());
        RemoveDirectoryW(folder.c_str());
        SingleHost first(path);
        ASSERT_TRUE(first.First());
        // The first host made the file to know it by.
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
        if (exists) CloseHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        const std::vector<std::wstring> spellings = OtherSpellings(path);
        // The short name, the hard link and the symbolic link are among them.
        EXPECT_GE(spellings.size(), 8u);
        for (const std::wstring& spelling : spellings) {
            if (spelling.empty()) continue;
            SingleHost second(spelling);
            EXPECT_FALSE(second.First()) << std::string(spelling.begin(), spelling.end());
        }
        SingleHost neighbour(folder + L"\\race.t");
        EXPECT_TRUE(neighbour.First());
    }
    for (const std::wstring& file : {path, path + L".hard", folder + L"\\race.t"}) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
