#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

// Immutable UTF-16 text whose copies share one block of characters: a copy
// costs one atomic increment, whatever the length. Always zero-terminated.
class SharedText {
public:
    SharedText() = default;
    SharedText(std::u16string_view text);
    SharedText(const char16_t* text) : SharedText(std::u16string_view(text)) {}
    SharedText(const SharedText& other) noexcept : block_(other.block_) { AddRef(); }
    SharedText(SharedText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    SharedText& operator=(const SharedText& other) noexcept;
    SharedText& operator=(SharedText&& other) noexcept;
    ~SharedText() { Release(); }

    std::u16string_view View() const;
    const char16_t* CStr() const;
    size_t Size() const;
    bool Empty() const { return Size() == 0; }

    friend bool operator==(const SharedText& a, const SharedText& b) { return a.View() == b.View(); }
    friend bool operator==(const SharedText& a, std::u16string_view b) { return a.View() == b; }

private:
    struct Block;
    void AddRef() const noexcept;
    void Release() noexcept;

    Block* block_ = nullptr;  // null for the empty text
};
