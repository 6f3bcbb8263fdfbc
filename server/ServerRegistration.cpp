/*
 * Registers the module in stages: the module's own script, one script per class, the type library,
 * then the sidebar. Each stage runs only if the one before succeeded, with one failure code
 * excepted on the way to the sidebar. Unregistering tells the sidebar first and runs the module's
 * own script last. A failure does not roll back the stages already done.
 */
#include "server/ServerRegistration.h"
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "kit/Module.h"
#include "kit/Registrar.h"
#include "resources/Identities.h"
#include "resources/ResourceIds.h"
#include "server/ClassTable.h"
#include "server/SidebarRegistration.h"
#include "ticker/TavrinoGadget.h"
#include <oleauto.h>
#include <string>

namespace {

// The one failure of the COM registration after which the sidebar is still told.
constexpr HRESULT PassesToSidebar = static_cast<HRESULT>(0x80040006);

// Gives the script its replacements and runs it in either direction. Unregistering needs the same
// replacements, since it reads the same script.
HRESULT RunScript(UINT script, const wchar_t* oleMisc, bool registering) {
    std::wstring module;
    if (HRESULT result = Module::FileName(module); FAILED(result)) return result;
    Registrar registrar;
    try {
        registrar.AddReplacement(L"MODULE", module);
        registrar.AddReplacement(L"APPID", AppIdText);
        if (oleMisc != nullptr) registrar.AddReplacement(L"OLEMISC", oleMisc);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return registering ? registrar.RegisterResource(Module::Instance(), script)
                       : registrar.UnregisterResource(Module::Instance(), script);
}

// Stops at the first failing class; scripts that ran before it keep their effect.
HRESULT RunClassScripts(bool registering) {
    for (const ClassTable::Row& row : ClassTable::Rows()) {
        if (HRESULT result = RunScript(row.Script, row.OleMisc, registering); FAILED(result)) return result;
    }
    return S_OK;
}

// The library from the module's TYPELIB resource 1, or else from a .tlb file
// of the module's name beside it.
HRESULT LoadOwnTypeLibrary(std::wstring& module, ComPtr<ITypeLib>& library) {
    if (HRESULT result = Module::FileName(module); FAILED(result)) return result;
    // REGKIND_NONE loads the library without registering it, which leaves registration to the
    // caller and lets unregistration load it too.
    HRESULT result = LoadTypeLibEx(module.c_str(), REGKIND_NONE, library.Put());
    if (SUCCEEDED(result)) return result;
    std::wstring file = module;
    // Searching for either character finds a dot only if it follows the last backslash.
    // "C:\x\gadget.dll" becomes "C:\x\gadget.tlb", while in "C:\a.b\gadget" the backslash is found
    // first and the folder's dot is left alone.
    const size_t dot = file.find_last_of(L".\\");
    if (dot != std::wstring::npos && file[dot] == L'.') file.erase(dot);
    file += L".tlb";
    return LoadTypeLibEx(file.c_str(), REGKIND_NONE, library.Put());
}

HRESULT RegisterOwnTypeLibrary() {
    std::wstring module;
    ComPtr<ITypeLib> library;
    if (HRESULT result = LoadOwnTypeLibrary(module, library); FAILED(result)) return result;
    // Keeps everything up to the last backslash, which the next line drops: "C:\x\gadget.dll"
    // gives "C:\x\", then "C:\x". Without a backslash, npos + 1 wraps to 0 and the folder is
    // empty.
    std::wstring folder = module.substr(0, module.find_last_of(L'\\') + 1);
    if (folder.size() > 1) folder.pop_back();
    return RegisterTypeLib(library.Get(), module.data(), folder.data());
}

HRESULT UnregisterOwnTypeLibrary() {
    std::wstring module;
    ComPtr<ITypeLib> library;
    if (HRESULT result = LoadOwnTypeLibrary(module, library); FAILED(result)) return result;
    TLIBATTR* attributes = nullptr;
    if (HRESULT result = library->GetLibAttr(&attributes); FAILED(result)) return result;
    // The result is kept so that the attributes, which belong to the library, are released on
    // success and failure alike.
    const HRESULT result = UnRegisterTypeLib(attributes->guid, attributes->wMajorVerNum, attributes->wMinorVerNum,
                                             attributes->lcid, attributes->syskind);
    library->ReleaseTLibAttr(attributes);
    return result;
}

}  // namespace

HRESULT ServerRegistration::Register() {
    HRESULT result = RunScript(IDR_APPID, nullptr, true);
    if (SUCCEEDED(result)) result = RunClassScripts(true);
    if (SUCCEEDED(result)) result = RegisterOwnTypeLibrary();
    // When the excepted code gets through, the stages after the failing one were skipped, and the
    // sidebar's result replaces the code as the return value.
    if (FAILED(result) && result != PassesToSidebar) return result;

    Bstr title(L"Tavrino");
    Bstr description(L"RSS creeping line");
    Bstr icon(L"");
    if (!title || !description || !icon) return E_OUTOFMEMORY;
    return SidebarRegistration::Register(__uuidof(TavrinoGadget), title.Get(), description.Get(), icon.Get(),
                                         VARIANT_FALSE);
}

HRESULT ServerRegistration::Unregister() {
    // Returns nothing, so an absent or failing sidebar host cannot stop the registry clean-up.
    SidebarRegistration::Unregister(__uuidof(TavrinoGadget));
    HRESULT result = RunClassScripts(false);
    if (SUCCEEDED(result)) result = UnregisterOwnTypeLibrary();
    if (SUCCEEDED(result)) result = RunScript(IDR_APPID, nullptr, false);
    return result;
}
