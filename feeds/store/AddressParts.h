#pragma once
#include <optional>
#include <string>
#include <string_view>

// An address as its request reads it, and as it may be shown: the lead (the
// scheme, its colon and the slashes after it), the user part (credentials)
// and the rest (host, port, path, query, fragment). One reading serves the
// request and every place that shows or hands on an address, so that what
// is stripped is exactly what would be sent.
//
// The authority runs from the lead to the first '/'; the user part runs to
// the last '@' in it. A '?', '#' or '\' does not end it, so a password that
// holds one is still read as a password, never shown as a host. A text
// without a scheme followed by slashes (nor an http or https scheme) has no
// lead: its authority starts at its first character.
struct AddressParts {
    std::u16string_view lead;
    // Without the '@' that ends it; absent when the address has none.
    std::optional<std::u16string_view> userInfo;
    std::u16string_view rest;

    // The scheme in lower case ("http"); empty when the lead has none.
    std::u16string Scheme() const;
    // The user part up to its first ':', and what follows that ':'.
    std::u16string_view UserName() const;
    std::u16string_view Password() const;
    // The rest up to its first '/': the host and port the request goes to.
    std::u16string_view HostAndPort() const;
};

AddressParts SplitAddress(std::u16string_view url);

// A feed's address or a link as it may be shown, copied or opened: without
// its user part ("https://user:secret@host/" becomes "https://host/"). The
// whole user part goes, not only the password: a user name is often a token.
std::u16string ShownAddress(std::u16string_view url);

// The link with the page's credentials, when the page has some and the link
// has none and goes to the same scheme, host and port: the page's own
// server asks for them again. Otherwise the link as it is.
std::u16string WithCredentialsOf(std::u16string_view page, std::u16string_view link);

// Whether a request may go on from one address to another (a redirect, or
// a page's feed link): only to http or https, and never from https down to
// http, where anyone on the path could answer in the server's name.
bool MayFollow(std::u16string_view from, std::u16string_view to);
