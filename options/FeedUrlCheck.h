#pragma once
#include <string>
#include <string_view>

// What the options page makes of the text typed into its URL box before it
// adds it to the feed list: the text trimmed of white space, and whether it
// may go in. Pure, so the rules run natively too.
enum class FeedUrlVerdict {
    Empty,     // nothing but white space
    Invalid,   // shorter than 3 code units, no "." anywhere, or longer than a request can be
    Accepted,  // added as it stands, with no further check of its form
};

// The longest address the platform can request (WinINet's
// INTERNET_MAX_URL_LENGTH): a longer one could never be read.
inline constexpr size_t MaxFeedUrlUnits = 2048 + 32 + 3;

struct FeedUrlCheck {
    FeedUrlVerdict Verdict;
    std::u16string Url;

    static FeedUrlCheck Of(std::u16string_view typed);
    // The address with "https://" in front when it names no scheme of its own
    // ("www.example.com/rss", "localhost:8080/rss", "//example.com/rss"), as it stands otherwise.
    static std::u16string WithScheme(std::u16string_view url);
};
