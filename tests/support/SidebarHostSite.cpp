/*
 * Plays the host for a control under test and records the calls made through two host interfaces
 * as lines of text. Each interface is a struct whose first member points to a hand-filled table of
 * functions, which is the memory layout of a COM object, and whose second leads back to the site.
 * QueryInterface hands the structs out, and their first three slots forward to the site, so they
 * share its reference count.
 */
#include "tests/support/SidebarHostSite.h"
#include "kit/ComPtr.h"
#include <olectl.h>
#include <array>
#include <utility>

namespace {

using Host = SidebarHostSite::HostInterface;

const IID IidHostPluginSettings = {0xE7C0BEB7, 0x446B, 0x43BF, {0x83, 0xE3, 0x5E, 0xC3, 0x7A, 0x9D, 0xBC, 0xC8}};
const IID IidHostUiServices = {0xC5006908, 0x0C7A, 0x49E2, {0x85, 0xDA, 0xC2, 0x67, 0x5E, 0x55, 0x4F, 0x91}};

std::string Narrow(const wchar_t* text, size_t length) {
    std::string narrow;
    // Characters outside ASCII become '?', so a record compares the same under any code page.
    for (size_t i = 0; i < length; ++i) narrow += text[i] < 128 ? static_cast<char>(text[i]) : '?';
    return narrow;
}

HRESULT STDMETHODCALLTYPE HostQueryInterface(Host* self, REFIID iid, void** out) {
    // COM expects the same answers from each interface of an object, so the query goes back to the
    // site.
    return self->site->QueryInterface(iid, out);
}
ULONG STDMETHODCALLTYPE HostAddRef(Host* self) {
    return self->site->AddRef();
}
ULONG STDMETHODCALLTYPE HostRelease(Host* self) {
    return self->site->Release();
}

// A slot that must not be called; it takes no argument beyond the object.
template <const char* Name, int Slot>
HRESULT STDMETHODCALLTYPE Unexpected(Host* self) {
    // The slot number is a template argument because the call itself does not tell which entry was
    // used. Slot 5 of the settings table records "settings unexpected 5".
    self->site->calls.push_back(std::string(Name) + " unexpected " + std::to_string(Slot));
    return E_UNEXPECTED;
}

HRESULT STDMETHODCALLTYPE SetTitle(Host* self, BSTR title) {
    // A null title gives "13 null" and an empty one "13 ", so the two can be told apart. The
    // length comes from the BSTR, not from a terminator.
    self->site->calls.push_back("13 " + (title != nullptr ? Narrow(title, SysStringLen(title)) : std::string("null")));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE SetPicture(Host* self, IUnknown* picture) {
    self->site->calls.push_back("14 " + SidebarHostSite::Describe(picture));
    if (picture != nullptr) {
        // The caller may release its picture after the call; this reference keeps it usable until
        // the site's destructor.
        picture->AddRef();
        self->site->pictures.push_back(picture);
    }
    return S_OK;
}

HRESULT STDMETHODCALLTYPE SetLargestSize(Host* self, LONG width, LONG height) {
    self->site->calls.push_back("22 " + std::to_string(width) + " " + std::to_string(height));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE SetSmallestSize(Host* self, LONG width, LONG height) {
    self->site->calls.push_back("23 " + std::to_string(width) + " " + std::to_string(height));
    return S_OK;
}

HRESULT STDMETHODCALLTYPE ShowAboutBox(Host* self, IUnknown* picture, const wchar_t* text) {
    self->site->calls.push_back("26 " + SidebarHostSite::Describe(picture));
    // The text is kept apart from the record, in full width; null becomes empty.
    self->site->aboutText = text != nullptr ? text : L"";
    if (picture != nullptr) {
        picture->AddRef();
        self->site->pictures.push_back(picture);
    }
    return S_OK;
}

// Named arrays, because a string literal cannot be a template argument.
constexpr char SettingsName[] = "settings";
constexpr char UiName[] = "ui";

template <const char* Name, size_t... Slots>
constexpr std::array<void*, sizeof...(Slots)> UnexpectedSlots(std::index_sequence<Slots...>) {
    // Each slot number makes a function of its own, so the entries differ though their code is
    // alike.
    return {reinterpret_cast<void*>(&Unexpected<Name, static_cast<int>(Slots)>)...};
}

// Tables of 30 entries: IUnknown, then every slot unexpected but the called ones.
template <const char* Name>
std::array<void*, 30> Table() {
    // Filled completely first, then overwritten where a call is expected, so a slot left out still
    // reports itself.
    std::array<void*, 30> table = UnexpectedSlots<Name>(std::make_index_sequence<30>());
    table[0] = reinterpret_cast<void*>(&HostQueryInterface);
    table[1] = reinterpret_cast<void*>(&HostAddRef);
    table[2] = reinterpret_cast<void*>(&HostRelease);
    return table;
}

const std::array<void*, 30>& SettingsTable() {
    // Built once on first use and kept for the program's life, since the interface structs hold a
    // bare pointer into it.
    static const std::array<void*, 30> table = [] {
        std::array<void*, 30> t = Table<SettingsName>();
        t[13] = reinterpret_cast<void*>(&SetTitle);
        t[14] = reinterpret_cast<void*>(&SetPicture);
        t[22] = reinterpret_cast<void*>(&SetLargestSize);
        t[23] = reinterpret_cast<void*>(&SetSmallestSize);
        return t;
    }();
    return table;
}

const std::array<void*, 30>& UiTable() {
    static const std::array<void*, 30> table = [] {
        std::array<void*, 30> t = Table<UiName>();
        t[26] = reinterpret_cast<void*>(&ShowAboutBox);
        return t;
    }();
    return table;
}

}  // namespace

SidebarHostSite::SidebarHostSite() : settings_{SettingsTable().data(), this}, uiServices_{UiTable().data(), this} {}

SidebarHostSite::~SidebarHostSite() {
    for (IUnknown* picture : pictures) picture->Release();
}

STDMETHODIMP SidebarHostSite::QueryInterface(REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    // The offer flags are read at each query, so a test can withdraw an interface before the
    // control asks. An interface not offered takes the base class's path like other identifiers.
    HostInterface* host = IsEqualIID(iid, IidHostPluginSettings) && offerSettings   ? &settings_
                          : IsEqualIID(iid, IidHostUiServices) && offerUiServices ? &uiServices_
                                                                                  : nullptr;
    if (host == nullptr) return implements::QueryInterface(iid, out);
    // The structs have no count of their own; the reference is the site's, and HostRelease gives
    // it back there.
    AddRef();
    *out = host;
    return S_OK;
}

STDMETHODIMP SidebarHostSite::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
    if (moniker != nullptr) *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP SidebarHostSite::GetContainer(IOleContainer** container) {
    if (container != nullptr) *container = nullptr;
    return E_NOINTERFACE;
}

std::string SidebarHostSite::Describe(IUnknown* unknown) {
    ComPtr<IPicture> picture;
    if (unknown == nullptr || FAILED(unknown->QueryInterface(IID_IPicture, picture.PutVoid()))) return "no picture";
    SHORT type = 0;
    OLE_HANDLE handle = 0;
    picture->get_Type(&type);
    picture->get_Handle(&handle);
    BITMAP bitmap{};
    // GetObjectW returns 0 when it cannot describe the handle, and then the type alone is
    // reported. A bitmap of 16 by 12 pixels gives "bitmap 16x12".
    if (type != PICTYPE_BITMAP ||
        GetObjectW(reinterpret_cast<HGDIOBJ>(static_cast<UINT_PTR>(handle)), sizeof(bitmap), &bitmap) == 0)
        return "picture of type " + std::to_string(type);
    return "bitmap " + std::to_string(bitmap.bmWidth) + "x" + std::to_string(bitmap.bmHeight);
}
