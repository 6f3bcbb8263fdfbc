#pragma once
#include <utility>

// Owns one handle and closes it exactly once. Traits names the handle type,
// the value an empty owner holds (Invalid), which values are handles at all
// (Valid) and how to close one (Close):
//
//     struct Traits {
//         using Handle = ...;
//         static Handle Invalid();
//         static bool Valid(Handle handle);
//         static void Close(Handle handle);
//     };
//
// An owner is true exactly when it holds a valid handle.
template <class Traits>
class OwnedHandle {
public:
    using Handle = typename Traits::Handle;

    OwnedHandle() = default;
    explicit OwnedHandle(Handle handle) : handle_(handle) {}
    ~OwnedHandle() { Reset(); }
    OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    Handle Get() const { return handle_; }
    explicit operator bool() const { return Traits::Valid(handle_); }
    // Gives the handle up without closing it.
    Handle Release() { return std::exchange(handle_, Traits::Invalid()); }
    // For out parameters: closes what is held, then exposes the slot.
    Handle* Put() {
        Reset();
        return &handle_;
    }
    void Reset(Handle handle = Traits::Invalid()) {
        Handle old = std::exchange(handle_, handle);
        if (Traits::Valid(old)) Traits::Close(old);
    }

private:
    Handle handle_ = Traits::Invalid();
};
