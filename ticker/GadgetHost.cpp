/*
 * Introduces the control to a sidebar host and answers the host's calls. TellHost and the about
 * command both ask the client site for a host interface and both use a picture made by
 * MakeGadgetPicture. The site kept by SetSite is a separate one, which only GetSite reads here.
 */
#include "ticker/GadgetHost.h"
#include "kit/Bstr.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"
#include "platform/GdiObjectHandle.h"
#include "resources/AboutText.h"
#include "resources/ResourceIds.h"
#include "ticker/GadgetState.h"
#include "ticker/StripExtents.h"
#include <olectl.h>

namespace {

// The gadget's picture for the host, made from bitmap 206; the picture owns the bitmap.
HRESULT MakeGadgetPicture(ComPtr<IPicture>& picture) {
    BitmapHandle bitmap(LoadBitmapW(Module::Instance(), MAKEINTRESOURCEW(IDB_GADGET)));
    if (!bitmap) return E_FAIL;
    PICTDESC description{};
    description.cbSizeofstruct = sizeof(description);
    description.picType = PICTYPE_BITMAP;
    description.bmp.hbitmap = bitmap.Get();
    description.bmp.hpal = nullptr;
    // TRUE makes the picture the bitmap's owner, but only on success. The handle therefore lets go
    // after the call: earlier, a failure would leak the bitmap; not at all, and it would be
    // deleted twice.
    if (FAILED(OleCreatePictureIndirect(&description, IID_IPicture, TRUE, picture.PutVoid()))) return E_FAIL;
    bitmap.Release();
    return S_OK;
}

}  // namespace

HRESULT GadgetHost::TellHost() {
    IOleClientSite* site = Shared().control.ClientSite();
    ComPtr<IHostPluginSettings> host;
    // A container that does not know this interface is no error: there is simply nobody to tell.
    if (site == nullptr || FAILED(site->QueryInterface(__uuidof(IHostPluginSettings), host.PutVoid()))) return S_OK;
    const Bstr title(L"Tavrino");
    if (!title) return E_OUTOFMEMORY;
    host->SetTitle(title.Get());
    // Both limits have the same height, so only the width can vary.
    host->SetSmallestSize(SmallestStripWidth, StripHeight);
    host->SetLargestSize(LargestStripWidth, StripHeight);
    ComPtr<IPicture> picture;
    if (FAILED(MakeGadgetPicture(picture))) return E_FAIL;
    host->SetPicture(picture.Get());
    return S_OK;
}

STDMETHODIMP GadgetHost::OnCommand(LONG code) {
    // Other command codes are accepted and ignored.
    if (code != AboutCommand) return S_OK;
    return ComBoundary([&] {
        ComPtr<IPicture> picture;
        if (FAILED(MakeGadgetPicture(picture))) return E_FAIL;
        IOleClientSite* site = Shared().control.ClientSite();
        ComPtr<IHostUiServices> services;
        // Without the host's services there is no about box to show.
        if (site == nullptr || FAILED(site->QueryInterface(__uuidof(IHostUiServices), services.PutVoid())))
            return E_NOINTERFACE;
        services->ShowAboutBox(picture.Get(), AboutText);
        return S_OK;
    });
}

STDMETHODIMP GadgetHost::OnHostNotice(LONG) {
    return S_OK;
}

STDMETHODIMP GadgetHost::OnHostQuery(LONG) {
    return E_NOTIMPL;
}

STDMETHODIMP GadgetHost::SetSite(IUnknown* site) {
    // A null site replaces the held one, after which GetSite fails.
    Shared().site = ComPtr<IUnknown>(site);
    return S_OK;
}

STDMETHODIMP GadgetHost::GetSite(REFIID iid, void** site) {
    if (site == nullptr) return E_POINTER;
    *site = nullptr;
    // The caller's pointer is already null here, so it stays null when no site is held.
    if (!Shared().site) return E_FAIL;
    return Shared().site->QueryInterface(iid, site);
}
