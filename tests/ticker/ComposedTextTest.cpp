// What a message reads on the strip under each combination of the options,
// and how an age reads.
#include "ticker/ComposedText.h"
#include <gtest/gtest.h>
#include <string>

namespace {

constexpr int64_t Minute = 60000, Hour = 60 * Minute, Day = 24 * Hour;
constexpr int64_t Now = 1331553600000;  // 12 Mar 2012 12:00 UTC

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c == u'\u00B7' ? std::string("*") : c == u'\u2014' ? std::string("--") : std::string(1, char(c));
    return out;
}

struct AgeCase {
    int64_t date;
    int32_t offset;
    const char* expected;
};

TEST(AgeText, ReadsNowMinutesHoursDaysThenADate) {
    for (const AgeCase& c : {
             AgeCase{NoDate, 0, ""},
             AgeCase{Now, 0, "now"},
             AgeCase{Now - 59999, 0, "now"},
             AgeCase{Now + 4 * Minute, 0, "now"},  // a clock a little ahead
             AgeCase{Now - Minute, 0, "1 min"},
             AgeCase{Now - 59 * Minute, 0, "59 min"},
             AgeCase{Now - 2 * Hour - 1, 0, "2 h"},
             AgeCase{Now - 23 * Hour, 0, "23 h"},
             AgeCase{Now - Day, 0, "1 d"},
             AgeCase{Now - 6 * Day - 23 * Hour, 0, "6 d"},
             AgeCase{Now - 7 * Day, 0, "5 Mar 2012"},
             AgeCase{Now - 7 * Day - 12 * Hour - 1, 60, "5 Mar 2012"},   // 4 Mar 23:59 UTC is 5 Mar an hour east
             AgeCase{Now - 7 * Day - 12 * Hour - 1, 0, "4 Mar 2012"},
             AgeCase{1325376000000, 0, "1 Jan 2012"},
             AgeCase{Now + 2 * Day, 0, "14 Mar 2012"},  // the future is no age
         })
        EXPECT_EQ(Narrow(AgeText(c.date, Now, c.offset)), c.expected) << c.date;
}

FeedMessage Message(const char16_t* text, const char16_t* headline, const char16_t* source, int64_t date) {
    FeedMessage message;
    message.Text = SharedText(text);
    message.Headline = SharedText(headline);
    message.Source = SharedText(source);
    message.Date = date;
    return message;
}

struct ComposeCase {
    const char* name;
    FeedMessage message;
    // Description, Headline, HeadlineAndDescription; without and with source and age.
    const char* expected[3][2];
};

TEST(ComposedText, EveryShowsAndSourceAndAgeCombination) {
    FeedMessage titleOnly = Message(u"Only a title", u"Only a title", u"Science", NoDate);
    titleOnly.TitleOnly = true;
    titleOnly.TextIsDescription = false;
    FeedMessage atomTitle = Message(u"Entry title", u"Entry title", u"Ars", Now - 3 * Day);
    atomTitle.TextIsDescription = false;
    FeedMessage failure = Message(u"Cannot read http://x/: host not found", u"", u"", NoDate);
    failure.Placeholder = true;
    const ComposeCase cases[] = {
        {"Full",
         Message(u"A long paragraph.", u"Headline", u"The Guardian", Now - 2 * Hour),
         {{"A long paragraph.", "The Guardian * 2 h * A long paragraph."},
          {"Headline", "The Guardian * 2 h * Headline"},
          {"Headline -- A long paragraph.", "The Guardian * 2 h * Headline -- A long paragraph."}}},
        {"NoHeadline",
         Message(u"Text", u"", u"host.test", Now - 5 * Minute),
         {{"Text", "host.test * 5 min * Text"}, {"Text", "host.test * 5 min * Text"}, {"Text", "host.test * 5 min * Text"}}},
        {"NoDate",
         Message(u"Text", u"Title", u"Feed", NoDate),
         {{"Text", "Feed * Text"}, {"Title", "Feed * Title"}, {"Title -- Text", "Feed * Title -- Text"}}},
        {"NoSource",
         Message(u"Text", u"Title", u"", Now),
         {{"Text", "now * Text"}, {"Title", "now * Title"}, {"Title -- Text", "now * Title -- Text"}}},
        {"TitleOnly", titleOnly,
         {{"Only a title", "Science * Only a title"},
          {"Only a title", "Science * Only a title"},
          {"Only a title", "Science * Only a title"}}},
        {"TitleStandsForText", atomTitle,
         {{"Entry title", "Ars * 3 d * Entry title"}, {"Entry title", "Ars * 3 d * Entry title"},
          {"Entry title", "Ars * 3 d * Entry title"}}},
        {"DescriptionShowsNothing",
         Message(FeedNotReadableText, u"Photo of the day", u"F", NoDate),
         {{"Feed not readable", "F * Feed not readable"}, {"Photo of the day", "F * Photo of the day"},
          {"Photo of the day", "F * Photo of the day"}}},
        {"DescriptionRepeatsTheHeadline",
         Message(u"Same", u"Same", u"F", NoDate),
         {{"Same", "F * Same"}, {"Same", "F * Same"}, {"Same", "F * Same"}}},
        {"Failure", failure,
         {{"Cannot read http://x/: host not found", "Cannot read http://x/: host not found"},
          {"Cannot read http://x/: host not found", "Cannot read http://x/: host not found"},
          {"Cannot read http://x/: host not found", "Cannot read http://x/: host not found"}}},
        {"Connecting", Message(PlaceholderText, u"", u"", NoDate),
         {{"Connecting...", "Connecting..."}, {"Connecting...", "Connecting..."}, {"Connecting...", "Connecting..."}}},
    };
    for (const ComposeCase& c : cases)
        for (int shows = 0; shows < 3; ++shows)
            for (int sourceAndAge = 0; sourceAndAge < 2; ++sourceAndAge) {
                const ShowRules rules{static_cast<MessageShows>(shows), sourceAndAge != 0};
                EXPECT_EQ(Narrow(ComposedText(c.message, rules, Now, 0).View()), c.expected[shows][sourceAndAge])
                    << c.name << " shows " << shows << " source and age " << sourceAndAge;
            }
}

TEST(ComposedText, TheDefaultsShareTheMessagesOwnText) {
    const FeedMessage message = Message(u"Text", u"Title", u"Feed", Now);
    EXPECT_EQ(ComposedText(message, ShowRules(), Now, 0).CStr(), message.Text.CStr());
}

}  // namespace

namespace {

TEST(MessageDetails, TellTheWholeHeadlineTheFeedTheDateAndTheLinkWithoutCredentials) {
    FeedMessage message = Message(u"The Guardian \u00B7 2 h \u00B7 Head\u2026", u"Headline in full", u"The Guardian", Now - 2 * Hour);
    message.Link = SharedText(u"https://reader:secret@news.test/story?id=1");
    std::vector<std::string> lines;
    for (const std::u16string& line : MessageDetails(message, 60)) lines.push_back(Narrow(line));
    EXPECT_EQ(lines, (std::vector<std::string>{"Headline in full", "The Guardian", "12 Mar 2012 11:00",
                                               "https://news.test/story?id=1"}));
    // The screen reader hears the text and what it does not hold; the link is the accessible value.
    EXPECT_EQ(Narrow(AccessibleName(message, 60)),
              Narrow(message.Text.View()) + ", Headline in full, 12 Mar 2012 11:00");
    // Without a headline, a source or a date: the text alone.
    const FeedMessage plain = Message(u"Text", u"", u"", NoDate);
    EXPECT_EQ(Narrow(AccessibleName(plain, 0)), "Text");
    EXPECT_EQ(MessageDetails(plain, 0), std::vector<std::u16string>{u"Text"});
    // What holds the place of news has no details.
    EXPECT_TRUE(MessageDetails(Message(PlaceholderText, u"", u"", NoDate), 0).empty());
}

}  // namespace
