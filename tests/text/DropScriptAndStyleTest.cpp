// Script and style elements go with their content, in any case and however
// they end; nothing else of the text changes.
#include "text/DropScriptAndStyle.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// A tag's name must match whole, so a scripts tag stays, and so does a bracket with a blank after
// it. A style end tag does not close a script, and a script whose end tag is missing or incomplete
// takes the rest of the text with it.
TEST(DropScriptAndStyle, ElementsGoWithTheirContent) {
    struct Case {
        const char16_t *html, *kept;
    };
    for (const Case c : {
             Case{u"a<script>alert(1)</script>b", u"ab"},
             Case{u"<SCRIPT type=\"text/javascript\">x()</ScRiPt >b", u"b"},
             Case{u"<style>p { color: red }</style>text", u"text"},
             Case{u"<p>one</p><style\nmedia=x>a{}</STYLE><p>two</p>", u"<p>one</p><p>two</p>"},
             Case{u"a<script>x</style>y</script>b", u"ab"},
             Case{u"a<script>if (a</b) {}</script>b", u"ab"},
             Case{u"<script/>x</script>y", u"y"},
             Case{u"<script>never ends", u""},
             Case{u"before<script>a</script", u"before"},
             Case{u"<script>1</script><script>2</script>3<style>4</style>5", u"35"},
             Case{u"<scripts>kept</scripts><styles/>", u"<scripts>kept</scripts><styles/>"},
             Case{u"a < script > b", u"a < script > b"},
             Case{u"no markup", u"no markup"},
             Case{u"", u""},
         }) {
        std::u16string html = c.html;
        DropScriptAndStyle(html);
        EXPECT_EQ(html, c.kept) << std::string(html.begin(), html.end());
    }
}

// The pieces never form a complete end tag, so the first script takes all 1,600,000 characters.
// Looking for the end afresh from each open tag would cost time with the square of their number.
TEST(DropScriptAndStyle, ManyOpenTagsTakeOnePass) {
    std::u16string html;
    for (int i = 0; i < 100000; ++i) html += u"<script>x</scrip";
    DropScriptAndStyle(html);
    EXPECT_EQ(html, u"");
}

}  // namespace
