#pragma once
#include <string>
#include <string_view>

// The reference resolved against the base URL by the rules of RFC 3986
// (section 5.2, strict: a reference with a scheme keeps its own path), with
// the reference's surrounding white space dropped. A base without a scheme
// resolves nothing: the reference comes back as it is.
std::u16string ResolveUrl(std::u16string_view base, std::u16string_view reference);
