#include "ticker/GadgetPersistence.h"
#include "kit/ErrorBoundary.h"
#include "resources/TavrinoLib.h"
#include "settings/SettingsStream.h"
#include "ticker/ComByteStream.h"
#include "ticker/TavrinoGadget.h"

STDMETHODIMP GadgetPersistence::GetClassID(CLSID* classId) {
    if (classId == nullptr) return E_POINTER;
    *classId = __uuidof(TavrinoGadget);
    return S_OK;
}

STDMETHODIMP GadgetPersistence::IsDirty() {
    return Shared().dirty ? S_OK : S_FALSE;
}

STDMETHODIMP GadgetPersistence::InitNew() {
    GadgetState& state = Shared();
    // Running out of memory for the default list keeps the previous settings;
    // the ticker still starts with them.
    ComBoundary([&] {
        state.settings = FeedSettings();
        return S_OK;
    });
    state.dirty = true;
    Control().SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP GadgetPersistence::Load(IStream* stream) {
    GadgetState& state = Shared();
    // Whatever happens while reading, the load counts as done: the settings
    // hold what could be read, and the ticker starts with them.
    ComBoundary([&] {
        if (stream != nullptr) {
            ComByteStream bytes(stream);
            if (LoadSettings(bytes, state.settings)) state.dirty = false;
        } else {
            state.settings.FeedList = DefaultFeedUrl();
        }
        return S_OK;
    });
    Control().SettingsTakeEffect();
    return S_OK;
}

STDMETHODIMP GadgetPersistence::Save(IStream* stream, BOOL clearDirty) {
    return ComBoundary([&] {
        if (stream == nullptr) return E_INVALIDARG;
        GadgetState& state = Shared();
        ComByteStream bytes(stream);
        const HRESULT result = static_cast<HRESULT>(SaveSettings(bytes, state.settings));
        // What the host now holds is what the control holds.
        if (SUCCEEDED(result) && clearDirty) state.dirty = false;
        return result;
    });
}

STDMETHODIMP GadgetPersistence::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) return E_POINTER;
    size->QuadPart = SettingsStreamSize(Shared().settings);
    return S_OK;
}

STDMETHODIMP GadgetPersistence::GetPages(CAUUID* pages) {
    if (pages == nullptr) return E_POINTER;
    pages->cElems = 0;
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr) return E_OUTOFMEMORY;
    pages->pElems[0] = __uuidof(TavrinoGadgetPropPage);
    pages->cElems = 1;
    return S_OK;
}
