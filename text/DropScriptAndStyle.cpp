#include "text/DropScriptAndStyle.h"
#include <string_view>

namespace {

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EndsName(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'/' || c == u'>';
}

// Whether the text at the position is the name, in any case, ended as a tag's name ends (or by the text).
bool NameAt(std::u16string_view text, size_t at, std::u16string_view name) {
    if (at + name.size() > text.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (Lower(text[at + i]) != name[i]) return false;
    return at + name.size() == text.size() || EndsName(text[at + name.size()]);
}

}  // namespace

void DropScriptAndStyle(std::u16string& html) {
    const std::u16string_view text(html);
    std::u16string kept;
    size_t copied = 0, at = 0;
    bool dropped = false;
    while ((at = text.find(u'<', at)) != std::u16string_view::npos) {
        std::u16string_view name;
        if (NameAt(text, at + 1, u"script")) name = u"script";
        else if (NameAt(text, at + 1, u"style")) name = u"style";
        if (name.empty()) {
            ++at;
            continue;
        }
        // The element's end: after the '>' of the next end tag of its name, or the text's end.
        size_t end = text.size();
        for (size_t close = text.find(u"</", at + 1 + name.size()); close != std::u16string_view::npos;
             close = text.find(u"</", close + 2)) {
            if (!NameAt(text, close + 2, name)) continue;
            const size_t bracket = text.find(u'>', close + 2 + name.size());
            end = bracket == std::u16string_view::npos ? text.size() : bracket + 1;
            break;
        }
        kept.append(text.substr(copied, at - copied));
        copied = at = end;
        dropped = true;
    }
    if (!dropped) return;
    kept.append(text.substr(copied));
    html = std::move(kept);
}
