#pragma once
#include <string>
#include <string_view>
#include <vector>

// An OPML file of feed subscriptions, read with the platform's XML parser
// behind the same guard as a feed: decoded as a feed is, refused when its
// entities would expand too far, and never allowed to make the parser fetch
// anything it names. Needs COM on the calling thread.
struct OpmlRead {
    bool Ok = false;
    // Why the file does not read, for a message that begins with its name.
    std::wstring Error;
    // The xmlUrl of every outline, nested ones too, in the file's order.
    std::vector<std::u16string> Addresses;
};

OpmlRead ReadOpmlFile(const std::wstring& path);
OpmlRead ReadOpmlBytes(const unsigned char* bytes, size_t length);
