/*
 * Generates pseudo-random feed descriptions by appending markup fragments until a drawn length is
 * reached. One Writer produces the whole corpus from a single generator, so every draw shifts all
 * later ones: adding, removing or reordering a Pick changes the texts from there on, and figures
 * then no longer compare with earlier runs.
 */
#include "bench/CleanerCorpus.h"

#include <cmath>
#include <random>

namespace {

const char16_t* const Words[] = {
    u"market", u"government", u"report", u"the", u"of", u"and", u"minister", u"said", u"on", u"Tuesday",
    u"\u043d\u043e\u0432\u043e\u0441\u0442\u0438", u"\u0433\u043e\u0440\u043e\u0434", u"\u03b5\u03bb\u03bb\u03ac\u03b4\u03b1",
    u"\u65b0\u805e", u"economy", u"growth", u"2024", u"percent", u"a", u"in", u"weather", u"sport", u"-", u"|"};
// Includes an entity without its semicolon and some escaped twice, so that the cleaner meets
// malformed and nested forms too.
const char16_t* const Entities[] = {u"&amp;", u"&quot;", u"&nbsp;", u"&mdash;", u"&#8220;", u"&#8221;", u"&lt;b&gt;",
                                    u"&rsquo;", u"&#39;", u"&hellip;", u"&ndash", u"&amp;amp;"};

class Writer {
public:
    explicit Writer(unsigned seed) : random_(seed) {}

    std::u16string Description(size_t target) {
        std::u16string text;
        const bool cdata = Pick(4) == 0;
        if (cdata) text += u"<![CDATA[";
        // The target is a minimum: the last fragment is always finished, so a text can run past
        // it, by a whole table for instance.
        while (text.size() < target) {
            switch (Pick(10)) {
            case 0: Link(text); break;
            case 1: Image(text); break;
            case 2: Table(text); break;
            case 3: text += u"<br/>\r\n"; break;
            case 4: text += Entities[Pick(std::size(Entities))]; break;
            // Five of the ten draws land here, so about half the fragments are paragraphs, of 8 to
            // 37 words.
            default: Append(text, {u"<p>", Phrase(8 + Pick(30)), u"</p>\n"}); break;
            }
        }
        if (cdata) text += u"]]> ";
        return text;
    }

private:
    // Gives 0 to n - 1. n must be at least 1, since 0 - 1 wraps to the largest size.
    size_t Pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random_); }
    std::u16string Number() {
        std::u16string n;
        for (int i = 0; i < 6; ++i) n += char16_t(u'0' + Pick(10));
        return n;
    }
    std::u16string Phrase(size_t words) {
        std::u16string phrase;
        for (size_t i = 0; i < words; ++i) {
            // About one gap in twelve is a double space, which gives the cleaner runs to deal
            // with.
            if (i) phrase += Pick(12) ? u" " : u"  ";
            phrase += Words[Pick(std::size(Words))];
        }
        return phrase;
    }
    // Appends in place: GCC 12 warns falsely on chains of operator+ over string literals.
    static void Append(std::u16string& text, std::initializer_list<std::u16string_view> parts) {
        // The views may point at temporary strings, which live until the end of the calling
        // statement; none may be kept.
        for (std::u16string_view part : parts) text += part;
    }
    void Link(std::u16string& text) {
        Append(text, {u"<a href=\"http://news.example.com/story/", Number(), u"?ref=rss\" target=\"_blank\">", Phrase(4),
                      u"</a> "});
    }
    void Image(std::u16string& text) {
        Append(text, {u"<img src=\"http://img.example.com/p/", Number(), u".jpg\" alt=\"", Phrase(3),
                      u"\" width=\"120\"\n height=\"80\" />"});
    }
    void Table(std::u16string& text) {
        text += Pick(3) ? u"<table border=\"0\" cellpadding=\"2\">\n" : u"<table>\n";
        const size_t rows = 1 + Pick(6);
        for (size_t r = 0; r < rows; ++r) Append(text, {u"<tr><td>", Phrase(3), u"</td><td>", Phrase(2), u"</td></tr>\n"});
        text += u"</table>";
    }

    std::mt19937 random_;
};

}  // namespace

std::vector<std::u16string> MakeCleanerCorpus(unsigned seed, size_t count) {
    Writer writer(seed);
    // A generator of its own, so that the lengths do not depend on how many draws the texts take.
    std::mt19937 sizes(seed + 1);
    // Mostly short descriptions, some long: sizes spread evenly on a log scale, 300 B to 40 KB.
    std::uniform_real_distribution<double> exponent(std::log(300.0), std::log(40000.0));
    std::vector<std::u16string> corpus;
    // An even draw between the logarithms puts the middle at the geometric mean: half the targets
    // lie below about 3460, although the range reaches 40000.
    for (size_t i = 0; i < count; ++i) corpus.push_back(writer.Description(static_cast<size_t>(std::exp(exponent(sizes)))));
    return corpus;
}
