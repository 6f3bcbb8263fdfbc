#include "feeds/store/SharedText.h"
#include <cstring>
#include <new>
#include <utility>

struct SharedText::Block {
    std::atomic<unsigned> references;
    size_t size;
    char16_t* Characters() { return reinterpret_cast<char16_t*>(this + 1); }
};

SharedText::SharedText(std::u16string_view text) {
    if (text.empty()) return;
    void* memory = ::operator new(sizeof(Block) + (text.size() + 1) * sizeof(char16_t));
    block_ = new (memory) Block{{1}, text.size()};
    std::memcpy(block_->Characters(), text.data(), text.size() * sizeof(char16_t));
    block_->Characters()[text.size()] = 0;
}

SharedText& SharedText::operator=(const SharedText& other) noexcept {
    Block* block = other.block_;
    other.AddRef();
    Release();
    block_ = block;
    return *this;
}

SharedText& SharedText::operator=(SharedText&& other) noexcept {
    if (this != &other) {
        Release();
        block_ = std::exchange(other.block_, nullptr);
    }
    return *this;
}

std::u16string_view SharedText::View() const {
    return block_ ? std::u16string_view(block_->Characters(), block_->size) : std::u16string_view();
}

const char16_t* SharedText::CStr() const { return block_ ? block_->Characters() : u""; }

size_t SharedText::Size() const { return block_ ? block_->size : 0; }

void SharedText::AddRef() const noexcept {
    if (block_) block_->references.fetch_add(1, std::memory_order_relaxed);
}

void SharedText::Release() noexcept {
    Block* block = std::exchange(block_, nullptr);
    if (block && block->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        block->~Block();
        ::operator delete(block);
    }
}
