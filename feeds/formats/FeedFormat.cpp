/*
 * Names the formats for reports and guesses from the first characters of a text whether it is JSON
 * or a web page. Neither guess parses the document, so a match says only how the text begins.
 */
#include "feeds/formats/FeedFormat.h"
#include "text/AsciiText.h"

namespace {


// Also drops a byte order mark, which would otherwise hide the first real character.
std::u16string_view SkipSpace(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() && (IsAsciiSpace(text[at]) || text[at] == u'\uFEFF')) ++at;
    return text.substr(at);
}

}  // namespace

std::u16string_view FeedFormatName(FeedFormat format) {
    switch (format) {
    case FeedFormat::Rss: return u"RSS";
    case FeedFormat::Rss1: return u"RSS 1.0";
    case FeedFormat::Atom: return u"Atom";
    case FeedFormat::JsonFeed: return u"JSON Feed";
    case FeedFormat::HtmlPage: return u"HTML page";
    case FeedFormat::NotAFeed: break;
    }
    return u"not a feed";
}

bool StartsLikeJson(std::u16string_view text) {
    text = SkipSpace(text);
    return !text.empty() && text.front() == u'{';
}

bool LooksLikeHtmlPage(std::u16string_view text) {
    for (;;) {
        text = SkipSpace(text);
        std::u16string_view end;
        if (text.starts_with(u"<!--")) {
            end = u"-->";
        } else if (text.starts_with(u"<?")) {
            end = u"?>";
        } else {
            break;
        }
        const size_t close = text.find(end);
        // A comment or declaration that doesn't close leaves nothing to judge by.
        if (close == std::u16string_view::npos) return false;
        text.remove_prefix(close + end.size());
    }
    if (StartsWithNoCase(text, u"<!doctype")) {
        text = SkipSpace(text.substr(9));
        // The name must end here, so "htmlx" doesn't pass for "html".
        return StartsWithNoCase(text, u"html") && (text.size() == 4 || IsAsciiSpace(text[4]) || text[4] == u'>');
    }
    return StartsWithNoCase(text, u"<html") && (text.size() == 5 || IsAsciiSpace(text[5]) || text[5] == u'>');
}
