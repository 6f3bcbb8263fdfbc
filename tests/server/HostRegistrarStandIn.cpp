// A stand-in for the sidebar host's registrar object, as a COM server of its
// own, registered only in the tests' Wine prefix. It records every call by
// method number, with its arguments, as one line of the file named by
// TAVRINO_HOST_LOG, and refuses the methods named in TAVRINO_HOST_REFUSE
// (a comma-separated list such as "8" or "plugin7,9") with HostRefusal.
#include "kit/ClassObject.h"
#include "kit/Implements.h"
#include "kit/Module.h"
#include "kit/Registrar.h"
#include "server/HostInterfaces.h"
#include <cstdio>
#include <string>

// Only for the stand-in's own interface table; the module under test never asks for it.
__CRT_UUID_DECL(IHostPluginRegistration, 0x5D7A3C51, 0x1E0B, 0x4C6B, 0x9B, 0x61, 0x0E, 0x2F, 0x44, 0x83, 0x17, 0xA9)

namespace {

constexpr HRESULT HostRefusal = static_cast<HRESULT>(0x80040208);

std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    // When the buffer is too small the function returns the size it needs instead of the length
    // written, so a result of 1024 or more means there is no text to use.
    return length > 0 && length < 1024 ? std::wstring(buffer, length) : std::wstring();
}

void Log(const std::wstring& line) {
    const std::wstring path = Environment(L"TAVRINO_HOST_LOG");
    if (path.empty()) return;
    // The first call only measures. The length is passed explicitly, so the size counts no
    // terminator and the string gets exactly the converted bytes.
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.c_str(), int(line.size()), text.data(), size, nullptr, nullptr);
    // Opened for appending and closed again for every line, so the test can read and delete the
    // log between calls.
    if (FILE* file = _wfopen(path.c_str(), L"ab")) {
        std::fprintf(file, "%s\n", text.c_str());
        std::fclose(file);
    }
}

HRESULT Answer(const std::wstring& method) {
    // Commas around both the list and the name make only whole entries match: with "plugin7,9" the
    // text searched is ",plugin7,9,", where ",9," is found but ",7," is not.
    const std::wstring refused = L"," + Environment(L"TAVRINO_HOST_REFUSE") + L",";
    return refused.find(L"," + method + L",") != std::wstring::npos ? HostRefusal : S_OK;
}

std::wstring Text(BSTR text) {
    // A null BSTR is legal and would otherwise look like an empty string; it gets a text of its
    // own in the log.
    return text ? std::wstring(text, SysStringLen(text)) : L"(null)";
}

// Writes the type in hex and, for an array of variants, its shape and elements as well. Any other
// type ends after the vt part.
std::wstring Describe(const VARIANT& value) {
    wchar_t head[64];
    swprintf(head, 64, L"vt=%#x", unsigned(value.vt));
    std::wstring result = head;
    if (value.vt != (VT_ARRAY | VT_VARIANT) || value.parray == nullptr) return result;
    SAFEARRAY* array = value.parray;
    // These starting bounds describe an empty array: the count is -1 - 0 + 1 = 0 and the loop
    // below does not run.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    swprintf(head, 64, L" dims=%u lbound=%ld count=%ld", SafeArrayGetDim(array), long(lower), long(upper - lower + 1));
    result += head;
    for (LONG index = lower; index <= upper; ++index) {
        VARIANT element;
        VariantInit(&element);
        // The element arrives as a copy that belongs to this loop, which is why it is cleared at
        // the end of each round.
        SafeArrayGetElement(array, &index, &element);
        // A space before the first element and a bar before each later one, so six elements are
        // parted by five bars.
        result += index == lower ? L" " : L"|";
        result += element.vt == VT_BSTR ? Text(element.bstrVal) : L"(not a BSTR)";
        VariantClear(&element);
    }
    return result;
}

// The host's slots 3 to 6, which the module never calls.
template <class Interface>
class WithUnusedSlots : public Interface {
public:
    using interface_type = Interface;
    STDMETHODIMP Unused3() override { return E_NOTIMPL; }
    STDMETHODIMP Unused4() override { return E_NOTIMPL; }
    STDMETHODIMP Unused5() override { return E_NOTIMPL; }
    STDMETHODIMP Unused6() override { return E_NOTIMPL; }
};

// The object handed out by GetRegistrationInterface. Its method is number 7 as well, so it logs
// and refuses under "plugin7" to stay distinct from the registrar's own 7.
class StandInPlugin final : public implements<StandInPlugin, WithUnusedSlots<IHostPluginRegistration>> {
public:
    STDMETHODIMP RegisterPlugin(BSTR componentId, VARIANT_BOOL flag) override {
        Log(L"plugin7 " + Text(componentId) + L" " + std::to_wstring(int(flag)));
        return Answer(L"plugin7");
    }
};

// Each method logs before it asks Answer, so a refused call still appears in the log.
class StandInRegistrar final : public implements<StandInRegistrar, WithUnusedSlots<IHostRegistrar>> {
public:
    STDMETHODIMP StartComponentRegistration(BSTR componentId, VARIANT description) override {
        Log(L"7 " + Text(componentId) + L" " + Describe(description));
        return Answer(L"7");
    }
    STDMETHODIMP GetRegistrationInterface(BSTR kind, IUnknown** registration) override {
        Log(L"8 " + Text(kind));
        if (registration == nullptr) return E_POINTER;
        *registration = nullptr;
        // The out pointer is already null here, so a refusal leaves the caller nothing to release.
        if (HRESULT refused = Answer(L"8"); FAILED(refused)) return refused;
        return StandInPlugin::CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(registration));
    }
    STDMETHODIMP FinishComponentRegistration() override {
        Log(L"9");
        return Answer(L"9");
    }
    STDMETHODIMP UnregisterComponent(BSTR componentId) override {
        Log(L"10 " + Text(componentId));
        return Answer(L"10");
    }
};

ClassObject classObject(&StandInRegistrar::CreateInstance);

HRESULT RunOwnScript(bool registering) {
    std::wstring module;
    if (HRESULT result = Module::FileName(module); FAILED(result)) return result;
    Registrar registrar;
    registrar.AddReplacement(L"MODULE", module);
    const std::u16string_view script =
        u"HKCR { NoRemove CLSID { ForceRemove '{AC129136-EB1C-4FFF-B0A2-6D6761BE4138}' = s 'Sidebar registrar stand-in' "
        u"{ InprocServer32 = s '%MODULE%' { val ThreadingModel = s 'Apartment' } } } }";
    return registering ? registrar.RegisterScript(script) : registrar.UnregisterScript(script);
}

}  // namespace

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Only one class is served, and the out pointer was nulled first, so a caller with another
    // class id gets null along with the error.
    if (!IsEqualCLSID(classId, ClsidHostRegistrar)) return CLASS_E_CLASSNOTAVAILABLE;
    return classObject.QueryInterface(iid, out);
}

STDAPI DllCanUnloadNow() {
    return Module::LockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return RunOwnScript(true);
}

STDAPI DllUnregisterServer() {
    return RunOwnScript(false);
}
