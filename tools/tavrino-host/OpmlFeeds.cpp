#include "tools/tavrino-host/OpmlFeeds.h"
#include "options/FeedUrlCheck.h"
#include "settings/FeedList.h"
#include "text/Utf8Text.h"
#include <string_view>
#include <unordered_set>

namespace {

// Whether XML 1.0 can hold the text: no control characters but tab, line
// feed and carriage return, no lone surrogates, no U+FFFE or U+FFFF.
bool XmlCanHold(std::u16string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') return false;
        if (c == 0xFFFE || c == 0xFFFF) return false;
        if (c >= 0xD800 && c <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) return false;
            // Steps over the low half of a valid pair, which would otherwise be refused as a lone
            // one on the next round.
            ++i;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

// An attribute value: markup characters as references, and white space other
// than the space too, which a parser would otherwise turn into spaces.
void AppendAttribute(std::u16string& out, std::u16string_view text) {
    for (const char16_t c : text) {
        switch (c) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\t': out += u"&#9;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
}

}  // namespace

FeedImport MergeFeedAddresses(const std::vector<std::u16string>& list, const std::vector<std::u16string>& found,
                              size_t maxUnits) {
    FeedImport result;
    result.List = list;
    std::unordered_set<std::u16string_view> present(list.begin(), list.end());
    size_t units = JoinedFeedListLength(list);
    // Added and List own the new addresses; the set looks at Added's, which
    // must not move: room for every address up front.
    result.Added.reserve(found.size());
    for (const std::u16string& given : found) {
        const FeedUrlCheck check = FeedUrlCheck::Of(given);
        if (check.Verdict != FeedUrlVerdict::Accepted ||
            check.Url.find(FeedListSeparator) != std::u16string::npos ||
            check.Url.ends_with(FeedListSeparator.substr(0, FeedListSeparator.size() - 1))) {
            result.Refused.push_back(check.Url.empty() ? given : check.Url);
        } else if (present.contains(check.Url)) {
            result.AlreadyListed.push_back(check.Url);
        } else {
            units += check.Url.size() + FeedListSeparator.size();
            if (units > maxUnits) {
                result.TooLong = true;
                return result;
            }
            result.List.push_back(check.Url);
            result.Added.push_back(check.Url);
            present.insert(result.Added.back());
        }
    }
    return result;
}

std::string WriteOpml(const std::vector<std::u16string>& list, std::vector<std::u16string>& leftOut) {
    std::u16string out = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<opml version=\"2.0\">\n"
                         u"  <head>\n    <title>Tavrino feeds</title>\n  </head>\n  <body>\n";
    for (const std::u16string& address : list) {
        if (!XmlCanHold(address)) {
            leftOut.push_back(address);
            continue;
        }
        out += u"    <outline type=\"rss\" text=\"";
        AppendAttribute(out, address);
        out += u"\" xmlUrl=\"";
        AppendAttribute(out, address);
        out += u"\"/>\n";
    }
    out += u"  </body>\n</opml>\n";
    // Every surrogate is paired here: the conversion is exact.
    return ToUtf8(out);
}
