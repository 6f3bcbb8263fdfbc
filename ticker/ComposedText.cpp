/*
 * Turns one message into the strings that are shown or spoken for it: the line on the strip, the
 * detail lines and the accessible name. ComposedText puts source and age before the headline or
 * text; AgeText supplies the age and hands older dates to DateText. AccessibleName builds on
 * MessageDetails and depends on the order of its lines. The caller passes in the current time and
 * the zone offset, so nothing here reads a clock.
 */
#include "ticker/ComposedText.h"
#include "feeds/store/AddressParts.h"
#include "feeds/store/CivilTime.h"
#include <array>
#include <string>

namespace {

constexpr int64_t Minute = 60000, Hour = 60 * Minute, Day = 24 * Hour;

// Digits come out lowest first, so each goes in at the front. The loop body runs before the test,
// which makes zero read "0". Callers pass values from zero up.
std::u16string Number(int64_t value) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    return digits;
}

bool HoldsThePlace(const FeedMessage& message) {
    return message.Placeholder || message.Text == std::u16string_view(PlaceholderText);
}

std::u16string TwoDigits(int value) { return (value < 10 ? u"0" : u"") + Number(value); }

}  // namespace

std::u16string DateText(int64_t date, int32_t localOffsetMinutes, bool withTime) {
    static constexpr std::array<const char16_t*, 12> Months = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                                               u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
    // The offset is added before the split into day and hour, so the day can change too: 23:30 UTC
    // with an offset of 60 reads 00:30 on the next day.
    const CivilTime local = CivilTimeOf(date + int64_t(localOffsetMinutes) * Minute);
    std::u16string text = Number(local.day) + u" " + Months[static_cast<size_t>(local.month - 1)] + u" " + Number(local.year);
    if (withTime) text += u" " + TwoDigits(local.hour) + u":" + TwoDigits(local.minute);
    return text;
}

std::vector<std::u16string> MessageDetails(const FeedMessage& message, int32_t localOffsetMinutes) {
    std::vector<std::u16string> lines;
    if (HoldsThePlace(message)) return lines;
    lines.emplace_back(message.Headline.Empty() ? message.Text.View() : message.Headline.View());
    if (!message.Source.Empty()) lines.emplace_back(message.Source.View());
    if (message.Date != NoDate) lines.push_back(DateText(message.Date, localOffsetMinutes, true));
    // The link stays the last line, since AccessibleName leaves it out by its position.
    if (!message.Link.Empty()) lines.push_back(ShownAddress(message.Link.View()));
    return lines;
}

std::u16string AccessibleName(const FeedMessage& shown, int32_t localOffsetMinutes) {
    std::u16string name(shown.Text.View());
    const std::vector<std::u16string> details = MessageDetails(shown, localOffsetMinutes);
    for (size_t i = 0; i < details.size(); ++i) {
        // The link is the accessible value; the rest is told once.
        if (!shown.Link.Empty() && i + 1 == details.size()) break;
        // The search covers the details already added as well as the text. Without a headline the
        // first detail is the text itself, found at once and not repeated.
        if (name.find(details[i]) == std::u16string::npos) name += u", " + details[i];
    }
    return name;
}

std::u16string AgeText(int64_t date, int64_t now, int32_t localOffsetMinutes) {
    if (date == NoDate) return {};
    const int64_t age = now - date;
    // A date three minutes ahead gives an age of -180000, passes this test and reads "now" below.
    // An age of exactly seven days already reads as a date.
    if (age < -5 * Minute || age >= 7 * Day) return DateText(date, localOffsetMinutes);
    if (age < Minute) return u"now";
    // Division drops the remainder: 90 minutes fail this test and read "1 h".
    if (age < Hour) return Number(age / Minute) + u" min";
    if (age < Day) return Number(age / Hour) + u" h";
    return Number(age / Day) + u" d";
}

SharedText ComposedText(const FeedMessage& message, const ShowRules& rules, int64_t now, int32_t localOffsetMinutes) {
    if (HoldsThePlace(message)) return message.Text;
    const bool headline = rules.shows != MessageShows::Description && !message.Headline.Empty();
    // The description follows only where it adds something: not when it equals the headline or is
    // the notice for an unreadable feed.
    const bool both = headline && rules.shows == MessageShows::HeadlineAndDescription && !message.TitleOnly &&
                      message.TextIsDescription && message.Text != message.Headline.View() &&
                      message.Text != std::u16string_view(FeedNotReadableText);
    if (!headline && !rules.sourceAndAge) return message.Text;
    std::u16string text;
    if (rules.sourceAndAge) {
        if (!message.Source.Empty()) text.append(message.Source.View()).append(SourceSeparator);
        // A message without a date gives an empty age, and its separator is then left out too.
        if (const std::u16string age = AgeText(message.Date, now, localOffsetMinutes); !age.empty())
            text.append(age).append(SourceSeparator);
    }
    text.append(headline ? message.Headline.View() : message.Text.View());
    if (both) text.append(HeadlineSeparator).append(message.Text.View());
    return SharedText(text);
}
