/*
 * Turns the raw fields of one item into a FeedMessage, the same way for each format, and works out
 * a feed's display name. Both public forms of ItemMessage lead to MessageOf and differ only in
 * whether the caller's pattern matchers are passed on to the cleaning.
 */
#include "feeds/formats/ItemMessage.h"
#include "feeds/formats/FeedDate.h"
#include "feeds/store/MessageText.h"
#include "text/CleanFeedText.h"
#include "text/DropScriptAndStyle.h"

namespace {

std::u16string Cleaned(std::u16string text, PatternMatchers* matchers) {
    if (matchers) CleanFeedText(text, *matchers);
    else CleanFeedText(text);
    return text;
}

// The host of an absolute address: after the scheme's "//", before the
// path, without the user part and the port.
std::u16string HostOf(std::u16string_view url) {
    const size_t slashes = url.find(u"://");
    if (slashes == std::u16string_view::npos) return {};
    const size_t start = slashes + 3;
    const size_t end = url.find_first_of(u"/?#\\", start);
    std::u16string_view authority = url.substr(start, end == std::u16string_view::npos ? url.npos : end - start);
    // The last '@' counts, so a user part that itself contains one goes completely.
    if (const size_t at = authority.rfind(u'@'); at != std::u16string_view::npos) authority.remove_prefix(at + 1);
    // A bracketed IPv6 host has colons of its own, so it ends at the bracket and not at the first
    // colon.
    if (authority.starts_with(u'[')) {
        const size_t close = authority.find(u']');
        return std::u16string(authority.substr(0, close == std::u16string_view::npos ? authority.size() : close + 1));
    }
    return std::u16string(authority.substr(0, authority.find(u':')));
}

std::optional<FeedMessage> MessageOf(ItemFields item, bool titleStandsForText, const SharedText& source,
                                     PatternMatchers* matchers) {
    // Decided on the raw description, before script removal and cleaning; one that they empty
    // still counts as a description, and the title doesn't take its place.
    const bool described = !item.description.empty();
    if (!described && item.title.empty()) return std::nullopt;
    FeedMessage message;
    // Cleans a copy of the title, because the original may be needed again below as the text.
    std::u16string headline = item.title.empty() ? std::u16string() : HeadlineText(Cleaned(item.title, matchers));
    if (described && item.htmlDescription) DropScriptAndStyle(item.description);
    message.Text = SharedText(MessageText(Cleaned(described ? std::move(item.description) : item.title, matchers)));
    message.TextIsDescription = described;
    message.TitleOnly = !described && !titleStandsForText;
    message.Headline = SharedText(headline);
    message.Source = source;
    message.Date = ReadFeedDate(item.date).value_or(NoDate);
    message.Identity = SharedText(item.identity.empty() ? item.link : item.identity);
    message.Link = SharedText(item.link);
    return message;
}

}  // namespace

std::optional<FeedMessage> ItemMessage(ItemFields item, bool titleStandsForText, const SharedText& source) {
    return MessageOf(std::move(item), titleStandsForText, source, nullptr);
}

std::optional<FeedMessage> ItemMessage(ItemFields item, bool titleStandsForText, const SharedText& source,
                                       PatternMatchers& matchers) {
    return MessageOf(std::move(item), titleStandsForText, source, &matchers);
}

SharedText FeedSource(std::u16string title, std::u16string_view feedUrl) {
    std::u16string name = title.empty() ? std::u16string() : HeadlineText(Cleaned(std::move(title), nullptr));
    // Reached also by a title of which cleaning leaves nothing.
    if (name.empty()) name = HostOf(feedUrl);
    return SharedText(name);
}
