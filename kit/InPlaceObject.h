/*
 * Forwards the in-place calls of a container to the ControlState that Derived holds, and keeps no
 * state of its own. Calls that change the control or deliver a message run inside ComBoundary, so
 * an exception thrown there reaches the container as an HRESULT.
 */
#pragma once
#include "kit/ControlState.h"
#include "kit/ErrorBoundary.h"
#include <ocidl.h>

// IOleInPlaceObjectWindowless (and with it IOleInPlaceObject and IOleWindow)
// of a control whose state Derived holds. A windowless site's messages reach
// the same handlers as those of the control's own window.
template <class Derived>
class in_place_object : public IOleInPlaceObjectWindowless {
public:
    using interface_type = IOleInPlaceObjectWindowless;

    STDMETHODIMP GetWindow(HWND* window) override { return Shared().GetWindow(window); }

    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    STDMETHODIMP InPlaceDeactivate() override {
        return ComBoundary([&] { return Shared().InPlaceDeactivate(); });
    }

    STDMETHODIMP UIDeactivate() override {
        return ComBoundary([&] { return Shared().UIDeactivate(); });
    }

    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override {
        return ComBoundary([&] { return Shared().SetObjectRects(position, clip); });
    }

    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    STDMETHODIMP OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
        if (result == nullptr) return E_POINTER;
        *result = 0;
        // S_FALSE tells the site that the message was not handled and is left to its default
        // handling; the handler writes its answer straight into the caller's result.
        return ComBoundary([&] { return Shared().WindowlessMessage(message, wParam, lParam, *result) ? S_OK : S_FALSE; });
    }

    STDMETHODIMP GetDropTarget(IDropTarget** target) override {
        if (target == nullptr) return E_POINTER;
        *target = nullptr;
        return E_NOTIMPL;
    }

private:
    // The cast holds only if Derived inherits from in_place_object<Derived>; State() must return a
    // reference to a ControlState.
    ControlState& Shared() { return static_cast<Derived*>(this)->State(); }
};
