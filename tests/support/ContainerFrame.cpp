/*
 * Hands out the frame's window and reports to the record callback when an object becomes active or
 * none is.
 */
#include "tests/support/ContainerFrame.h"

STDMETHODIMP ContainerFrame::GetWindow(HWND* out) {
    if (out == nullptr) return E_POINTER;
    *out = window;
    return S_OK;
}

STDMETHODIMP ContainerFrame::SetActiveObject(IOleInPlaceActiveObject* active, LPCOLESTR) {
    if (record) record(active != nullptr ? "SetActiveObject" : "SetActiveObject none");
    return S_OK;
}
