#pragma once
#include <string>
#include <string_view>

// The value of the charset parameter of a Content-Type header ("text/xml; charset=koi8-r"), unquoted;
// empty when it has none. The first charset parameter counts.
std::string ContentTypeCharset(std::string_view contentType);
