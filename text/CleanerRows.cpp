/*
 * The ordered table of rules that turns feed markup into one line of text. CleanFeedText takes the
 * rows from the front and runs them in sequence on the same text, so a row sees what the earlier
 * rows left. CDATA marks and tags go first, then entities and control characters are decoded, and
 * last come the rows that collapse repeats and trim the ends.
 */
#include "text/CleanerRows.h"

namespace {

using Kind = CleanerRow::Kind;

// Order carries meaning. Table and link rows precede the any-tag row, which would otherwise strip
// their tags and leave the inner text. "&rdquo;" precedes "&rdquo", or a stray ";" would remain.
// "&amp;lt;" becomes "&lt;" and then "<", because the ampersand row comes first.
constexpr CleanerRow Rows[] = {
    {Kind::Plain, u"<![CDATA[", u" "},
    {Kind::Plain, u"]]> ", u" "},
    {Kind::Pattern, u"<table[^>]([^ >]+)[^>]*>(.*?)</table>", u" "},
    {Kind::Pattern, u"<a[^>]+href=([^ >]+)[^>]*>(.*?)</a>", u" "},
    // Any tag, line breaks inside it included; the line feed stands in the pattern as itself.
    {Kind::Pattern, u"<([^>]|\n)*>", u" "},
    {Kind::Plain, u"&amp;quot;", u"\""},
    {Kind::Plain, u"&amp;apos;", u"'"},
    {Kind::Plain, u"&rdquo;", u"\""},
    {Kind::Plain, u"&ldquo;", u"\""},
    {Kind::Plain, u"&bdquo;", u"\""},
    {Kind::Plain, u"&ndash;", u"-"},
    {Kind::Plain, u"&mdash;", u"-"},
    {Kind::Plain, u"&tilde;", u"~"},
    {Kind::Plain, u"&rdquo", u"\""},
    {Kind::Plain, u"&ldquo", u"\""},
    {Kind::Plain, u"&bdquo", u"\""},
    {Kind::Plain, u"&ndash", u"-"},
    {Kind::Plain, u"&mdash", u"-"},
    {Kind::Plain, u"&tilde", u"~"},
    {Kind::Plain, u"&nbsp;", u" "},
    {Kind::Plain, u"&#160;", u" "},
    {Kind::Plain, u"&#xA0;", u" "},
    {Kind::Plain, u"&quot;", u"\""},
    {Kind::Plain, u"&#34;", u"\""},
    {Kind::Plain, u"&#x22;", u"\""},
    {Kind::Plain, u"&amp;", u"&"},
    {Kind::Plain, u"&#38;", u"&"},
    {Kind::Plain, u"&#x26;", u"&"},
    {Kind::Plain, u"&apos;", u"'"},
    {Kind::Plain, u"&#39;", u"'"},
    {Kind::Plain, u"&#x27;", u"'"},
    {Kind::Plain, u"&lt;", u"<"},
    {Kind::Plain, u"&#60;", u"<"},
    {Kind::Plain, u"&#x3c;", u"<"},
    {Kind::Plain, u"&gt;", u">"},
    {Kind::Plain, u"&#62;", u">"},
    {Kind::Plain, u"&#x3e;", u">"},
    {Kind::Plain, u"|", u","},
    {Kind::Plain, u"&#8220;", u"\""},
    {Kind::Plain, u"&#8221;", u"\""},
    {Kind::Plain, u"&#8249;", u"<"},
    {Kind::Plain, u"&#8250;", u">"},
    {Kind::Plain, u"&#732;", u"~"},
    {Kind::Plain, u"\r", u" "},
    {Kind::Plain, u"&#13;", u" "},
    {Kind::Plain, u"&#x0D;", u" "},
    {Kind::Plain, u"\n", u" "},
    {Kind::Plain, u"\b", u" "},
    {Kind::Plain, u"\t", u" "},
    {Kind::Plain, u"&#09;", u" "},
    {Kind::Plain, u"&#x09;", u" "},
    {Kind::Pattern, u" +", u" "},
    {Kind::Pattern, u"-+", u"-"},
    {Kind::Pattern, u"( -)+", u" -"},
    {Kind::Pattern, u",+", u","},
    {Kind::Trim, u" -", u""},
};

// Adding or removing a row stops the build until this count is changed too.
static_assert(std::size(Rows) == 56);

}  // namespace

// The span views a constant static array, so it stays valid for the whole run.
std::span<const CleanerRow> CleanerRows() { return Rows; }
