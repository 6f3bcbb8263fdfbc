/*
 * Turns IOleObject calls into calls on the ControlState that Derived owns, reached by a static
 * cast, so the template holds no data of its own. Calls that run control logic go through
 * ComBoundary and return what their lambda returns; plain reads and registry lookups by class id
 * are made directly. The three advise calls share one path, OnOleAdviseHolder, which lends the
 * holder to a lambda.
 */
#pragma once
#include "kit/ControlState.h"
#include "kit/ErrorBoundary.h"
#include <ocidl.h>
#include <olectl.h>

// IOleObject of a control whose state Derived holds (Derived::State()). The
// client site goes to the shared state, then to Derived::OnSetClientSite;
// the verbs activate the control in place, hide it or open its property
// frame; the user type names, the verbs and the status flags are read from
// the registry; the extent starts at 5080 x 5080 (0.01 mm).
template <class Derived>
class ole_object : public IOleObject {
public:
    using interface_type = IOleObject;

    STDMETHODIMP SetClientSite(IOleClientSite* site) override {
        return ComBoundary([&] {
            // The state takes the site before the control is told, so that OnSetClientSite already
            // finds the new one there. Its result is the caller's answer.
            Shared().SetClientSite(site);
            return Control()->OnSetClientSite();
        });
    }

    STDMETHODIMP GetClientSite(IOleClientSite** site) override {
        // Detach gives the temporary ComPtr's reference to the caller, who must release it. A null
        // site is also answered with S_OK.
        if (site == nullptr) return E_POINTER;
        *site = ComPtr<IOleClientSite>(Shared().ClientSite()).Detach();
        return S_OK;
    }

    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }

    STDMETHODIMP Close(DWORD saveOption) override {
        return ComBoundary([&] { return Shared().Close(saveOption); });
    }

    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }

    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
        // Cleared although the call is refused, so that a caller who releases the pointer
        // regardless finds null.
        if (moniker != nullptr) *moniker = nullptr;
        return E_NOTIMPL;
    }

    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }

    STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override {
        if (data != nullptr) *data = nullptr;
        return E_NOTIMPL;
    }

    // The message, the site and the index are ignored: the activating verbs use the position, the
    // property verbs the parent window.
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) override {
        return ComBoundary([&]() -> HRESULT {
            switch (verb) {
            case OLEIVERB_PRIMARY:
            case OLEIVERB_PROPERTIES:
                return Shared().ShowProperties(parent);
            case OLEIVERB_SHOW:
            case OLEIVERB_INPLACEACTIVATE:
            case OLEIVERB_UIACTIVATE:
                return Shared().InPlaceActivate(verb, position);
            case OLEIVERB_HIDE:
                Shared().Hide();
                return S_OK;
            default:
                // A positive verb is one of the control's own numbering, and an unknown one gets a
                // success code that FAILED does not catch. Negative verbs are the predefined ones:
                // verb 3 gives OLEOBJ_S_INVALIDVERB, while OLEIVERB_OPEN (-2) gives E_NOTIMPL.
                return verb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
            }
        });
    }

    STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override { return OleRegEnumVerbs(Shared().ClassId(), verbs); }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }

    STDMETHODIMP GetUserClassID(CLSID* classId) override {
        if (classId == nullptr) return E_POINTER;
        *classId = Shared().ClassId();
        return S_OK;
    }

    STDMETHODIMP GetUserType(DWORD form, LPOLESTR* name) override {
        if (name == nullptr) return E_POINTER;
        return OleRegGetUserType(Shared().ClassId(), form, name);
    }

    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override {
        // The aspect is tested before the pointer: a null size with another aspect gives
        // DV_E_DVASPECT, not E_POINTER.
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (size == nullptr) return E_POINTER;
        return ComBoundary([&] {
            Shared().SetExtent(*size);
            return S_OK;
        });
    }

    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override {
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (size == nullptr) return E_POINTER;
        *size = Shared().Extent();
        return S_OK;
    }

    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override {
        if (connection == nullptr) return E_POINTER;
        *connection = 0;
        // The connection is 0 by now, so a failure before the holder fills it leaves the caller a
        // value that names no connection.
        return ComBoundary([&] {
            return Shared().OnOleAdviseHolder([&](IOleAdviseHolder* holder) { return holder->Advise(sink, connection); });
        });
    }

    STDMETHODIMP Unadvise(DWORD connection) override {
        return ComBoundary([&] {
            return Shared().OnOleAdviseHolder([&](IOleAdviseHolder* holder) { return holder->Unadvise(connection); });
        });
    }

    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override {
        if (advises == nullptr) return E_POINTER;
        *advises = nullptr;
        return ComBoundary([&] {
            return Shared().OnOleAdviseHolder([&](IOleAdviseHolder* holder) { return holder->EnumAdvise(advises); });
        });
    }

    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override {
        if (status == nullptr) return E_POINTER;
        return OleRegGetMiscStatus(Shared().ClassId(), aspect, status);
    }

    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    // Valid only while Derived inherits from ole_object<Derived>: the cast is fixed at compile
    // time and checks nothing at run time.
    Derived* Control() { return static_cast<Derived*>(this); }
    ControlState& Shared() { return Control()->State(); }
};
