// The feed decoder's cost per megabyte (MiB of body) for a UTF-8 feed and
// for feeds in legacy code pages (windows-1251 declared, KOI8-R served,
// Shift_JIS declared), against the three-outcome rule in the same run: that
// rule knows only UTF-8, UTF-16 and UTF-7 by name and reads any other declared
// name in the system's code page, with the same platform conversion. Prints
// "name: value unit" lines.
#include "bench/CleanerBenchSupport.h"
#include "platform/CodePageConversion.h"
#include "text/FeedTextDecoder.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t BodyBytes = 4 << 20;
constexpr double MiB = 1 << 20;

// The three-outcome rule: a mark, else the first "encoding=" of a document
// that begins with "<?xml"; UTF-8, UTF-16 (as UTF-8) and UTF-7 by name, any
// other name the system's code page.
std::u16string ThreeOutcomeDecode(const unsigned char* bytes) {
    const char* text = reinterpret_cast<const char*>(bytes);
    if (std::strncmp(text, "\xEF\xBB\xBF", 3) == 0) return ConvertCodePageToUtf16(CP_UTF8, text + 3);
    uint32_t codePage = CP_UTF8;
    if (std::strncmp(text, "<?xml", 5) == 0) {
        if (const char* found = std::strstr(text, "encoding="); found && found[9]) {
            const char* name = found + 10;
            if (const char* close = std::strchr(name, found[9])) {
                const std::string declared(name, close);
                if (lstrcmpiA(declared.c_str(), "UTF-7") == 0) codePage = CP_UTF7;
                else if (lstrcmpiA(declared.c_str(), "UTF-8") != 0 && lstrcmpiA(declared.c_str(), "UTF-16") != 0)
                    codePage = CP_ACP;
            }
        }
    }
    return ConvertCodePageToUtf16(codePage, text);
}

// An RSS document of about BodyBytes in the code page given, its items'
// texts from the sample.
std::string Document(const std::u16string& declaration, const std::u16string& sample, UINT codePage) {
    std::u16string text = declaration + u"<rss version=\"2.0\"><channel><title>t</title>\n";
    for (int i = 0; text.size() < BodyBytes / 2; ++i)
        text += u"<item><link>http://127.0.0.1/" + std::u16string(u"item") + u"</link><description>" + sample + u" " +
                sample + u"</description></item>\n";
    text += u"</channel></rss>";
    const auto* wide = reinterpret_cast<const wchar_t*>(text.c_str());
    const int size = WideCharToMultiByte(codePage, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, wide, -1, bytes.data(), size, nullptr, nullptr);
    bytes.pop_back();  // the terminator: the body's own zero byte follows as the download appends it
    return bytes;
}

// Milliseconds per MiB of body, the best of several runs.
template <typename Decode> double MillisecondsPerMiB(const std::string& body, Decode decode) {
    size_t units = 0;
    const double seconds = BestTime([] {}, [&] { units += decode(body).size(); }, 5, 1.0);
    if (units == 0) std::printf("no text\n");
    return seconds * 1000 / (static_cast<double>(body.size()) / MiB);
}

// The decoder beside the three-outcome rule, and beside the floor: the
// platform's conversion alone, from the code page the decoder chooses.
void Compare(const char* name, const std::string& body, const std::string& contentType, uint32_t codePage) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(body.c_str());
    double ours = 1e300, theirs = 1e300, floor = 1e300;
    // In turns, so that a busy moment of the machine falls on each.
    for (int round = 0; round < 3; ++round) {
        ours = std::min(ours, MillisecondsPerMiB(body, [&](const std::string& b) {
                   return DecodeFeedText(bytes, b.size(), contentType);
               }));
        theirs = std::min(theirs, MillisecondsPerMiB(body, [&](const std::string&) { return ThreeOutcomeDecode(bytes); }));
        floor = std::min(floor, MillisecondsPerMiB(body, [&](const std::string& b) {
                    return ConvertCodePageToUtf16(codePage, b.c_str());
                }));
    }
    const std::string figure = std::string("decode-") + name;
    PrintFigure(figure, ours, "ms/MiB");
    PrintFigure(figure + "-three-outcome-rule", theirs, "ms/MiB");
    PrintFigure(figure + "-vs-three-outcome-rule", ours / theirs, "ratio");
    PrintFigure(figure + "-vs-platform-conversion", ours / floor, "ratio");
}

}  // namespace

int main() {
    const std::u16string russian = u"\u041d\u043e\u0432\u043e\u0441\u0442\u0438 \u0434\u043d\u044f: "
                                   u"\u043e\u0442\u043a\u0440\u044b\u043b\u0441\u044f \u043d\u043e\u0432\u044b\u0439 "
                                   u"\u043c\u043e\u0441\u0442 &amp; a headline in ASCII";
    const std::u16string japanese = u"\u65e5\u672c\u306e\u30cb\u30e5\u30fc\u30b9 &amp; a headline in ASCII";
    Compare("utf8", Document(u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n", russian, CP_UTF8), "text/xml", CP_UTF8);
    // A declaration without an encoding: the whole body is searched for one.
    Compare("utf8-undeclared", Document(u"<?xml version=\"1.0\"?>\n", russian, CP_UTF8), "text/xml", CP_UTF8);
    Compare("windows-1251", Document(u"<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n", russian, 1251),
            "text/xml", 1251);
    Compare("koi8-r-served", Document(u"<?xml version=\"1.0\"?>\n", russian, 20866), "text/xml; charset=koi8-r",
            20866);
    Compare("shift_jis", Document(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n", japanese, 932), "text/xml",
            932);
    return 0;
}
