#pragma once
#include "platform/OwnedHandle.h"
#include <atomic>

// A handle slot that two threads may empty at once (the thread that uses the
// handle, and one that aborts it): every exchange is atomic, so Take hands the
// handle to exactly one of them, and that one closes it. What the slot still
// holds when it goes is closed too.
template <class Traits>
class AtomicOwnedHandle {
public:
    using Handle = typename Traits::Handle;
    using Owner = OwnedHandle<Traits>;

    AtomicOwnedHandle() = default;
    ~AtomicOwnedHandle() { Close(); }
    AtomicOwnedHandle(const AtomicOwnedHandle&) = delete;
    AtomicOwnedHandle& operator=(const AtomicOwnedHandle&) = delete;

    // The slot holds the handle from now on; a handle it held before is closed.
    void Store(Owner handle) { Owner old(slot_.exchange(handle.Release())); }
    // Empties the slot; the caller owns what it held (nothing if another thread took it first).
    [[nodiscard]] Owner Take() { return Owner(slot_.exchange(Traits::Invalid())); }
    // Empties the slot and closes what it held, unless another thread took it first.
    void Close() { Take().Reset(); }
    // What the slot holds at this moment, still owned by the slot.
    Handle Peek() const { return slot_.load(); }
    explicit operator bool() const { return Traits::Valid(slot_.load()); }

private:
    std::atomic<Handle> slot_{Traits::Invalid()};
};
