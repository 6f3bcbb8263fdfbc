/*
 * Makes the gadget and keeps what it needs alive. Create asks COM first and falls back to
 * CreateFrom with the path from BesideProgram; CreateFrom goes through the DLL's own class objects
 * and also registers the page's class for this process. The module handle and that registration
 * stay in the loader until its destructor gives them up, registration first.
 */
#include "tools/tavrino-host/ControlLoader.h"
#include "resources/TavrinoLib.h"
#include "tools/tavrino-host/StandardError.h"

ControlLoader::~ControlLoader() {
    // Comes before the question to the DLL, because the registration holds a reference to one of
    // its class objects.
    if (pageRegistration_) CoRevokeClassObject(pageRegistration_);
    // Only once nothing of the DLL is in use: the class object and every
    // object it made are gone by now.
    if (library_) {
        using CanUnload = HRESULT(STDAPICALLTYPE*)();
        auto canUnload = reinterpret_cast<CanUnload>(
            reinterpret_cast<void*>(GetProcAddress(library_.Get(), "DllCanUnloadNow")));
        if (canUnload && canUnload() != S_OK) library_.Release();  // still in use: leave it loaded
    }
}

std::wstring ControlLoader::BesideProgram() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return L"Tavrino.dll";
        // A path that does not fit is cut and the buffer's size returned, so only a smaller length
        // means a whole path. The buffer grows from 260 to 520 units and so on until it fits.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const size_t slash = path.find_last_of(L"\\/");
    // The slash is kept: "C:\Apps\host.exe" gives "C:\Apps\Tavrino.dll".
    return (slash == std::wstring::npos ? std::wstring() : path.substr(0, slash + 1)) + L"Tavrino.dll";
}

HRESULT ControlLoader::CreateFrom(const std::wstring& path, ComPtr<IUnknown>& control, std::wstring& error) {
    // Held locally until all has succeeded. The factories are declared after it and so are
    // released before it on every return, while their code is still loaded. The flag makes the
    // search for the DLL's own dependencies start in its folder.
    LibraryHandle library(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!library) {
        // Read at once, as building the message could change the thread's last error.
        const DWORD code = GetLastError();
        error = path + L" could not be loaded (error " + std::to_wstring(code) + L")";
        return HRESULT_FROM_WIN32(code);
    }
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(
        reinterpret_cast<void*>(GetProcAddress(library.Get(), "DllGetClassObject")));
    if (!getClassObject) {
        error = path + L" has no DllGetClassObject";
        return E_NOINTERFACE;
    }
    ComPtr<IClassFactory> factory;
    HRESULT result = getClassObject(__uuidof(TavrinoGadget), IID_IClassFactory, factory.PutVoid());
    if (SUCCEEDED(result)) result = factory->CreateInstance(nullptr, IID_IUnknown, control.PutVoid());
    if (FAILED(result)) {
        error = path + L" did not make the gadget (" + StandardError::Result(result) + L")";
        return result;
    }
    // The page is optional: if its class object or the registration fails, the gadget is still
    // returned and pageRegistration_ is not set.
    ComPtr<IClassFactory> pageFactory;
    if (SUCCEEDED(getClassObject(__uuidof(TavrinoGadgetPropPage), IID_IClassFactory, pageFactory.PutVoid())))
        CoRegisterClassObject(__uuidof(TavrinoGadgetPropPage), pageFactory.Get(), CLSCTX_INPROC_SERVER,
                              REGCLS_MULTIPLEUSE, &pageRegistration_);
    library_ = std::move(library);
    source_ = path;
    return S_OK;
}

// When both ways fail, the result is that of the DLL attempt; the COM result appears only in the
// message.
HRESULT ControlLoader::Create(ComPtr<IUnknown>& control, std::wstring& error) {
    const HRESULT registered =
        CoCreateInstance(__uuidof(TavrinoGadget), nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, control.PutVoid());
    if (SUCCEEDED(registered)) {
        source_ = L"COM";
        return S_OK;
    }
    std::wstring besideError;
    const HRESULT beside = CreateFrom(BesideProgram(), control, besideError);
    if (SUCCEEDED(beside)) return S_OK;
    error = L"the Tavrino gadget is not available: through COM " + StandardError::Result(registered) + L", and " + besideError;
    return beside;
}
