#include "platform/Thread.h"
#include "platform/ExceptionResult.h"
#include <memory>

namespace {

struct Start {
    std::function<void()> body;
    HMODULE module = nullptr;
};

DWORD WINAPI ThreadMain(void* parameter) {
    std::unique_ptr<Start> start(static_cast<Start*>(parameter));
    // A thread body that throws (out of memory, say) ends the thread, not the
    // host; its exit code tells what ended it.
    DWORD exitCode = 0;
    try {
        start->body();
    } catch (...) {
        const HRESULT result = ResultOfCurrentException();
        TraceCurrentException("a thread body", result);
        exitCode = static_cast<DWORD>(result);
    }
    HMODULE module = start->module;
    start.reset();
    if (module != nullptr) FreeLibraryAndExitThread(module, exitCode);
    return exitCode;
}

}  // namespace

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        Join();
        handle_ = std::move(other.handle_);
    }
    return *this;
}

bool Thread::Start(std::function<void()> body) {
    Join();
    auto start = std::make_unique<::Start>();
    start->body = std::move(body);
    // Taken here, before the thread exists, so it is held for the thread's whole life.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCWSTR>(&ThreadMain),
                       &start->module);
    HMODULE module = start->module;
    HANDLE handle = CreateThread(nullptr, 0, ThreadMain, start.get(), 0, nullptr);
    if (handle == nullptr) {
        if (module != nullptr) FreeLibrary(module);
        return false;
    }
    start.release();
    handle_.Reset(handle);
    return true;
}

void Thread::Join() {
    if (!handle_) return;
    WaitForSingleObject(handle_.Get(), INFINITE);
    handle_.Reset();
}

bool Thread::WaitFor(DWORD milliseconds) const {
    if (!handle_) return true;
    return WaitForSingleObject(handle_.Get(), milliseconds) == WAIT_OBJECT_0;
}
