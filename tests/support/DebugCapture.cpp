/*
 * Records text the process prints for a debugger by handling the exception that printing raises.
 * The static handler reaches its object through one shared pointer, so one capture can work at a
 * time; it runs on the printing thread, hence the lock.
 */
#include "tests/support/DebugCapture.h"

namespace {
DebugCapture* active = nullptr;
}

DebugCapture::DebugCapture() {
    active = this;
    handler_ = AddVectoredExceptionHandler(1, Handler);
}

DebugCapture::~DebugCapture() {
    RemoveVectoredExceptionHandler(handler_);
    active = nullptr;
}

LONG CALLBACK DebugCapture::Handler(EXCEPTION_POINTERS* pointers) {
    const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
    if (record->ExceptionCode != DBG_PRINTEXCEPTION_C || record->NumberParameters < 2 || !active)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto length = static_cast<size_t>(record->ExceptionInformation[0]);
    const auto* text = reinterpret_cast<const char*>(record->ExceptionInformation[1]);
    // The reported length counts the terminating null: "abc" comes as 4 characters and is trimmed
    // to 3.
    std::string line(text, length);
    while (!line.empty() && line.back() == '\0') line.pop_back();
    {
        std::lock_guard<std::mutex> guard(active->mutex_);
        active->lines_.push_back(line);
    }
    // Marks the exception as handled, so the printing call resumes normally.
    return EXCEPTION_CONTINUE_EXECUTION;
}

std::vector<std::string> DebugCapture::Lines() {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_;
}

bool DebugCapture::OneLineStartingWith(const std::string& start) {
    std::lock_guard<std::mutex> guard(mutex_);
    return lines_.size() == 1 && lines_[0].starts_with(start);
}

void DebugCapture::Clear() {
    std::lock_guard<std::mutex> guard(mutex_);
    lines_.clear();
}
