#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/SingleHost.h"
#include <gtest/gtest.h>
#include <optional>

namespace {

TEST(SingleHost, OneHostPerSettingsFileHoweverItIsNamed) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring path = std::wstring(temp) + L"single-host-test.settings";
    std::optional<SingleHost> first(std::in_place, path);
    EXPECT_TRUE(first->First());
    {
        std::wstring other = path;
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
    first.reset();
    SingleHost after(path);
    EXPECT_TRUE(after.First());
    EXPECT_EQ(after.Other(), nullptr);
}

}  // namespace
