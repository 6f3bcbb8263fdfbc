// The date reader against the forms real feeds write: RFC 822 and its
// deviations in RSS pubDate, RFC 3339 and ISO 8601 in dc:date, Atom and JSON
// Feed, and texts that must give no date at all.
#include "feeds/store/CivilTime.h"
#include "feeds/formats/FeedDate.h"
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

struct DateCase {
    const char* why;
    const char16_t* text;
    std::optional<int64_t> expected;  // milliseconds since 1970 UTC
};

const DateCase DateCases[] = {
    {"RFC 822 as written", u"Sat, 07 Sep 2002 00:00:01 GMT", 1031356801000ll},
    {"numeric zone", u"Tue, 10 Jun 2003 04:00:00 +0200", 1055210400000ll},
    {"negative zone", u"Mon, 02 Jun 2008 08:00:00 -0500", 1212411600000ll},
    {"US zone name", u"Mon, 2 Jun 2008 8:00:00 EST", 1212411600000ll},
    {"daylight zone name", u"Wed, 02 Oct 2002 13:00:00 PDT", 1033588800000ll},
    {"European zone name", u"Fri, 15 Mar 2019 10:30:00 CEST", 1552638600000ll},
    {"UT", u"Thu, 01 Jan 2004 19:48:21 UT", 1072986501000ll},
    {"UTC", u"Thu, 01 Jan 2004 19:48:21 UTC", 1072986501000ll},
    {"Z", u"Thu, 01 Jan 2004 19:48:21 Z", 1072986501000ll},
    {"no weekday", u"07 Sep 2002 00:00:01 GMT", 1031356801000ll},
    {"wrong weekday", u"Mon, 07 Sep 2002 00:00:01 GMT", 1031356801000ll},
    {"full weekday and month", u"Saturday, 07 September 2002 00:00:01 GMT", 1031356801000ll},
    {"no comma", u"Sat 07 Sep 2002 00:00:01 GMT", 1031356801000ll},
    {"upper case", u"SAT, 07 SEP 2002 00:00:01 GMT", 1031356801000ll},
    {"lower case", u"sat, 07 sep 2002 00:00:01 gmt", 1031356801000ll},
    {"Sept", u"Sat, 07 Sept 2002 00:00:01 GMT", 1031356801000ll},
    {"one-digit day", u"Sat, 7 Sep 2002 00:00:01 GMT", 1031356801000ll},
    {"two-digit year", u"Sat, 07 Sep 02 00:00:01 GMT", 1031356801000ll},
    {"two-digit year of the last century", u"Thu, 31 Dec 98 23:59:59 GMT", 915148799000ll},
    {"no seconds", u"Sat, 07 Sep 2002 09:42 GMT", 1031391720000ll},
    {"no zone", u"Sat, 07 Sep 2002 00:00:01", 1031356801000ll},
    {"zone with a colon", u"Sat, 07 Sep 2002 00:00:01 +05:30", 1031337001000ll},
    {"GMT with an offset", u"Sat, 07 Sep 2002 10:00:00 GMT+2", 1031385600000ll},
    {"comment after the zone", u"Sat, 07 Sep 2002 00:00:01 +0000 (UTC)", 1031356801000ll},
    {"fraction of a second", u"Sat, 07 Sep 2002 00:00:01.250 GMT", 1031356801000ll},
    {"blanks around and between", u"  Sat,  07  Sep  2002  00:00:01  GMT \n", 1031356801000ll},
    {"PM", u"Sat, 07 Sep 2002 3:15 PM EST", 1031429700000ll},
    {"12 AM", u"Sat, 07 Sep 2002 12:05 AM GMT", 1031357100000ll},
    {"ordinal day", u"Saturday 7th September 2002 10:00 GMT", 1031392800000ll},
    {"asctime", u"Sun Nov  6 08:49:37 1994", 784111777000ll},
    {"hyphens of RFC 850", u"Sunday, 06-Nov-94 08:49:37 GMT", 784111777000ll},
    {"German month", u"Di, 08 Okt 2019 10:00:00 +0200", std::nullopt},
    {"German month without weekday", u"08 Okt 2019 10:00:00 +0200", 1570521600000ll},
    {"date alone", u"07 Sep 2002", 1031356800000ll},
    {"leap day", u"Thu, 29 Feb 2024 12:00:00 GMT", 1709208000000ll},
    {"leap second", u"Sat, 31 Dec 2016 23:59:60 GMT", 1483228799000ll},
    {"RFC 3339", u"2002-09-07T00:00:01Z", 1031356801000ll},
    {"RFC 3339 with an offset", u"2003-12-13T18:30:02+01:00", 1071336602000ll},
    {"RFC 3339 with a fraction", u"2003-12-13T18:30:02.25Z", 1071340202000ll},
    {"RFC 3339 in lower case", u"2003-12-13t18:30:02z", 1071340202000ll},
    {"a blank for the T", u"2003-12-13 18:30:02", 1071340202000ll},
    {"ISO offset without colon", u"2003-12-13T18:30:02-0500", 1071358202000ll},
    {"ISO offset of hours", u"2003-12-13T18:30:02+02", 1071333002000ll},
    {"ISO without seconds", u"2003-12-13T18:30Z", 1071340200000ll},
    {"ISO date alone", u"2003-12-13", 1071273600000ll},
    {"ISO with a blank before the zone", u"2003-12-13T18:30:02 +00:00", 1071340202000ll},
    {"before 1970", u"1969-07-20T20:17:40Z", -14182940000ll},
    {"far future", u"2999-01-01T00:00:00Z", 32472144000000ll},
    {"empty", u"", std::nullopt},
    {"blanks only", u"   ", std::nullopt},
    {"words", u"yesterday", std::nullopt},
    {"a number", u"1031356801", std::nullopt},
    {"no month", u"Sat, 07 2002 00:00:01 GMT", std::nullopt},
    {"day out of range", u"Sat, 31 Sep 2002 00:00:01 GMT", std::nullopt},
    {"no leap day", u"Thu, 29 Feb 2023 12:00:00 GMT", std::nullopt},
    {"hour out of range", u"Sat, 07 Sep 2002 25:00:01 GMT", std::nullopt},
    {"minute out of range", u"2002-09-07T10:61:00Z", std::nullopt},
    {"month out of range", u"2002-13-07T10:00:00Z", std::nullopt},
    {"unknown zone", u"Sat, 07 Sep 2002 00:00:01 XYZ", std::nullopt},
    {"trailing words", u"Sat, 07 Sep 2002 00:00:01 GMT and more", std::nullopt},
    {"ISO trailing text", u"2002-09-07T00:00:01Zjunk", std::nullopt},
    {"slashes", u"09/07/2002 10:00", std::nullopt},
    {"two months", u"Sep Oct 07 2002", std::nullopt},
    {"non-ASCII", u"Sat, 07 Sép 2002 00:00:01 GMT", std::nullopt},
    {"zone out of range", u"Sat, 07 Sep 2002 00:00:01 +9999", std::nullopt},
};

TEST(FeedDate, ReadsTheFormsFeedsWrite) {
    for (const DateCase& c : DateCases) EXPECT_EQ(ReadFeedDate(c.text), c.expected) << c.why;
}

TEST(FeedDate, RefusesTextsLongerThanAnyDate) {
    std::u16string text = u"Sat, 07 Sep 2002 00:00:01 GMT";
    EXPECT_TRUE(ReadFeedDate(text));
    text += std::u16string(200, u' ') + u"x";
    EXPECT_EQ(ReadFeedDate(text), std::nullopt);
}

TEST(CivilTime, GoesBothWaysAcrossEras) {
    for (const CivilTime& time : {CivilTime{1, 1, 1, 0, 0, 0}, CivilTime{1969, 12, 31, 23, 59, 59},
                                  CivilTime{1970, 1, 1, 0, 0, 0}, CivilTime{2000, 2, 29, 12, 30, 15},
                                  CivilTime{9999, 12, 31, 23, 59, 59}}) {
        const std::optional<int64_t> milliseconds = UtcMilliseconds(time);
        ASSERT_TRUE(milliseconds) << time.year;
        const CivilTime back = CivilTimeOf(*milliseconds);
        EXPECT_EQ(std::tie(back.year, back.month, back.day, back.hour, back.minute, back.second),
                  std::tie(time.year, time.month, time.day, time.hour, time.minute, time.second));
    }
}

}  // namespace
