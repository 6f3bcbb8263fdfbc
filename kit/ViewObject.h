/*
 * Answers a container's drawing, extent and hit-test calls by static dispatch: Control() casts to
 * Derived, and Shared() goes on to the ControlState that Derived holds. The class has no data of
 * its own, so SetAdvise and GetAdvise meet only in that shared state. Draw settles the rectangle
 * first, then runs Derived's painting inside ComBoundary.
 */
#pragma once
#include "kit/ControlState.h"
#include "kit/ErrorBoundary.h"
#include <ocidl.h>

// IViewObjectEx (and with it IViewObject2 and IViewObject) of a control
// whose state Derived holds: drawing goes to Derived::OnDraw with the bounds
// in device pixels; the view is opaque with a solid background.
template <class Derived>
class view_object : public IViewObjectEx {
public:
    using interface_type = IViewObjectEx;
    static constexpr DWORD ViewStatus = VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND;

    STDMETHODIMP Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC dc, LPCRECTL bounds, LPCRECTL,
                      BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) override {
        // The target context is required; the aspect and the other device arguments are ignored.
        if (dc == nullptr) return E_INVALIDARG;
        RECT where{};
        if (bounds != nullptr) {
            where = {bounds->left, bounds->top, bounds->right, bounds->bottom};
        } else if (Shared().Windowless()) {
            // A windowless control is drawn where it stands.
            where = Shared().Position();
        } else {
            // A control with its own window has no position to fall back on here, so null bounds
            // are an error.
            return E_INVALIDARG;
        }
        // OnDraw may throw C++ exceptions, which must not cross a COM method; the boundary makes
        // an HRESULT of them.
        return ComBoundary([&] { return Control()->OnDraw(dc, where); });
    }

    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colors) override {
        // The out pointer is cleared although the call fails, so the caller is not left with an
        // uninitialised palette pointer.
        if (colors != nullptr) *colors = nullptr;
        return E_NOTIMPL;
    }

    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override {
        Shared().SetViewAdvise(aspects, flags, sink);
        return S_OK;
    }

    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override {
        Shared().GetViewAdvise(aspects, flags, sink);
        return S_OK;
    }

    STDMETHODIMP GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) override {
        if (size == nullptr) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        *size = Shared().Extent();
        return S_OK;
    }

    STDMETHODIMP GetRect(DWORD, LPRECTL) override { return E_NOTIMPL; }

    STDMETHODIMP GetViewStatus(DWORD* status) override {
        if (status == nullptr) return E_POINTER;
        *status = ViewStatus;
        return S_OK;
    }

    STDMETHODIMP QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT where, LONG, DWORD* hit) override {
        if (bounds == nullptr || hit == nullptr) return E_POINTER;
        // PtInRect counts the left and top edges as inside but not the right and bottom: in bounds
        // 0,0,100,50 the point 0,0 hits and 100,10 is outside.
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        *hit = PtInRect(bounds, where) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }

    STDMETHODIMP QueryHitRect(DWORD aspect, LPCRECT bounds, LPCRECT area, LONG, DWORD* hit) override {
        if (bounds == nullptr || area == nullptr || hit == nullptr) return E_POINTER;
        if (aspect != DVASPECT_CONTENT) return E_FAIL;
        // IntersectRect needs somewhere to put the overlap, though only its return value matters.
        // Rectangles that merely touch, such as 0 to 10 and 10 to 20 across, do not hit.
        RECT common;
        *hit = IntersectRect(&common, bounds, area) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }

    STDMETHODIMP GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) override { return E_NOTIMPL; }

private:
    // Valid only while Derived inherits from view_object<Derived>.
    Derived* Control() { return static_cast<Derived*>(this); }
    ControlState& Shared() { return Control()->State(); }
};
