#include "text/ContentTypeCharset.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsCharset(std::string_view name) {
    constexpr std::string_view Charset = "charset";
    if (name.size() != Charset.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if ((name[i] | 0x20) != Charset[i]) return false;
    return true;
}

}  // namespace

std::string ContentTypeCharset(std::string_view contentType) {
    // The media type itself holds no ';'; each parameter follows one.
    size_t at = contentType.find(';');
    while (at != std::string_view::npos) {
        ++at;
        const size_t equals = contentType.find_first_of("=;", at);
        if (equals == std::string_view::npos) return {};
        if (contentType[equals] == ';') {
            at = equals;
            continue;
        }
        const bool wanted = IsCharset(Trimmed(contentType.substr(at, equals - at)));
        size_t i = equals + 1;
        while (i < contentType.size() && IsBlank(contentType[i])) ++i;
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
            value = Trimmed(contentType.substr(i, at == std::string_view::npos ? std::string_view::npos : at - i));
        }
        if (wanted) return value;
    }
    return {};
}
