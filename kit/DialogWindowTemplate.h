#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The header of a dialog template, plain or extended: the dialog's styles,
// size in dialog units, caption and font. Kept free of the platform headers,
// so that reading any bytes is checked natively too.
struct DialogWindowTemplate {
    // The style bit that says a font follows the caption.
    static constexpr uint32_t SetFontStyle = 0x40;

    bool Extended = false;
    uint32_t Style = 0;
    uint32_t ExStyle = 0;
    uint16_t ItemCount = 0;
    int16_t X = 0;
    int16_t Y = 0;
    int16_t Width = 0;
    int16_t Height = 0;
    std::u16string Title;
    // Only with SetFontStyle; a plain template carries the point size and face alone.
    uint16_t PointSize = 0;
    uint16_t Weight = 0;
    bool Italic = false;
    uint8_t Charset = 0;
    std::u16string Face;

    // The header of the template in bytes; nothing when they end early or hold no template.
    static std::optional<DialogWindowTemplate> Read(std::span<const uint8_t> bytes);
    // An extended template with this header and no controls. The words start
    // where the allocator puts them, which satisfies the DWORD alignment that
    // the dialog functions require.
    std::vector<uint16_t> Write() const;
};
