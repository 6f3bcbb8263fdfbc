#pragma once
#include <windows.h>

// An HRESULT failure carried as an exception through our own code, to end
// at the nearest boundary as that result.
class ComFailure {
public:
    explicit ComFailure(HRESULT result) : result_(result) {}
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

// Throws a ComFailure for a failed result; returns a successful one.
inline HRESULT ThrowIfFailed(HRESULT result) {
    if (FAILED(result)) throw ComFailure(result);
    return result;
}
