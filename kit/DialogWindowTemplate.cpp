/*
 * Reads a dialog template's header from bytes and writes one back as an extended template without
 * controls. Read takes the fields in stream order through one WordReader, whose failure flag stays
 * set once the bytes run out, so a single test at the end covers every field. Write keeps that
 * order but knows the extended form alone, so a plain template comes out extended.
 */
#include "kit/DialogWindowTemplate.h"

namespace {

constexpr uint16_t ExtendedSignature = 0xFFFF;

// Reads little-endian words from the template, remembering whether it ran out.
class WordReader {
public:
    explicit WordReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    uint16_t Word() {
        // A single leftover byte counts as running out too; moving to the end makes every later
        // read fail as well.
        if (offset_ + 2 > bytes_.size()) {
            failed_ = true;
            offset_ = bytes_.size();
            return 0;
        }
        const uint16_t value = uint16_t(bytes_[offset_] | (bytes_[offset_ + 1] << 8));
        offset_ += 2;
        return value;
    }
    uint32_t DoubleWord() {
        // The low word gets its own statement because C++ does not fix which operand of | is
        // evaluated first.
        const uint32_t low = Word();
        return low | (uint32_t(Word()) << 16);
    }
    uint8_t Byte() {
        if (offset_ + 1 > bytes_.size()) {
            failed_ = true;
            return 0;
        }
        return bytes_[offset_++];
    }
    std::u16string Text() {
        std::u16string text;
        for (uint16_t unit = Word(); unit != 0 && !failed_; unit = Word()) text.push_back(char16_t(unit));
        return text;
    }
    // A menu or window class: nothing, an ordinal, or a name.
    void SkipNameOrOrdinal() {
        // 0xFFFF is followed by one ordinal word, 0 stands alone, and any other value is already
        // the first character of a zero-terminated name.
        const uint16_t first = Word();
        if (first == 0xFFFF) {
            Word();
        } else if (first != 0) {
            while (!failed_ && Word() != 0) {
            }
        }
    }
    bool Failed() const { return failed_; }

private:
    std::span<const uint8_t> bytes_;
    size_t offset_ = 0;
    bool failed_ = false;
};

}  // namespace

std::optional<DialogWindowTemplate> DialogWindowTemplate::Read(std::span<const uint8_t> bytes) {
    DialogWindowTemplate result;
    WordReader reader(bytes);
    const uint16_t version = reader.Word();
    const uint16_t signature = reader.Word();
    result.Extended = version == 1 && signature == ExtendedSignature;
    if (result.Extended) {
        reader.DoubleWord();  // help identifier
        result.ExStyle = reader.DoubleWord();
        result.Style = reader.DoubleWord();
    } else {
        // Without the signature, the two words already taken are the style, low half first: 0x0040
        // and 0x80C8 give 0x80C80040.
        result.Style = version | (uint32_t(signature) << 16);
        result.ExStyle = reader.DoubleWord();
    }
    result.ItemCount = reader.Word();
    result.X = int16_t(reader.Word());
    result.Y = int16_t(reader.Word());
    result.Width = int16_t(reader.Word());
    result.Height = int16_t(reader.Word());
    reader.SkipNameOrOrdinal();
    reader.SkipNameOrOrdinal();
    result.Title = reader.Text();
    if (result.Style & SetFontStyle) {
        result.PointSize = reader.Word();
        if (result.Extended) {
            result.Weight = reader.Word();
            result.Italic = reader.Byte() != 0;
            result.Charset = reader.Byte();
        }
        result.Face = reader.Text();
    }
    if (reader.Failed()) return std::nullopt;
    return result;
}

std::vector<uint16_t> DialogWindowTemplate::Write() const {
    std::vector<uint16_t> words;
    auto doubleWord = [&](uint32_t value) {
        words.push_back(uint16_t(value & 0xFFFF));
        words.push_back(uint16_t(value >> 16));
    };
    auto text = [&](const std::u16string& value) {
        words.insert(words.end(), value.begin(), value.end());
        words.push_back(0);
    };
    words.push_back(1);
    words.push_back(ExtendedSignature);
    doubleWord(0);
    doubleWord(ExStyle);
    doubleWord(Style);
    words.push_back(0);  // no controls
    for (int16_t value : {X, Y, Width, Height}) words.push_back(uint16_t(value));
    words.push_back(0);  // no menu
    words.push_back(0);  // the standard dialog class
    text(Title);
    if (Style & SetFontStyle) {
        words.push_back(PointSize);
        words.push_back(Weight);
        // Read takes these as two bytes, italic first, so italic goes in the low half: italic with
        // character set 2 is 0x0102 with the halves swapped, that is 0x0201.
        words.push_back(uint16_t((Italic ? 1 : 0) | (Charset << 8)));
        text(Face);
    }
    return words;
}
