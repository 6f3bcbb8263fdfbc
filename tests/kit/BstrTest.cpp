#include "kit/Bstr.h"
#include <gtest/gtest.h>

TEST(Bstr, OwnsItsStringLikeAnyHandleAndReadsNullAsEmpty) {
    Bstr none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.View(), L"");
    Bstr text(std::wstring_view(L"a\0b", 3));
    ASSERT_TRUE(text);
    EXPECT_EQ(SysStringLen(text.Get()), 3u);
    EXPECT_EQ(text.View(), std::wstring_view(L"a\0b", 3));
    Bstr moved = std::move(text);
    EXPECT_FALSE(text);
    EXPECT_EQ(moved.View().size(), 3u);
    // Adopted and given up again without a copy.
    const BSTR raw = moved.Detach();
    EXPECT_FALSE(moved);
    Bstr adopted = Bstr::Attach(raw);
    EXPECT_EQ(adopted.Get(), raw);
    // An empty string is a string.
    EXPECT_TRUE(Bstr(L""));
}
