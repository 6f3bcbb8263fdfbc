#include "tools/tavrino-host/OpmlFeeds.h"
#include "options/FeedUrlCheck.h"
#include "settings/FeedList.h"
#include <algorithm>

namespace {

bool Contains(const std::vector<std::u16string>& list, const std::u16string& address) {
    return std::find(list.begin(), list.end(), address) != list.end();
}

// Whether XML 1.0 can hold the text: no control characters but tab, line
// feed and carriage return, no lone surrogates, no U+FFFE or U+FFFF.
bool XmlCanHold(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// An attribute value: markup characters as references, and white space other
// than the space too, which a parser would otherwise turn into spaces.
void AppendAttribute(std::string& out, std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\t': out += "&#9;"; break;
        case u'\n': out += "&#10;"; break;
        case u'\r': out += "&#13;"; break;
        default:
            if (c >= 0xD800 && c <= 0xDBFF) {
                AppendUtf8(out, 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
                ++i;
            } else {
                AppendUtf8(out, c);
            }
        }
    }
}

}  // namespace

FeedImport MergeFeedAddresses(const std::vector<std::u16string>& list, const std::vector<std::u16string>& found) {
    FeedImport result;
    result.List = list;
    for (const std::u16string& given : found) {
        const FeedUrlCheck check = FeedUrlCheck::Of(given);
        if (check.Verdict != FeedUrlVerdict::Accepted ||
            check.Url.find(FeedListSeparator) != std::u16string::npos ||
            check.Url.ends_with(FeedListSeparator.substr(0, FeedListSeparator.size() - 1))) {
            result.Refused.push_back(check.Url.empty() ? given : check.Url);
        } else if (Contains(result.List, check.Url)) {
            result.AlreadyListed.push_back(check.Url);
        } else {
            result.List.push_back(check.Url);
            result.Added.push_back(check.Url);
        }
    }
    return result;
}

std::string WriteOpml(const std::vector<std::u16string>& list, std::vector<std::u16string>& leftOut) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n"
                      "  <head>\n    <title>Tavrino feeds</title>\n  </head>\n  <body>\n";
    for (const std::u16string& address : list) {
        if (!XmlCanHold(address)) {
            leftOut.push_back(address);
            continue;
        }
        out += "    <outline type=\"rss\" text=\"";
        AppendAttribute(out, address);
        out += "\" xmlUrl=\"";
        AppendAttribute(out, address);
        out += "\"/>\n";
    }
    out += "  </body>\n</opml>\n";
    return out;
}
