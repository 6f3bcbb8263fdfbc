// The pure rules of the options page and of the kit's property pages.
#include "kit/DialogWindowTemplate.h"
#include "kit/PropertyPageDirty.h"
#include "options/FeedUrlCheck.h"
#include <gtest/gtest.h>

namespace {

struct UrlCase {
    const char16_t* typed;
    FeedUrlVerdict verdict;
    const char16_t* url;
};

class FeedUrlCheckTest : public testing::TestWithParam<UrlCase> {};

TEST_P(FeedUrlCheckTest, TrimsAndJudges) {
    const FeedUrlCheck check = FeedUrlCheck::Of(GetParam().typed);
    EXPECT_EQ(check.Verdict, GetParam().verdict);
    EXPECT_EQ(check.Url, GetParam().url);
}

// The longest address a request can carry is taken; one unit more never could be read.
TEST(FeedUrlCheck, NoLongerThanARequestCanBe) {
    const std::u16string longest = u"http://a.b/" + std::u16string(MaxFeedUrlUnits - 11, u'x');
    EXPECT_EQ(FeedUrlCheck::Of(longest).Verdict, FeedUrlVerdict::Accepted);
    EXPECT_EQ(FeedUrlCheck::Of(longest + u"x").Verdict, FeedUrlVerdict::Invalid);
    EXPECT_EQ(FeedUrlCheck::Of(u"  " + longest + u"  ").Verdict, FeedUrlVerdict::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedUrlCheckTest, testing::Values(
    UrlCase{u"  a.b \t", FeedUrlVerdict::Accepted, u"a.b"},
    UrlCase{u".ab", FeedUrlVerdict::Accepted, u".ab"},
    UrlCase{u"ab", FeedUrlVerdict::Invalid, u"ab"},
    UrlCase{u"abc", FeedUrlVerdict::Invalid, u"abc"},
    UrlCase{u" a. ", FeedUrlVerdict::Invalid, u"a."},
    UrlCase{u"", FeedUrlVerdict::Empty, u""},
    UrlCase{u" \t\r\n\v\f ", FeedUrlVerdict::Empty, u""},
    // Blanks inside stay; nothing else of the form is checked.
    UrlCase{u"\nhttp://x y.z/ ?q\r\n", FeedUrlVerdict::Accepted, u"http://x y.z/ ?q"},
    UrlCase{u"...", FeedUrlVerdict::Accepted, u"..."}));

struct SchemeCase {
    const char16_t* given;
    const char16_t* written;
};

class FeedUrlSchemeTest : public testing::TestWithParam<SchemeCase> {};

TEST_P(FeedUrlSchemeTest, GivesTheWebSchemeOnlyWhereNoneIsNamed) {
    EXPECT_EQ(FeedUrlCheck::WithScheme(GetParam().given), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, FeedUrlSchemeTest, testing::Values(
    SchemeCase{u"www.theguardian.com/uk/rss", u"https://www.theguardian.com/uk/rss"},
    SchemeCase{u"a.b", u"https://a.b"},
    SchemeCase{u"//example.com/rss", u"https://example.com/rss"},
    // A host and its port are no scheme.
    SchemeCase{u"localhost:8080/rss", u"https://localhost:8080/rss"},
    SchemeCase{u"www.example.com:8080/rss", u"https://www.example.com:8080/rss"},
    SchemeCase{u"http://example.com/rss", u"http://example.com/rss"},
    SchemeCase{u"HTTPS://example.com", u"HTTPS://example.com"},
    SchemeCase{u"feed:https://example.com/rss", u"feed:https://example.com/rss"},
    SchemeCase{u"svn+ssh://example.com", u"svn+ssh://example.com"},
    SchemeCase{u"1ab.com:x", u"https://1ab.com:x"}));

// The site hears an edit once, the end of filling when it made the page
// dirty, and every Apply.
TEST(PropertyPageDirtyTest, TellsTheSiteOfEachChangeOnce) {
    PropertyPageDirty dirty;
    const uint32_t none = PropertyPageDirty::NoNotice, set = PropertyPageDirty::DirtyNotice,
                   clean = PropertyPageDirty::CleanNotice;
    EXPECT_FALSE(dirty.IsDirty());
    EXPECT_EQ(dirty.Filled(), none);
    const std::vector<std::pair<uint32_t (PropertyPageDirty::*)(), uint32_t>> steps = {
        {&PropertyPageDirty::Edited, set},   {&PropertyPageDirty::Edited, none},  {&PropertyPageDirty::Filled, clean},
        {&PropertyPageDirty::Applied, set},  {&PropertyPageDirty::Applied, set},  {&PropertyPageDirty::Edited, none},
        {&PropertyPageDirty::Filled, clean}, {&PropertyPageDirty::Filled, none}};
    for (const auto& [step, notice] : steps) EXPECT_EQ((dirty.*step)(), notice);
    EXPECT_FALSE(dirty.IsDirty());
}

// Whatever the bytes end in, a template is read whole or not at all.
TEST(DialogWindowTemplateTest, ReadsWhatItWritesAndNothingCut) {
    DialogWindowTemplate written;
    written.Style = 0x80C800C0;  // a popup with a caption and a font
    written.ExStyle = 0x10000;
    written.Width = 229;
    written.Height = -3;
    written.Title = u"Tavrino Properties";
    written.PointSize = 8;
    written.Weight = 400;
    written.Italic = true;
    written.Charset = 1;
    written.Face = u"MS Shell Dlg";
    const std::vector<uint16_t> words = written.Write();
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(words.data()), words.size() * 2);
    for (size_t cut = 0; cut < bytes.size(); ++cut) EXPECT_FALSE(DialogWindowTemplate::Read(bytes.first(cut))) << cut;
    const auto read = DialogWindowTemplate::Read(bytes);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->Extended);
    EXPECT_EQ(read->Style, written.Style);
    EXPECT_EQ(read->ExStyle, written.ExStyle);
    EXPECT_EQ(read->Width, 229);
    EXPECT_EQ(read->Height, -3);
    EXPECT_EQ(read->Title, written.Title);
    EXPECT_EQ(read->PointSize, 8);
    EXPECT_EQ(read->Weight, 400);
    EXPECT_TRUE(read->Italic);
    EXPECT_EQ(read->Charset, 1);
    EXPECT_EQ(read->Face, written.Face);
}

// A plain template, with a menu by name and a class by ordinal before its caption.
TEST(DialogWindowTemplateTest, ReadsAPlainTemplate) {
    const std::vector<uint16_t> words = {0x00C0, 0x80C8, 0, 0, 3, 1, 2, 100, 50, u'm', 0, 0xFFFF, 7, u'T', 0, 9, u'F', 0};
    const auto read = DialogWindowTemplate::Read({reinterpret_cast<const uint8_t*>(words.data()), words.size() * 2});
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->Extended);
    EXPECT_EQ(read->Style, 0x80C800C0u);
    EXPECT_EQ(read->ItemCount, 3);
    EXPECT_EQ(read->Width, 100);
    EXPECT_EQ(read->Height, 50);
    EXPECT_EQ(read->Title, u"T");
    EXPECT_EQ(read->PointSize, 9);
    EXPECT_EQ(read->Face, u"F");
}

}  // namespace
