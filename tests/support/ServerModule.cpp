/*
 * Loads a DLL from the running program's folder and calls its COM exports directly, so objects can
 * be created without registering the server. A missing export gives E_UNEXPECTED, or an empty
 * pointer from Create.
 */
#include "tests/support/ServerModule.h"

namespace {

std::wstring BinFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // The backslash is kept so that a file name can follow directly. Without one, npos + 1 wraps
    // to 0 and the folder is empty.
    return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

}  // namespace

// The path is declared before the module, so it is complete when LoadLibraryW reads it.
ServerModule::ServerModule(const wchar_t* fileName) : path_(BinFolder() + fileName), module_(LoadLibraryW(path_.c_str())) {}

ServerModule::Entry ServerModule::Export(const char* name) const {
    // The step through void* keeps compilers from warning about a cast between unlike function
    // types.
    return reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
}

HRESULT ServerModule::Register() {
    const Entry entry = Export("DllRegisterServer");
    return entry != nullptr ? entry() : E_UNEXPECTED;
}

HRESULT ServerModule::Unregister() {
    const Entry entry = Export("DllUnregisterServer");
    return entry != nullptr ? entry() : E_UNEXPECTED;
}

HRESULT ServerModule::CanUnloadNow() {
    const Entry entry = Export("DllCanUnloadNow");
    return entry != nullptr ? entry() : E_UNEXPECTED;
}

ComPtr<IUnknown> ServerModule::Create(REFCLSID classId) {
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto getClassObject =
        reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module_, "DllGetClassObject")));
    ComPtr<IClassFactory> factory;
    ComPtr<IUnknown> object;
    if (getClassObject != nullptr && SUCCEEDED(getClassObject(classId, IID_IClassFactory, factory.PutVoid())))
        factory->CreateInstance(nullptr, IID_IUnknown, object.PutVoid());
    return object;
}
