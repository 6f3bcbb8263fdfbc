/*
 * Takes one OLE control through its life in a container. Attach collects the interfaces the other
 * methods work through, SetClientSite gives the control its surroundings, InitNew or Load gives it
 * a state, and Activate puts it into a window, after which Move and Window can use its in-place
 * interface. Close undoes all this and leaves the object ready for another Attach. The calls
 * peculiar to the gadget ask for their interface each time and answer E_NOINTERFACE when the
 * control lacks it, so a plain OLE control can be hosted too.
 */
#include "tools/tavrino-host/HostedControl.h"
#include "kit/Bstr.h"
#include "platform/WindowDc.h"
#include "platform/WideText.h"
#include "resources/TavrinoLib.h"
#include "settings/FeedList.h"
#include "ticker/SidebarHostInterfaces.h"
#include <algorithm>

namespace {

// Pixels to the 0.01 mm units of OLE extents, at the screen's resolution.
SIZEL HimetricOf(const RECT& rect) {
    // An inch is 2540 units, so at 96 DPI a strip 30 pixels high becomes 30 * 2540 / 96 = 793.75,
    // which MulDiv rounds to 794. Without a screen DC, 96 DPI is assumed, which also keeps the
    // divisor from being zero.
    const WindowDc screen(nullptr);
    const int dpiX = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSX) : 96;
    const int dpiY = screen ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : 96;
    return SIZEL{MulDiv(rect.right - rect.left, 2540, dpiX), MulDiv(rect.bottom - rect.top, 2540, dpiY)};
}

}  // namespace

HRESULT HostedControl::Attach(IUnknown* control) {
    // Null is turned away before Close, so such a call leaves the control already held as it was.
    if (control == nullptr) return E_POINTER;
    Close();
    ComPtr<IUnknown> unknown(control);
    HRESULT result = unknown.As(IID_IOleObject, object_);
    if (FAILED(result)) return result;
    // These two are optional: their results are ignored, and the methods that need persist_ or
    // view_ test it first.
    unknown.As(IID_IPersistStreamInit, persist_);
    unknown.As(IID_IViewObject, view_);
    return S_OK;
}

// Zero stands for "no control" and "the query failed" as well as for "no flags", so a caller
// testing a bit simply finds it clear.
DWORD HostedControl::MiscStatus() const {
    DWORD status = 0;
    if (!object_ || FAILED(object_->GetMiscStatus(DVASPECT_CONTENT, &status))) return 0;
    return status;
}

HRESULT HostedControl::SetClientSite(IOleClientSite* site, IAdviseSink* viewSink) {
    if (!object_) return E_UNEXPECTED;
    const HRESULT result = object_->SetClientSite(site);
    // Follows the site passed in, not the control's answer, so Close takes the site back even from
    // a control that reported an error.
    sited_ = site != nullptr;
    if (view_) view_->SetAdvise(DVASPECT_CONTENT, 0, site ? viewSink : nullptr);
    return result;
}

HRESULT HostedControl::InitNew() { return persist_ ? persist_->InitNew() : E_NOINTERFACE; }

HRESULT HostedControl::Load(const std::vector<unsigned char>& state) {
    if (!persist_) return E_NOINTERFACE;
    ComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (FAILED(result)) return result;
    ULONG written = 0;
    if (!state.empty()) result = stream->Write(state.data(), static_cast<ULONG>(state.size()), &written);
    if (FAILED(result)) return result;
    const LARGE_INTEGER start{};
    // Writing left the position at the end of the stream; without going back the control would
    // find nothing to read.
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return persist_->Load(stream.Get());
}

HRESULT HostedControl::Save(std::vector<unsigned char>& state) const {
    state.clear();
    if (!persist_) return E_NOINTERFACE;
    ComPtr<IStream> stream;
    HRESULT result = CreateStreamOnHGlobal(nullptr, TRUE, stream.Put());
    if (FAILED(result)) return result;
    // TRUE lets the control clear its dirty flag, so a later Close need not ask for the same
    // changes to be saved again.
    result = persist_->Save(stream.Get(), TRUE);
    if (FAILED(result)) return result;
    STATSTG stat{};
    // The length comes from the stream, because the memory block behind it may be larger than what
    // was written.
    result = stream->Stat(&stat, STATFLAG_NONAME);
    if (FAILED(result)) return result;
    HGLOBAL memory = nullptr;
    // The block still belongs to the stream, which frees it on release; it is therefore copied
    // into state here and not freed.
    result = GetHGlobalFromStream(stream.Get(), &memory);
    if (FAILED(result)) return result;
    const auto* bytes = static_cast<const unsigned char*>(GlobalLock(memory));
    if (bytes == nullptr && stat.cbSize.QuadPart > 0) return E_OUTOFMEMORY;
    state.assign(bytes, bytes + stat.cbSize.QuadPart);
    GlobalUnlock(memory);
    return S_OK;
}

HRESULT HostedControl::SetFeeds(const std::vector<std::u16string>& urls) const {
    ComPtr<ITavrinoGadget> gadget = As<ITavrinoGadget>(__uuidof(ITavrinoGadget));
    if (!gadget) return E_NOINTERFACE;
    const std::u16string list = urls.empty() ? std::u16string() : JoinFeedList(urls);
    Bstr text(AsWide(list));
    if (!text) return E_OUTOFMEMORY;
    return gadget->put_FeedURLs(text.Get());
}

HRESULT HostedControl::Feeds(std::vector<std::u16string>& urls) const {
    urls.clear();
    ComPtr<ITavrinoGadget> gadget = As<ITavrinoGadget>(__uuidof(ITavrinoGadget));
    if (!gadget) return E_NOINTERFACE;
    Bstr list;
    const HRESULT result = gadget->get_FeedURLs(list.Put());
    if (FAILED(result)) return result;
    urls = SplitFeedList(AsUtf16(list.View()));
    return S_OK;
}

bool HostedControl::OffersFeeds() const { return static_cast<bool>(As<ITavrinoGadget>(__uuidof(ITavrinoGadget))); }

HRESULT HostedControl::SetPauseWhilePointing(bool on) const {
    ComPtr<ITavrinoGadget2> gadget = As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    if (!gadget) return E_NOINTERFACE;
    return gadget->put_PauseWhilePointing(on ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT HostedControl::ShowHeadlines() const {
    ComPtr<ITavrinoGadget2> gadget = As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2));
    if (!gadget) return E_NOINTERFACE;
    // All four settings are made while the list is built, before the loop looks at any result. One
    // failure thus does not keep the later settings from being tried, and the first failure in
    // this order is returned.
    for (const HRESULT result : {gadget->put_Shows(1), gadget->put_SourceAndAge(VARIANT_TRUE),
                                 gadget->put_NewestFirst(VARIANT_TRUE), gadget->put_Continuous(VARIANT_TRUE)})
        if (FAILED(result)) return result;
    return S_OK;
}

bool HostedControl::OffersPauseWhilePointing() const {
    return static_cast<bool>(As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2)));
}

// Does not test object_; Activate and Move do so before they call it.
void HostedControl::SetExtent(const RECT& rect) const {
    SIZEL extent = HimetricOf(rect);
    object_->SetExtent(DVASPECT_CONTENT, &extent);
}

HRESULT HostedControl::Activate(IOleClientSite* site, HWND window, const RECT& rect) {
    if (!object_) return E_UNEXPECTED;
    object_->SetHostNames(L"Tavrino", nullptr);
    SetExtent(rect);
    RECT position = rect;
    const HRESULT result = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site, 0, window, &position);
    // Fetched only after a successful activation. Until then inPlace_ is empty, Window gives null
    // and Move changes just the extent.
    if (SUCCEEDED(result)) object_.As(IID_IOleInPlaceObject, inPlace_);
    return result;
}

// Does not fetch the in-place interface, so Activate has to come first if Move and Window are to
// work afterwards.
HRESULT HostedControl::Focus(IOleClientSite* site, HWND window, const RECT& rect) const {
    if (!object_) return E_UNEXPECTED;
    RECT position = rect;
    return object_->DoVerb(OLEIVERB_UIACTIVATE, nullptr, site, 0, window, &position);
}

void HostedControl::Move(const RECT& rect) const {
    if (!object_) return;
    SetExtent(rect);
    // The same rectangle serves as position and as clip, so the control may paint its whole area.
    if (inPlace_) inPlace_->SetObjectRects(&rect, &rect);
}

HWND HostedControl::Window() const {
    HWND window = nullptr;
    if (!inPlace_ || FAILED(inPlace_->GetWindow(&window))) return nullptr;
    return window;
}

void HostedControl::Draw(HDC dc, const RECT& rect) const {
    if (!view_) return;
    const RECTL bounds{rect.left, rect.top, rect.right, rect.bottom};
    // The index -1 asks for the whole content rather than a part of it.
    view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
}

UINT HostedControl::FillMenu(HMENU menu, UINT first, UINT last) const {
    ComPtr<IContextMenu> contextMenu = As<IContextMenu>(IID_IContextMenu);
    if (!contextMenu) return 0;
    // New items go in after those already there. A count of -1 means the call failed, and position
    // 0 is used instead.
    const int before = GetMenuItemCount(menu);
    // The gadget answers S_OK rather than a count, so the menu itself tells
    // what it added.
    if (FAILED(contextMenu->QueryContextMenu(menu, before < 0 ? 0 : before, first, last, CMF_NORMAL))) return 0;
    UINT taken = 0;
    for (int i = before < 0 ? 0 : before, count = GetMenuItemCount(menu); i < count; ++i) {
        const UINT id = GetMenuItemID(menu, i);
        // With first = 1, identifiers 1, 2 and 5 give 5, not 3, so that gaps in the numbering stay
        // reserved for the control. An item that opens a submenu reports UINT(-1) and is passed
        // over, and the submenu's own items are not looked at.
        if (id != UINT(-1) && id >= first && id <= last) taken = std::max(taken, id - first + 1);
    }
    return taken;
}

HRESULT HostedControl::InvokeMenuItem(UINT offset, HWND owner) const {
    ComPtr<IContextMenu> contextMenu = As<IContextMenu>(IID_IContextMenu);
    if (!contextMenu) return E_NOINTERFACE;
    CMINVOKECOMMANDINFO command{};
    command.cbSize = sizeof(command);
    command.hwnd = owner;
    // The verb is the offset, not the menu identifier: with first = 1, identifier 5 is offset 4.
    command.lpVerb = MAKEINTRESOURCEA(offset);
    command.nShow = SW_SHOWNORMAL;
    return contextMenu->InvokeCommand(&command);
}

HRESULT HostedControl::ShowAbout() const {
    ComPtr<IPluginCommandSink> commands = As<IPluginCommandSink>(__uuidof(IPluginCommandSink));
    if (!commands) return E_NOINTERFACE;
    return commands->OnCommand(AboutCommand);
}

HRESULT HostedControl::ShowPages(HWND owner, PropertyFrameFunction frame) const {
    ComPtr<IUnknown> unknown = As<IUnknown>(IID_IUnknown);
    if (!unknown) return E_NOINTERFACE;
    return ShowObjectPages(owner, unknown.Get(), L"Tavrino", frame);
}

// The order matters: the control leaves the window first, then loses its view sink, and is closed
// while it still has its site, since its request to be saved goes there. Only then is the site
// taken away and the interfaces released. A second call, as from the destructor, returns at once
// because object_ is empty.
void HostedControl::Close() {
    if (!object_) return;
    if (inPlace_) inPlace_->InPlaceDeactivate();
    inPlace_.Reset();
    if (view_ && sited_) view_->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    // A control with changes not yet saved asks for its save (SaveObject).
    object_->Close(OLECLOSE_SAVEIFDIRTY);
    if (sited_) object_->SetClientSite(nullptr);
    sited_ = false;
    view_.Reset();
    persist_.Reset();
    object_.Reset();
}
