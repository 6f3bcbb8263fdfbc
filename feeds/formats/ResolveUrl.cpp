/*
 * Resolves a link against a base address by the steps of RFC 3986. Split cuts both into views of
 * their parts, ResolveUrl chooses which parts come from the reference and which from the base, and
 * Merge and RemoveDotSegments build the path before all is joined again. The views point into the
 * caller's text, so only the path and the result are strings of their own.
 */
#include "feeds/formats/ResolveUrl.h"
#include "text/AsciiText.h"
#include <optional>

namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The five parts of RFC 3986's appendix B; a part that is absent is not the
// same as one that is empty ("http://a/?" has an empty query).
struct Parts {
    std::optional<std::u16string_view> scheme, authority, query, fragment;
    std::u16string_view path;
};

Parts Split(std::u16string_view text) {
    Parts parts;
    size_t colon = 0;
    if (!text.empty() && IsAlpha(text[0])) {
        colon = 1;
        // The scan stops at the first character a scheme can't hold, so in "a/b:c" the slash ends
        // it and the colon stays part of the path.
        while (colon < text.size() &&
               (IsAlpha(text[colon]) || IsDigit(text[colon]) || text[colon] == u'+' || text[colon] == u'-' ||
                text[colon] == u'.'))
            ++colon;
        if (colon < text.size() && text[colon] == u':') {
            parts.scheme = text.substr(0, colon);
            text.remove_prefix(colon + 1);
        }
    }
    // The fragment must go before the query is sought, because a '?' after the '#' belongs to the
    // fragment.
    if (const size_t hash = text.find(u'#'); hash != std::u16string_view::npos) {
        parts.fragment = text.substr(hash + 1);
        text = text.substr(0, hash);
    }
    if (const size_t question = text.find(u'?'); question != std::u16string_view::npos) {
        parts.query = text.substr(question + 1);
        text = text.substr(0, question);
    }
    if (text.starts_with(u"//")) {
        const size_t slash = text.find(u'/', 2);
        parts.authority = text.substr(2, slash == std::u16string_view::npos ? std::u16string_view::npos : slash - 2);
        text = slash == std::u16string_view::npos ? std::u16string_view() : text.substr(slash);
    }
    parts.path = text;
    return parts;
}

// Section 5.2.4.
std::u16string RemoveDotSegments(std::u16string_view input) {
    std::u16string output;
    // Each round shortens the input or turns it into "/". For "/a/b/../c" the output grows to
    // "/a/b", the "/.." takes "/b" off again, and "/c" makes it "/a/c".
    while (!input.empty()) {
        if (input.starts_with(u"../")) {
            input.remove_prefix(3);
        } else if (input.starts_with(u"./")) {
            input.remove_prefix(2);
        } else if (input.starts_with(u"/./")) {
            input.remove_prefix(2);
        } else if (input == u"/.") {
            input = u"/";
        } else if (input.starts_with(u"/../") || input == u"/..") {
            // The slash after the dots stays in the input to begin the next segment. With no
            // segment left to drop, the output just stays empty, so extra ".." can't climb above
            // the root.
            input = input.size() == 3 ? std::u16string_view(u"/") : input.substr(3);
            const size_t last = output.rfind(u'/');
            output.erase(last == std::u16string::npos ? 0 : last);
        } else if (input == u"." || input == u"..") {
            input = {};
        } else {
            // The search starts at 1 so that a leading slash stays with its segment.
            const size_t next = input.find(u'/', 1);
            const std::u16string_view segment = input.substr(0, next);
            output += segment;
            input.remove_prefix(segment.size());
        }
    }
    return output;
}

// Section 5.2.3.
std::u16string Merge(const Parts& base, std::u16string_view path) {
    // A base with a host but no path needs the slash added, or the host and the path would run
    // together. Otherwise the reference replaces what follows the base's last slash: "/a/b" and
    // "c" give "/a/c".
    if (base.authority && base.path.empty()) return u"/" + std::u16string(path);
    const size_t slash = base.path.rfind(u'/');
    if (slash == std::u16string_view::npos) return std::u16string(path);
    return std::u16string(base.path.substr(0, slash + 1)) + std::u16string(path);
}

}  // namespace

std::u16string ResolveUrl(std::u16string_view baseText, std::u16string_view referenceText) {
    referenceText = TrimAsciiSpace(referenceText);
    baseText = TrimAsciiSpace(baseText);
    const Parts base = Split(baseText);
    // Without an absolute base there is nothing to resolve against; the reference comes back
    // trimmed but otherwise as written.
    if (!base.scheme) return std::u16string(referenceText);
    const Parts reference = Split(referenceText);

    // Section 5.2.2.
    std::u16string path;
    std::optional<std::u16string_view> scheme, authority, query;
    if (reference.scheme) {
        scheme = reference.scheme;
        authority = reference.authority;
        path = RemoveDotSegments(reference.path);
        query = reference.query;
    } else {
        scheme = base.scheme;
        if (reference.authority) {
            authority = reference.authority;
            path = RemoveDotSegments(reference.path);
            query = reference.query;
        } else {
            authority = base.authority;
            // An empty path means the base document itself: its path stays as it is, and its query
            // too unless the reference brings one, even an empty one.
            if (reference.path.empty()) {
                path = std::u16string(base.path);
                query = reference.query ? reference.query : base.query;
            } else {
                path = RemoveDotSegments(reference.path.front() == u'/' ? std::u16string(reference.path)
                                                                        : Merge(base, reference.path));
                query = reference.query;
            }
        }
    }

    // Section 5.3.
    std::u16string result(*scheme);
    result += u':';
    if (authority) result.append(u"//").append(*authority);
    result += path;
    if (query) result.append(u"?").append(*query);
    // The base's own fragment is dropped in every case.
    if (reference.fragment) result.append(u"#").append(*reference.fragment);
    return result;
}
