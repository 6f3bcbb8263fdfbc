#include "feeds/worker/StartModuleThread.h"
#include "kit/Module.h"

namespace {
struct ModuleHold {
    ~ModuleHold() { Module::Unlock(); }
};
}  // namespace

bool StartModuleThread(Thread& thread, std::function<void()> body) {
    std::function<void()> held = [body = std::move(body)]() mutable {
        const ModuleHold hold;
        body();
        body = nullptr;  // what the body holds goes before the module is let go
    };
    Module::Lock();
    bool started = false;
    try {
        started = thread.Start(std::move(held));
    } catch (...) {
        Module::Unlock();
        throw;
    }
    if (!started) Module::Unlock();
    return started;
}
