#pragma once
// A non-recursive lock for the message store. The header stays free of
// <windows.h> so that the pure logic built on it also builds natively.
#include <cstddef>

class Lock {
public:
    Lock();
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

    void Enter();
    void Leave();

    class Guard {
    public:
        explicit Guard(Lock& lock) : lock_(lock) { lock_.Enter(); }
        ~Guard() { lock_.Leave(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    private:
        Lock& lock_;
    };

private:
    // Room for a CRITICAL_SECTION (24 or 40 bytes) or a std::mutex; checked in Lock.cpp.
    alignas(void*) unsigned char storage_[64];
};
