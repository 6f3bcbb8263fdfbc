#pragma once
#include <string>
#include <string_view>

// A feed's address as it may be shown or copied: without the credentials an
// address can carry ("https://user:secret@host/" becomes "https://host/").
// The whole user part goes, not only the password: a user name is often a
// token. An '@' in the path, query or fragment is kept.
std::u16string ShownAddress(std::u16string_view url);
