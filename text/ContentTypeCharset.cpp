/*
 * Walks the header's parameters from one ';' to the next and returns the value of the first one
 * named charset, reading each earlier value to its end so that a ';' inside quotes starts no
 * parameter.
 */
#include "text/ContentTypeCharset.h"
#include "text/AsciiText.h"

std::string ContentTypeCharset(std::string_view contentType) {
    // The media type itself holds no ';'; each parameter follows one.
    size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        ++at;
        const size_t equals = contentType.find_first_of("=;", at);
        if (equals == std::string_view::npos) return {};
        // A parameter without '=' is passed over: in "a/b; x; charset=y" the search stops at the
        // ';' after x, and the next turn starts from there.
        if (contentType[equals] == ';') {
            at = equals;
            continue;
        }
        const bool wanted = EqualsNoCase(TrimHttpSpace(contentType.substr(at, equals - at)), "charset");
        size_t i = equals + 1;
        while (i < contentType.size() && IsHttpSpace(contentType[i])) ++i;
        std::string value;
        if (i < contentType.size() && contentType[i] == '"') {
            // A quoted string: a backslash takes the next character as it is.
            for (++i; i < contentType.size() && contentType[i] != '"'; ++i) {
                if (contentType[i] == '\\' && i + 1 < contentType.size()) ++i;
                value += contentType[i];
            }
            at = contentType.find(';', i);
        } else {
            at = contentType.find(';', i);
            value = TrimHttpSpace(contentType.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
        }
        if (wanted) return value;
    }
    return {};
}
