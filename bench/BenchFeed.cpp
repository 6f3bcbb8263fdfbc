/*
 * Builds a whole RSS document in one string: the feed's builder wraps each description from the
 * other function in an item with a title and link. Only the numbers passed in vary the text, so
 * equal arguments give equal bytes.
 */
#include "bench/BenchFeed.h"

std::string BenchDescription(int feed, int item) {
    std::string text = "&lt;p&gt;&lt;b&gt;Feed ";
    text.append(std::to_string(feed)).append("&lt;/b&gt; item ").append(std::to_string(item));
    text.append(": a headline with &amp;quot;quotes&amp;quot; &amp;mdash; and a "
                "&lt;a href=\"http://127.0.0.1/x\"&gt;link&lt;/a&gt; | Новости дня, ");
    return text.append(120, 'x').append("&lt;br/&gt;\n&lt;img src=\"http://127.0.0.1/i.png\"/&gt;&lt;/p&gt;");
}

std::string BenchFeed(int feed, int items) {
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><rss version=\"2.0\"><channel><title>Bench</title>";
    // A count of zero or less leaves a well-formed channel holding just its title.
    for (int item = 0; item < items; ++item) {
        text.append("<item><title>t</title><link>http://127.0.0.1/").append(std::to_string(feed)).append("/");
        text.append(std::to_string(item)).append("</link><description>").append(BenchDescription(feed, item));
        text.append("</description></item>");
    }
    return text.append("</channel></rss>");
}
