#include "feeds/formats/FeedFormat.h"

namespace {

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f'; }

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != prefix[i]) return false;
    return true;
}

std::u16string_view SkipSpace(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() && (IsSpace(text[at]) || text[at] == u'\uFEFF')) ++at;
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
        if (close == std::u16string_view::npos) return false;
        text.remove_prefix(close + end.size());
    }
    if (StartsWithNoCase(text, u"<!doctype")) {
        text = SkipSpace(text.substr(9));
        return StartsWithNoCase(text, u"html") && (text.size() == 4 || IsSpace(text[4]) || text[4] == u'>');
    }
    return StartsWithNoCase(text, u"<html") && (text.size() == 5 || IsSpace(text[5]) || text[5] == u'>');
}
