#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

// The ASCII rules that markup, URLs, media types and charset labels share:
// white space is tab, line feed, form feed, carriage return and space, and
// letters compare without case in ASCII only (no locale, no other script).
// For 8-bit and UTF-16 text alike.

template <typename Char>
constexpr bool IsAsciiSpace(Char c) {
    return c == Char(' ') || c == Char('\t') || c == Char('\n') || c == Char('\r') || c == Char('\f');
}

// An HTTP header's optional white space: space and tab only.
template <typename Char>
constexpr bool IsHttpSpace(Char c) {
    return c == Char(' ') || c == Char('\t');
}

template <typename Char>
constexpr Char AsciiLower(Char c) {
    return c >= Char('A') && c <= Char('Z') ? static_cast<Char>(c - Char('A') + Char('a')) : c;
}

// `text` less the characters `isSpace` takes at either end.
template <typename Char, typename Space>
constexpr std::basic_string_view<Char> TrimSpace(std::basic_string_view<Char> text, Space isSpace) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

template <typename Char>
constexpr std::basic_string_view<Char> TrimAsciiSpace(std::basic_string_view<Char> text) {
    return TrimSpace(text, IsAsciiSpace<Char>);
}

template <typename Char>
constexpr std::basic_string_view<Char> TrimHttpSpace(std::basic_string_view<Char> text) {
    return TrimSpace(text, IsHttpSpace<Char>);
}

template <typename Char>
std::basic_string<Char> AsciiLowered(std::basic_string_view<Char> text) {
    std::basic_string<Char> out(text);
    for (Char& c : out) c = AsciiLower(c);
    return out;
}

// Whether `text` begins with `lowered`, which is written in lower case.
template <typename Char>
constexpr bool StartsWithNoCase(std::basic_string_view<Char> text, std::type_identity_t<std::basic_string_view<Char>> lowered) {
    if (text.size() < lowered.size()) return false;
    for (size_t i = 0; i < lowered.size(); ++i)
        if (AsciiLower(text[i]) != lowered[i]) return false;
    return true;
}

template <typename Char>
constexpr bool EqualsNoCase(std::basic_string_view<Char> text, std::type_identity_t<std::basic_string_view<Char>> lowered) {
    return text.size() == lowered.size() && StartsWithNoCase(text, lowered);
}

// The first place at or after `from` where `lowered` stands in `text`, or npos.
template <typename Char>
constexpr size_t FindNoCase(std::basic_string_view<Char> text, std::type_identity_t<std::basic_string_view<Char>> lowered, size_t from) {
    for (size_t at = from; at + lowered.size() <= text.size(); ++at)
        if (StartsWithNoCase(text.substr(at), lowered)) return at;
    return std::basic_string_view<Char>::npos;
}
