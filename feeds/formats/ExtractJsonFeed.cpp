#include "feeds/formats/ExtractJsonFeed.h"
#include "feeds/formats/ItemMessage.h"
#include "feeds/formats/ResolveUrl.h"
#include "text/Utf8Text.h"
#include <nlohmann/json.hpp>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using Json = nlohmann::json;

// The members of an item that are read, in the order of preference.
enum Field { Summary, ContentText, ContentHtml, Title, Url, ExternalUrl, Id, DatePublished, DateModified, FieldCount };
constexpr std::array<std::string_view, FieldCount> FieldNames{
    "summary", "content_text", "content_html", "title", "url", "external_url", "id", "date_published", "date_modified"};

using Item = std::array<std::optional<std::string>, FieldCount>;

// Takes from the event stream only what becomes a message: the version and,
// for each object of the top-level items array, its string members. Depth
// 1 is inside the top-level object, 2 inside the items array, 3 inside one
// item.
class FeedEvents {
public:
    std::optional<std::string> version;
    std::optional<std::string> title;
    std::vector<Item> items;
    size_t errorPosition = 0;
    bool tooDeep = false;

    bool null() { return Scalar(); }
    bool boolean(bool) { return Scalar(); }
    bool number_integer(Json::number_integer_t) { return Scalar(); }
    bool number_unsigned(Json::number_unsigned_t) { return Scalar(); }
    bool number_float(Json::number_float_t, const std::string&) { return Scalar(); }
    bool binary(Json::binary_t&) { return Scalar(); }
    bool string(std::string& value) {
        if (depth_ == 1 && topKey_ == "version") {
            version = std::move(value);
        } else if (depth_ == 1 && topKey_ == "title") {
            title = std::move(value);
        } else if (depth_ == 3 && inItem_ && itemField_ < FieldCount) {
            items.back()[itemField_] = std::move(value);
        }
        return Scalar();
    }
    bool key(std::string& name) {
        if (depth_ == 1) topKey_ = std::move(name);
        if (depth_ == 3 && inItem_) {
            itemField_ = FieldCount;
            for (size_t i = 0; i < FieldCount; ++i)
                if (FieldNames[i] == name) itemField_ = static_cast<Field>(i);
        }
        return true;
    }
    bool start_object(size_t) {
        if (depth_ == 2 && inItems_) {
            items.emplace_back();
            inItem_ = true;
        }
        return Enter();
    }
    bool end_object() {
        --depth_;
        if (depth_ == 2) inItem_ = false;
        return true;
    }
    bool start_array(size_t) {
        if (depth_ == 1 && topKey_ == "items") {
            items.clear();  // of two "items" members, the last one counts, as for every other member
            inItems_ = true;
        }
        return Enter();
    }
    bool end_array() {
        --depth_;
        if (depth_ == 1) inItems_ = false;
        return true;
    }
    bool parse_error(size_t position, const std::string&, const nlohmann::detail::exception&) {
        errorPosition = position;
        return false;
    }

private:
    bool Enter() {
        if (++depth_ <= MaxJsonFeedDepth) return true;
        tooDeep = true;
        return false;
    }
    bool Scalar() {
        // A member of the item that is not a string does not count.
        if (depth_ == 3) itemField_ = FieldCount;
        return true;
    }

    size_t depth_ = 0;
    std::string topKey_;
    bool inItems_ = false;
    bool inItem_ = false;
    Field itemField_ = FieldCount;
};

const std::string* FirstNonEmpty(const Item& item, std::initializer_list<Field> fields) {
    for (Field field : fields)
        if (item[field] && !item[field]->empty()) return &*item[field];
    return nullptr;
}

// Lines and columns (in characters) up to the parser's byte position.
ParsePosition PositionAt(std::string_view text, size_t position) {
    ParsePosition at{1, 1};
    const size_t end = position == 0 ? 0 : std::min(position - 1, text.size());
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++at.column;
        }
    }
    return at;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the four hex digits at the position; -1 when they are not that.
int HexUnit(std::string_view text, size_t at) {
    if (at + 4 > text.size()) return -1;
    int unit = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int digit = HexDigit(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool InNumber(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'; }

// What is valid JSON but more than the parser holds, made into what this
// reader reads the same, in place and at the same length (so that a parse
// error keeps its place): a number past the range of a double becomes 0 (a
// number is skipped like any member that is not a string), and an escaped
// surrogate that is not half of a pair becomes U+FFFD.
void MakeHoldable(std::string& text) {
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        if (text[i] == '"') {
            for (++i; i < n && text[i] != '"';) {
                if (text[i] != '\\') {
                    ++i;
                } else if (i + 1 < n && text[i + 1] == 'u' && HexUnit(text, i + 2) >= 0) {
                    const int unit = HexUnit(text, i + 2);
                    if (unit >= 0xD800 && unit <= 0xDBFF && i + 7 < n && text[i + 6] == '\\' && text[i + 7] == 'u' &&
                        HexUnit(text, i + 8) >= 0xDC00 && HexUnit(text, i + 8) <= 0xDFFF) {
                        i += 12;  // a whole pair
                        continue;
                    }
                    if (unit >= 0xD800 && unit <= 0xDFFF) text.replace(i + 2, 4, "fffd");
                    i += 6;
                } else {
                    i += 2;
                }
            }
            ++i;
        } else if (text[i] == '-' || (text[i] >= '0' && text[i] <= '9')) {
            size_t end = i + 1;
            while (end < n && InNumber(text[end])) ++end;
            if (!std::isfinite(std::strtod(text.substr(i, end - i).c_str(), nullptr))) {
                text[i] = '0';
                std::fill(text.begin() + static_cast<std::ptrdiff_t>(i) + 1, text.begin() + static_cast<std::ptrdiff_t>(end), ' ');
            }
            i = end;
        } else {
            ++i;
        }
    }
}

}  // namespace

FeedReading ExtractJsonFeed(std::u16string_view text, std::u16string_view feedUrl, std::vector<FeedMessage>& passList) {
    FeedReading reading;
    std::string source = ToUtf8(text);
    MakeHoldable(source);
    FeedEvents events;
    bool parsed = false;
    try {
        parsed = Json::sax_parse(source, &events);
    } catch (const Json::exception&) {
        parsed = false;
    }
    if (!parsed) {
        if (!events.tooDeep) {
            reading.malformed = true;
            reading.errorAt = PositionAt(source, events.errorPosition);
        }
        return reading;
    }
    if (!events.version || !events.version->starts_with("https://jsonfeed.org/version/")) return reading;
    reading.format = FeedFormat::JsonFeed;
    const size_t before = passList.size();
    const SharedText feedName = FeedSource(events.title ? ToUtf16(*events.title) : std::u16string(), feedUrl);
    const auto member = [](const Item& item, std::initializer_list<Field> fields) {
        const std::string* value = FirstNonEmpty(item, fields);
        return value ? ToUtf16(*value) : std::u16string();
    };
    PatternMatchers matchers;
    for (const Item& item : events.items) {
        ItemFields fields;
        if (const std::string* body = FirstNonEmpty(item, {Summary, ContentText, ContentHtml})) {
            fields.description = ToUtf16(*body);
            fields.htmlDescription = item[ContentHtml] && body == &*item[ContentHtml];
        }
        fields.title = member(item, {Title});
        if (fields.description.empty() && fields.title.empty()) continue;
        if (const std::string* url = FirstNonEmpty(item, {Url, ExternalUrl}))
            fields.link = ResolveUrl(feedUrl, ToUtf16(*url));
        fields.date = member(item, {DatePublished, DateModified});
        fields.identity = member(item, {Id});
        if (std::optional<FeedMessage> message = ItemMessage(std::move(fields), true, feedName, matchers))
            passList.push_back(std::move(*message));
    }
    reading.messages = passList.size() - before;
    return reading;
}
