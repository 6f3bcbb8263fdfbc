/*
 * Finds the first feed link of an HTML page in one pass from left to right, without building a
 * tree. The main loop stops at each '<', steps over comments, declarations and end tags itself,
 * and hands a start tag to ReadTag, which gives back its name, its decoded attributes and the
 * position where the scan goes on. Apart from that position, only the base address carries over
 * from one tag to the next. A base element therefore counts only for links that come after it.
 */
#include "feeds/formats/DiscoverFeedLink.h"
#include "feeds/formats/ResolveUrl.h"
#include "text/AsciiText.h"
#include "text/Utf8Text.h"
#include <optional>
#include <utility>
#include <vector>

namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// An attribute value with its character references replaced: the numeric
// ones and the few named ones that URLs and types use.
std::u16string DecodeReferences(std::u16string_view value) {
    // The names carry their semicolon, so "&amp" without one stays as written. What is put out is
    // not read again: "&amp;lt;" becomes "&lt;", not '<'.
    static const std::pair<std::u16string_view, char16_t> named[] = {
        {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};
    std::u16string out;
    for (size_t at = 0; at < value.size();) {
        if (value[at] != u'&') {
            out += value[at++];
            continue;
        }
        const std::u16string_view rest = value.substr(at + 1);
        bool replaced = false;
        for (const auto& [name, character] : named)
            if (rest.starts_with(name)) {
                out += character;
                at += 1 + name.size();
                replaced = true;
                break;
            }
        if (!replaced && rest.starts_with(u"#")) {
            const bool hex = rest.size() > 1 && (rest[1] == u'x' || rest[1] == u'X');
            size_t i = hex ? 2 : 1, digits = 0;
            unsigned long code = 0;
            // Eight digits at most keep the code within 32 bits, even at FFFFFFFF; further digits
            // stay in the value as plain text.
            for (; i < rest.size() && digits < 8; ++i, ++digits) {
                const char16_t c = AsciiLower(rest[i]);
                const int digit = c >= u'0' && c <= u'9' ? c - u'0' : hex && c >= u'a' && c <= u'f' ? c - u'a' + 10 : -1;
                if (digit < 0) break;
                code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
            }
            if (digits > 0) {
                // The semicolon may be missing. i counts from the '#', so the '&' adds one: for
                // "&#x2F;" i ends at 5 and the scan moves on by 6.
                if (i < rest.size() && rest[i] == u';') ++i;
                AppendCodePoint(out, static_cast<char32_t>(code));
                at += 1 + i;
                replaced = true;
            }
        }
        // An '&' that begins no reference known here stands for itself, as in "?a=1&b=2".
        if (!replaced) out += value[at++];
    }
    return out;
}

struct Tag {
    std::u16string name;  // lower case
    std::vector<std::pair<std::u16string, std::u16string>> attributes;  // names lower case, first of each name
    // Stays npos when the page ends inside the tag, which tells the caller to stop.
    size_t end = std::u16string_view::npos;  // just past the '>'

    // The pointer leads into this tag's own list, so it holds only while the tag lives and its
    // list does not grow.
    const std::u16string* Attribute(std::u16string_view wanted) const {
        for (const auto& [attribute, value] : attributes)
            if (attribute == wanted) return &value;
        return nullptr;
    }
};

// The start tag whose name begins at 'at' (just past the '<').
Tag ReadTag(std::u16string_view page, size_t at) {
    Tag tag;
    while (at < page.size() && !IsAsciiSpace(page[at]) && page[at] != u'/' && page[at] != u'>') tag.name += AsciiLower(page[at++]);
    for (;;) {
        while (at < page.size() && (IsAsciiSpace(page[at]) || page[at] == u'/')) ++at;
        if (at >= page.size()) return tag;
        if (page[at] == u'>') break;
        std::u16string name;
        while (at < page.size() && !IsAsciiSpace(page[at]) && page[at] != u'/' && page[at] != u'>' && page[at] != u'=')
            name += AsciiLower(page[at++]);
        while (at < page.size() && IsAsciiSpace(page[at])) ++at;
        std::u16string_view value;
        if (at < page.size() && page[at] == u'=') {
            ++at;
            while (at < page.size() && IsAsciiSpace(page[at])) ++at;
            if (at < page.size() && (page[at] == u'"' || page[at] == u'\'')) {
                const size_t close = page.find(page[at], at + 1);
                if (close == std::u16string_view::npos) return tag;
                value = page.substr(at + 1, close - at - 1);
                at = close + 1;
            } else {
                // A '/' does not end an unquoted value, so href=/feed/ is kept whole.
                const size_t start = at;
                while (at < page.size() && !IsAsciiSpace(page[at]) && page[at] != u'>') ++at;
                value = page.substr(start, at - start);
            }
        }
        if (name.empty()) {
            ++at;  // a stray '=' or quote
        } else if (!tag.Attribute(name)) {
            // References are decoded only after the value has been cut out, so a "&quot;" or
            // "&gt;" within it cannot end the value or the tag.
            tag.attributes.emplace_back(std::move(name), DecodeReferences(value));
        }
    }
    tag.end = at + 1;
    return tag;
}

// Compares whole words of a list parted by spaces: "Alternate home" matches, "alternates" does
// not.
bool HasAlternate(std::u16string_view rel) {
    const std::u16string lowered = AsciiLowered(rel);
    std::u16string_view rest = lowered;
    while (!rest.empty()) {
        while (!rest.empty() && IsAsciiSpace(rest.front())) rest.remove_prefix(1);
        size_t length = 0;
        while (length < rest.size() && !IsAsciiSpace(rest[length])) ++length;
        if (rest.substr(0, length) == u"alternate") return true;
        rest.remove_prefix(length);
    }
    return false;
}

bool IsFeedType(std::u16string_view type) {
    // Parameters are cut off first, so "application/rss+xml; charset=utf-8" counts. Without a
    // semicolon, find gives npos and substr takes the whole type.
    const std::u16string lowered = AsciiLowered(TrimAsciiSpace(type.substr(0, type.find(u';'))));
    return lowered == u"application/rss+xml" || lowered == u"application/atom+xml" ||
           lowered == u"application/feed+json";
}

}  // namespace

std::u16string DiscoverFeedLink(std::u16string_view page, std::u16string_view pageUrl) {
    std::optional<std::u16string> base;
    // The next search begins at the position itself, not one past it, so each branch that goes on
    // must first move beyond the present '<', or the loop would never end.
    for (size_t at = page.find(u'<'); at != std::u16string_view::npos; at = page.find(u'<', at)) {
        const std::u16string_view rest = page.substr(at);
        // Tested before the plain "<!" below, because a comment may hold a '>' that does not end
        // it.
        if (rest.starts_with(u"<!--")) {
            const size_t close = page.find(u"-->", at + 4);
            if (close == std::u16string_view::npos) break;
            at = close + 3;
            continue;
        }
        if (rest.starts_with(u"<!") || rest.starts_with(u"<?")) {
            at = page.find(u'>', at);
            if (at == std::u16string_view::npos) break;
            continue;
        }
        if (rest.starts_with(u"</")) {
            if (FindNoCase(std::u16string_view(page), u"</head", at) == at) break;
            at += 2;
            continue;
        }
        // A '<' with no letter after it is text, as in "a < b".
        if (rest.size() < 2 || !IsAlpha(rest[1])) {
            ++at;
            continue;
        }
        const Tag tag = ReadTag(page, at + 1);
        if (tag.end == std::u16string_view::npos || tag.name == u"body") break;
        at = tag.end;
        if (tag.name == u"script" || tag.name == u"style" || tag.name == u"title" || tag.name == u"textarea") {
            // Raw text: nothing in it is a tag.
            at = FindNoCase(std::u16string_view(page), u"</" + tag.name, at);
            // The position now rests on the '<' of the closing tag, which the next round passes
            // over as an end tag.
            if (at == std::u16string_view::npos) break;
        } else if (tag.name == u"base") {
            const std::u16string* href = tag.Attribute(u"href");
            // The first base with an href holds, and later ones are ignored.
            if (href && !base) base = ResolveUrl(pageUrl, *href);
        } else if (tag.name == u"link") {
            const std::u16string* rel = tag.Attribute(u"rel");
            const std::u16string* type = tag.Attribute(u"type");
            const std::u16string* href = tag.Attribute(u"href");
            // A link that lacks one of the three attributes, or whose href is blank, is passed
            // over and the scan goes on.
            if (rel && type && href && !TrimAsciiSpace(std::u16string_view(*href)).empty() && HasAlternate(*rel) && IsFeedType(*type))
                return ResolveUrl(base ? std::u16string_view(*base) : pageUrl, *href);
        }
    }
    return {};
}
