#include "feeds/store/AddressParts.h"

namespace {

bool IsAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool IsSchemeUnit(char16_t c) {
    return IsAlpha(c) || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

std::u16string LowerCase(std::u16string_view text) {
    std::u16string lower(text);
    for (char16_t& c : lower) c = Lower(c);
    return lower;
}

// The length of "scheme:" at the start of the text, 0 when it has none.
size_t SchemeLength(std::u16string_view text) {
    if (text.empty() || !IsAlpha(text[0])) return 0;
    size_t colon = 1;
    while (colon < text.size() && IsSchemeUnit(text[colon])) ++colon;
    return colon < text.size() && text[colon] == u':' ? colon + 1 : 0;
}

bool IsWebScheme(std::u16string_view schemeWithColon) {
    const std::u16string lower = LowerCase(schemeWithColon);
    return lower == u"http:" || lower == u"https:";
}

}  // namespace

AddressParts SplitAddress(std::u16string_view url) {
    AddressParts parts;
    size_t start = SchemeLength(url);
    if (start != 0) {
        size_t slashes = start;
        while (slashes < url.size() && (url[slashes] == u'/' || url[slashes] == u'\\')) ++slashes;
        if (slashes == start && !IsWebScheme(url.substr(0, start))) start = 0;
        else start = slashes;
    }
    parts.lead = url.substr(0, start);
    const std::u16string_view afterLead = url.substr(start);
    const std::u16string_view authority = afterLead.substr(0, afterLead.find(u'/'));
    const size_t at = authority.rfind(u'@');
    if (at == std::u16string_view::npos) {
        parts.rest = afterLead;
    } else {
        parts.userInfo = afterLead.substr(0, at);
        parts.rest = afterLead.substr(at + 1);
    }
    return parts;
}

std::u16string AddressParts::Scheme() const {
    const size_t length = SchemeLength(lead);
    return length == 0 ? std::u16string() : LowerCase(lead.substr(0, length - 1));
}

std::u16string_view AddressParts::UserName() const {
    return userInfo ? userInfo->substr(0, userInfo->find(u':')) : std::u16string_view();
}

std::u16string_view AddressParts::Password() const {
    if (!userInfo) return {};
    const size_t colon = userInfo->find(u':');
    return colon == std::u16string_view::npos ? std::u16string_view() : userInfo->substr(colon + 1);
}

std::u16string_view AddressParts::HostAndPort() const { return rest.substr(0, rest.find(u'/')); }

std::u16string ShownAddress(std::u16string_view url) {
    const AddressParts parts = SplitAddress(url);
    if (!parts.userInfo) return std::u16string(url);
    std::u16string stripped(parts.lead);
    stripped += parts.rest;
    return stripped;
}

std::u16string WithCredentialsOf(std::u16string_view page, std::u16string_view link) {
    const AddressParts from = SplitAddress(page), to = SplitAddress(link);
    if (!from.userInfo || to.userInfo || from.Scheme().empty() || from.Scheme() != to.Scheme() ||
        LowerCase(from.HostAndPort()) != LowerCase(to.HostAndPort()))
        return std::u16string(link);
    std::u16string joined(to.lead);
    joined.append(*from.userInfo).append(u"@").append(to.rest);
    return joined;
}

bool MayFollow(std::u16string_view from, std::u16string_view to) {
    const std::u16string target = SplitAddress(to).Scheme();
    if (target == u"https") return true;
    return target == u"http" && SplitAddress(from).Scheme() != u"https";
}
