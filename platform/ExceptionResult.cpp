#include "platform/ExceptionResult.h"
#include "platform/ComFailure.h"
#include <new>

HRESULT ResultOfCurrentException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const ComFailure& failure) {
        return FAILED(failure.Result()) ? failure.Result() : E_FAIL;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
