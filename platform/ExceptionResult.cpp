/*
 * Classifies the exception in flight by rethrowing it with a bare throw and catching it again by
 * type, so a catch (...) can call either function without knowing what it holds. Called with no
 * exception in flight, that throw would end the process.
 */
#include "platform/ExceptionResult.h"
#include "platform/ComFailure.h"
#include "platform/DebugOutput.h"
#include <cxxabi.h>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

HRESULT ResultOfCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const ComFailure& failure) {
        // A ComFailure can be built around a success code; E_FAIL then keeps the caught failure
        // from looking like success.
        return FAILED(failure.Result()) ? failure.Result() : E_FAIL;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

void TraceCurrentException(const char* where, HRESULT result) noexcept {
    char message[256] = "";
    try {
        throw;
    } catch (const std::exception& exception) {
        std::snprintf(message, sizeof message, " \"%s\"", exception.what());
    } catch (const ComFailure& failure) {
        std::snprintf(message, sizeof message, " 0x%08lX", static_cast<unsigned long>(failure.Result()));
    } catch (...) {
    }
    // The handlers above have ended, so the current exception is again the one the caller caught.
    const std::type_info* type = abi::__cxa_current_exception_type();
    int status = -1;
    // The demangler uses malloc, not new; without memory the raw name serves.
    char* readable = type != nullptr ? abi::__cxa_demangle(type->name(), nullptr, nullptr, &status) : nullptr;
    const char* name = readable != nullptr && status == 0 ? readable : type != nullptr ? type->name() : "an exception";
    char line[768];
    std::snprintf(line, sizeof line, "Tavrino caught %s%s in %s; result 0x%08lX\n", name, message,
                  where != nullptr ? where : "?", static_cast<unsigned long>(result));
    // name may point into this buffer, so it is freed only after the line is formatted; null is
    // allowed.
    std::free(readable);
    DebugOutputNarrow(line);
}
