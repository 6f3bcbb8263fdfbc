#include "text/DropScriptAndStyle.h"
#include "text/AsciiText.h"
#include <string_view>

namespace {

bool EndsName(char16_t c) { return IsAsciiSpace(c) || c == u'/' || c == u'>'; }

// Whether the text at the position is the name, in any case, ended as a tag's name ends (or by the text).
bool NameAt(std::u16string_view text, size_t at, std::u16string_view name) {
    if (!StartsWithNoCase(text.substr(at), name)) return false;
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
