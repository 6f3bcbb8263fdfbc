#pragma once
#include <string_view>

// What a feed's text turned out to be.
enum class FeedFormat {
    NotAFeed,  // none of the others: plain text, an XML or JSON document of another kind
    Rss,       // items found by name (RSS 0.9x and 2.0)
    Rss1,      // RDF Site Summary: the root is rdf:RDF
    Atom,
    JsonFeed,
    HtmlPage,  // a web page, read only for its feed link
};

// How the format is named in reports: "RSS", "RSS 1.0", "Atom", "JSON Feed", "HTML page", "not a feed".
std::u16string_view FeedFormatName(FeedFormat format);

// The text, after leading white space, begins a JSON object.
bool StartsLikeJson(std::u16string_view text);
// The text begins (after white space, comments and an XML declaration) with
// an HTML document type or an html element, in any case.
bool LooksLikeHtmlPage(std::u16string_view text);
