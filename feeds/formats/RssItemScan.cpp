#include "feeds/formats/RssItemScan.h"
#include "feeds/formats/ElementCeiling.h"
#include <array>

namespace {

// The children of an item the reading takes, in its order.
enum Field : size_t { Description, Title, Link, PubDate, DcDate, Guid, Fields };
constexpr std::array<std::u16string_view, Fields> FieldNames = {u"description", u"title", u"link",
                                                                u"pubDate",     u"dc:date", u"guid"};

constexpr size_t None = std::u16string_view::npos;
constexpr size_t MostDeclaredPrefixes = 64;

// The namespace of the parser's typed values, and the older name it still
// takes for it.
constexpr std::u16string_view DataTypes = u"urn:schemas-microsoft-com:datatypes";
constexpr std::u16string_view OlderDataTypes = u"uuid:c2f41010-65b3-11d1-a29f-00aa00c14882";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Whether the text holds the ASCII lower-case word in any case.
bool HoldsInAnyCase(std::u16string_view text, std::u16string_view word) {
    for (size_t at = 0; at + word.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < word.size() && (text[at + i] | 0x20) == word[i]) ++i;
        if (i == word.size()) return true;
    }
    return false;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// A code point XML allows in a document.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A value the parser's typed value gives exactly as written: valid
// characters, no carriage return (line-end normalisation would decide), no
// white space at an end (the parser's text trims it) and, where the value
// is an address or an identity, none at all.
bool PlainValue(std::u16string_view value, bool noSpace) {
    if (!value.empty() && (IsSpace(value.front()) || IsSpace(value.back()))) return false;
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        if (c == u'\r' || (noSpace && IsSpace(c))) return false;
        if (IsHighSurrogate(c)) {
            if (i + 1 == value.size() || !IsLowSurrogate(value[i + 1])) return false;
            ++i;
        } else if (IsLowSurrogate(c) || !IsXmlChar(c)) {
            return false;
        }
    }
    return true;
}

void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
        return;
    }
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// The code point of a character reference's body ("#65", "#x41"); zero when
// it is none, or not a character XML allows.
char32_t CharacterReference(std::u16string_view body) {
    if (body.size() < 2 || body[0] != u'#') return 0;
    const bool hex = body[1] == u'x';
    const std::u16string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    char32_t value = 0;
    for (const char16_t c : digits) {
        unsigned digit;
        if (c >= u'0' && c <= u'9') digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
        else return 0;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF) return 0;
    }
    return IsXmlChar(value) ? value : 0;
}

// Character data with its references decoded; false at a reference the
// parser would not read as one character without a document type.
bool Decode(std::u16string_view run, std::u16string& out) {
    out.clear();
    out.reserve(run.size());
    for (size_t at = 0;;) {
        const size_t amp = run.find(u'&', at);
        out.append(run.substr(at, amp == None ? None : amp - at));
        if (amp == None) return true;
        constexpr size_t longest = 10;  // "#x10FFFF" and the named ones, with room
        const size_t semicolon = run.substr(amp + 1, longest).find(u';');
        if (semicolon == None) return false;
        const std::u16string_view body = run.substr(amp + 1, semicolon);
        if (body == u"amp") out += u'&';
        else if (body == u"lt") out += u'<';
        else if (body == u"gt") out += u'>';
        else if (body == u"quot") out += u'"';
        else if (body == u"apos") out += u'\'';
        else if (const char32_t c = CharacterReference(body)) AppendCodePoint(out, c);
        else return false;
        at = amp + 1 + semicolon + 1;
    }
}

// One pass over the text as the parser tokenizes it; every step moves on, so
// that it ends on any input.
class Scan {
public:
    explicit Scan(std::u16string_view text) : text_(text) {}

    std::optional<ScannedRss> Run() {
        // The parser reads a text only up to a null character: what follows
        // one is no part of its document.
        if (text_.find(u"xml:space") != None || text_.find(DataTypes) != None || text_.find(u'\0') != None)
            return std::nullopt;
        while ((at_ = text_.find(u'<', at_)) != None)
            if (!Markup()) return std::nullopt;
        if (!open_.empty()) return std::nullopt;
        return std::move(found_);
    }

private:
    bool StartsWith(std::u16string_view prefix) const { return text_.substr(at_, prefix.size()) == prefix; }

    // Past the end of what begins here up to the closing marker.
    bool SkipPast(size_t from, std::u16string_view closing) {
        const size_t end = text_.find(closing, from);
        if (end == None) return false;
        at_ = end + closing.size();
        return true;
    }

    void SkipSpace() {
        while (at_ < text_.size() && IsSpace(text_[at_])) ++at_;
    }

    // A name up to white space or the end of a tag; empty when none is there.
    std::u16string_view Name() {
        const size_t start = at_;
        while (at_ < text_.size()) {
            const char16_t c = text_[at_];
            if (IsSpace(c) || c == u'>' || c == u'/' || c == u'=' || c == u'<') break;
            ++at_;
        }
        return text_.substr(start, at_ - start);
    }

    bool Markup() {
        if (StartsWith(u"<?")) return SkipPast(at_ + 2, u"?>");
        if (StartsWith(u"<!--")) return SkipPast(at_ + 4, u"-->");
        if (StartsWith(u"<![CDATA[")) return SkipPast(at_ + 9, u"]]>");
        if (StartsWith(u"<!")) return false;  // a document type: its entities and defaults decide
        if (StartsWith(u"</")) return EndTag();
        return StartTag();
    }

    bool EndTag() {
        at_ += 2;
        const std::u16string_view name = Name();
        SkipSpace();
        if (open_.empty() || name != open_.back() || at_ == text_.size() || text_[at_] != u'>') return false;
        ++at_;
        open_.pop_back();
        EndDeclarations();
        if (open_.size() == itemDepth_) EndItem();
        return true;
    }

    // The prefixes declared on the element that ends, out of scope.
    void EndDeclarations() {
        while (!declared_.empty() && declared_.back().depth >= open_.size()) declared_.pop_back();
    }

    // Whether an element's name is one the parser keeps as written: no
    // prefix, or one prefix that a declaration in scope binds (the parser
    // may drop one that none binds, and read a name of more colons its own way).
    bool NameAsWritten(std::u16string_view name) const {
        const size_t colon = name.find(u':');
        if (colon == None) return true;
        const std::u16string_view prefix = name.substr(0, colon), local = name.substr(colon + 1);
        if (prefix.empty() || local.empty() || local.find(u':') != None) return false;
        if (prefix == u"xml") return true;
        for (const Declared& d : declared_)
            if (d.prefix == prefix) return true;
        return false;
    }

    // Past the attributes to the end of the tag; whether it is an empty element.
    bool Attributes(bool& empty) {
        for (;;) {
            SkipSpace();
            if (at_ == text_.size()) return false;
            if (text_[at_] == u'>') {
                ++at_;
                empty = false;
                return true;
            }
            if (StartsWith(u"/>")) {
                at_ += 2;
                empty = true;
                return true;
            }
            const std::u16string_view name = Name();
            SkipSpace();
            if (name.empty() || at_ == text_.size() || text_[at_] != u'=') return false;
            ++at_;
            SkipSpace();
            if (at_ == text_.size() || (text_[at_] != u'"' && text_[at_] != u'\'')) return false;
            const size_t end = text_.find(text_[at_], at_ + 1);
            if (end == None) return false;
            // The typed values' namespace, also written with references or
            // in capitals (which a parser might take for it).
            const std::u16string_view value = text_.substr(at_ + 1, end - at_ - 1);
            if ((name == u"xmlns" || name.starts_with(u"xmlns:")) &&
                (value.find(u'&') != None || HoldsInAnyCase(value, DataTypes) || HoldsInAnyCase(value, OlderDataTypes)))
                return false;
            if (name.starts_with(u"xmlns:") && !value.empty()) {
                // Every prefixed name is looked up among these: a text that
                // declares more than feeds do is left to the parser.
                if (declared_.size() == MostDeclaredPrefixes) return false;
                declared_.push_back({name.substr(6), open_.size()});
            }
            at_ = end + 1;
        }
    }

    bool StartTag() {
        ++at_;
        const std::u16string_view name = Name();
        bool empty = false;
        if (name.empty() || !Attributes(empty) || !NameAsWritten(name)) return false;
        std::u16string* value = nullptr;
        bool noSpace = false;
        if (name == u"item") {
            if (itemDepth_ != None) return false;  // the walk and the query would differ
            ++found_.count;
            itemDepth_ = open_.size();
            seen_ = {};
            for (std::u16string& v : values_) v.clear();
        } else if (itemDepth_ != None && open_.size() == itemDepth_ + 1) {
            for (size_t f = 0; f < Fields; ++f)
                if (!seen_[f] && name == FieldNames[f]) {
                    seen_[f] = true;
                    value = &values_[f];
                    noSpace = f == Link || f == Guid;
                }
        }
        if (!titleFound_ && name == u"title" && !open_.empty() && open_.back() == u"channel") {
            titleFound_ = true;
            value = &found_.feedTitle;
        }
        if (empty) {
            EndDeclarations();
            if (value) value->clear();
            if (name == u"item") EndItem();
            return true;
        }
        // Nesting the parser refuses ends the scan too, before it holds a name per tag.
        if (open_.size() == static_cast<size_t>(MaxFeedElementDepth)) return false;
        open_.push_back(name);
        return !value || Value(*value, noSpace);
    }

    // The content of an element whose value is taken, up to its end tag:
    // nothing, one run of character data, or one CDATA section.
    bool Value(std::u16string& value, bool noSpace) {
        value.clear();
        if (StartsWith(u"</")) return true;
        if (StartsWith(u"<![CDATA[")) {
            const size_t start = at_ + 9;
            if (!SkipPast(start, u"]]>") || !StartsWith(u"</")) return false;
            const std::u16string_view content = text_.substr(start, at_ - 3 - start);
            if (!PlainValue(content, noSpace)) return false;
            value.assign(content);
            return true;
        }
        const size_t end = text_.find(u'<', at_);
        if (end == None) return false;
        const std::u16string_view run = text_.substr(at_, end - at_);
        at_ = end;
        return StartsWith(u"</") && Decode(run, value) && PlainValue(value, noSpace);
    }

    void EndItem() {
        itemDepth_ = None;
        ItemFields item;
        item.description = std::move(values_[Description]);
        item.title = std::move(values_[Title]);
        if (item.description.empty() && item.title.empty()) return;
        item.link = std::move(values_[Link]);
        item.date = std::move(values_[values_[PubDate].empty() ? DcDate : PubDate]);
        item.identity = std::move(values_[Guid]);
        found_.items.push_back(std::move(item));
    }

    std::u16string_view text_;
    size_t at_ = 0;
    std::vector<std::u16string_view> open_;  // the names of the open elements
    // The prefixes declared, each with the place in open_ of the element declaring it.
    struct Declared {
        std::u16string_view prefix;
        size_t depth;
    };
    std::vector<Declared> declared_;
    size_t itemDepth_ = None;                // the place of the open item in open_
    std::array<bool, Fields> seen_{};
    std::array<std::u16string, Fields> values_;
    bool titleFound_ = false;
    ScannedRss found_;
};

}  // namespace

std::optional<ScannedRss> ScanRssItems(std::u16string_view text) { return Scan(text).Run(); }
