// The entity-expansion guard, under AddressSanitizer: no crash and no hang on arbitrary text, and
// on generated documents (entity declarations whose values mix literal text with references spelled
// plainly, as character references, or escaped twice; a misleading document type declaration in a
// comment or instruction first; declarations brought in by a parameter entity) exactly the answer of
// a reference that expands the generated structure itself, without reading any text.
#include "feeds/formats/EntityExpansionLimit.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

std::u16string Units(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// Arbitrary text: the guard's answer does not shrink as the limit grows, and
// what stands before the document in comments and instructions changes nothing.
void CheckText(const std::u16string& text, size_t limit) {
    const bool within = EntityExpansionWithinLimit(text, limit);
    if (within) Check(EntityExpansionWithinLimit(text, 2 * limit + 1));
    for (const char* prefix : {"<!-- <!DOCTYPE x [<!ENTITY a 'b'>]> -->", "<?note <!DOCTYPE x [ ?>"})
        Check(EntityExpansionWithinLimit(Units(prefix) + text, limit) == within);
}

constexpr size_t Unbounded = SIZE_MAX;

struct Part {
    size_t literal = 0;  // that many characters of text, or
    int entity = -1;     // a reference to this entity
    int spelling = 0;    // &e1; , &#38;e1; , &#x26;e1; , or &#38;#38;e1; (text once declared)
};

struct Document {
    std::vector<std::vector<Part>> entities;  // entity i is named e<i>
    std::vector<int> content;                 // references in the document's content
    bool misleadingPrologue = false;
    bool fromParameterEntity = false;

    std::string Name(int entity) const { return "e" + std::to_string(entity); }

    std::string Text() const {
        std::string subset;
        for (size_t i = 0; i < entities.size(); ++i) {
            subset += "<!ENTITY " + Name(static_cast<int>(i)) + " \"";
            for (const Part& part : entities[i]) {
                if (part.entity < 0) {
                    subset += std::string(part.literal, 'x');
                    continue;
                }
                static const char* const spellings[] = {"&", "&#38;", "&#x26;", "&#38;#38;"};
                subset += spellings[part.spelling] + Name(part.entity) + ";";
            }
            subset += "\">";
        }
        if (fromParameterEntity) {
            for (char& c : subset)
                if (c == '"') c = '\'';
            subset = "<!ENTITY % d \"" + subset + "\"> %d;";
        }
        std::string text = misleadingPrologue ? "<!-- <!DOCTYPE x> --><?note <!DOCTYPE y>?>" : "";
        text += "<!DOCTYPE r [" + subset + "]><r>";
        for (int entity : content) text += "&" + Name(entity) + ";";
        return text + "</r>";
    }

    // The size the guard promises to bound, worked out from the structure: an
    // entity counts its replacement text (character references replaced) and
    // what the references in it expand to; Unbounded for a cycle.
    size_t Size(int entity, std::vector<int>& state, std::vector<size_t>& sizes) const {
        if (state[entity] == 2) return sizes[entity];
        if (state[entity] == 1) return Unbounded;
        state[entity] = 1;
        size_t size = 0;
        for (const Part& part : entities[entity]) {
            if (part.entity < 0) {
                size += part.literal;
                continue;
            }
            const size_t reference = Name(part.entity).size() + 2;
            if (part.spelling == 3) {
                size += reference + 4;  // "&#38;e1;" stays text: no expansion
                continue;
            }
            const size_t inner = Size(part.entity, state, sizes);
            if (inner == Unbounded) return Unbounded;
            size += reference + inner;
        }
        state[entity] = 2;
        return sizes[entity] = size;
    }

    size_t ContentSize() const {
        std::vector<int> state(entities.size(), 0);
        std::vector<size_t> sizes(entities.size(), 0);
        size_t total = 0;
        for (int entity : content) {
            const size_t size = Size(entity, state, sizes);
            if (size == Unbounded) return Unbounded;
            total += size;
        }
        return total;
    }
};

Document Generate(FuzzedDataProvider& data) {
    Document document;
    const int count = data.ConsumeIntegralInRange<int>(1, 8);
    document.entities.resize(static_cast<size_t>(count));
    for (auto& parts : document.entities) {
        const int length = data.ConsumeIntegralInRange<int>(0, 6);
        for (int i = 0; i < length; ++i) {
            Part part;
            if (data.ConsumeBool()) {
                part.literal = data.ConsumeIntegralInRange<size_t>(0, 300);
            } else {
                part.entity = data.ConsumeIntegralInRange<int>(0, count - 1);
                part.spelling = data.ConsumeIntegralInRange<int>(0, 3);
            }
            parts.push_back(part);
        }
    }
    const int references = data.ConsumeIntegralInRange<int>(0, 5);
    for (int i = 0; i < references; ++i) document.content.push_back(data.ConsumeIntegralInRange<int>(0, count - 1));
    document.misleadingPrologue = data.ConsumeBool();
    document.fromParameterEntity = data.ConsumeIntegralInRange<int>(0, 7) == 0;
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    FuzzedDataProvider data(bytes, size);
    const size_t limit = data.ConsumeIntegralInRange<size_t>(0, 20000);
    if (data.ConsumeBool()) {
        const std::vector<uint8_t> rest = data.ConsumeRemainingBytes<uint8_t>();
        std::u16string text;
        for (size_t i = 0; i + 1 < rest.size(); i += 2) text += static_cast<char16_t>(rest[i] | rest[i + 1] << 8);
        CheckText(text, limit);
        CheckText(std::u16string(rest.begin(), rest.end()), limit);  // the same bytes as Latin-1 reach the markup
        return 0;
    }
    const Document document = Generate(data);
    const std::u16string text = Units(document.Text());
    const bool within = EntityExpansionWithinLimit(text, limit);
    if (document.fromParameterEntity) {
        Check(!within);
    } else {
        const size_t expected = document.ContentSize();
        Check(within == (expected != Unbounded && expected <= limit));
    }
    CheckText(text, limit);
    return 0;
}
