/*
 * Parses a registry script into a tree and walks that tree against the registry, creating or
 * removing keys. Both directions pass through Run, which parses the text with the collected
 * replacements, resolves the root names and then recurses key by key; a script held as a resource
 * is first converted from UTF-8 to UTF-16. Replacements must therefore be added before a script is
 * run. The recursion carries a topLevel flag, true just for keys directly under a root, which
 * decides whether the protected names are spared.
 */
#include "kit/Registrar.h"
#include "platform/RegistryKeyHandle.h"
#include "platform/WideText.h"

namespace {

HRESULT FromStatus(LSTATUS status) {
    return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
}

// Matches the short or the long spelling without regard to case, so hkcr and HKEY_CLASSES_ROOT
// give the same key. Null stands for a name not in the table; Run tests for it before touching the
// registry.
HKEY RootKey(std::u16string_view name) {
    struct Root {
        std::u16string_view shortName, longName;
        HKEY key;
    };
    static const Root roots[] = {
        {u"HKCR", u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {u"HKCU", u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {u"HKLM", u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    };
    for (const Root& root : roots) {
        if (CompareStringOrdinal(AsWide(name.data()), int(name.size()), AsWide(root.shortName.data()),
                                 int(root.shortName.size()), TRUE) == CSTR_EQUAL ||
            CompareStringOrdinal(AsWide(name.data()), int(name.size()), AsWide(root.longName.data()),
                                 int(root.longName.size()), TRUE) == CSTR_EQUAL)
            return root.key;
    }
    return nullptr;
}

HRESULT SetValue(HKEY key, const RegistryValue& value) {
    // A null name addresses the key's default value.
    const wchar_t* name = value.Name.empty() ? nullptr : AsWide(value.Name.c_str());
    if (value.Type == RegistryValue::Kind::Number) {
        const DWORD number = value.Number;
        return FromStatus(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number)));
    }
    // REG_SZ data counts its terminating zero: 'Apartment' has 9 characters, so (9 + 1) * 2 = 20
    // bytes.
    const DWORD bytes = static_cast<DWORD>((value.Text.size() + 1) * sizeof(wchar_t));
    return FromStatus(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.Text.c_str()), bytes));
}

// Protected names count only directly under a root: "CLSID" below a ProgID is an ordinary key.
bool MayDelete(const std::u16string& name, bool topLevel) {
    return !topLevel || !IsProtectedRegistryKey(name);
}

// A tree that is already gone counts as removed. A protected top-level name is left alone with
// success, so registration goes on to open that key as it stands.
HRESULT DeleteTree(HKEY parent, const std::u16string& name, bool topLevel) {
    if (!MayDelete(name, topLevel)) return S_OK;
    const LSTATUS status = RegDeleteTreeW(parent, AsWide(name.c_str()));
    return status == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(status);
}

HRESULT RegisterKey(HKEY parent, const RegistryKey& key, bool topLevel) {
    if (key.Mark == RegistryMark::ForceRemove) {
        if (HRESULT result = DeleteTree(parent, key.Name, topLevel); FAILED(result)) return result;
    }
    RegistryKeyHandle opened;
    // Opens the key when it exists and creates it otherwise, which is why a ForceRemove tree has
    // to go first: its old content would survive.
    HRESULT result = FromStatus(RegCreateKeyExW(parent, AsWide(key.Name.c_str()), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                KEY_READ | KEY_WRITE, nullptr, opened.Put(), nullptr));
    if (FAILED(result)) return result;
    if (key.Default && FAILED(result = SetValue(opened.Get(), *key.Default))) return result;
    for (const RegistryValue& value : key.Values) {
        if (FAILED(result = SetValue(opened.Get(), value))) return result;
    }
    for (const RegistryKey& subkey : key.Subkeys) {
        if (FAILED(result = RegisterKey(opened.Get(), subkey, false))) return result;
    }
    return S_OK;
}

HRESULT UnregisterKey(HKEY parent, const RegistryKey& key, bool topLevel) {
    if (key.Mark == RegistryMark::ForceRemove) return DeleteTree(parent, key.Name, topLevel);
    RegistryKeyHandle opened;
    const LSTATUS status = RegOpenKeyExW(parent, AsWide(key.Name.c_str()), 0, KEY_READ | KEY_WRITE, opened.Put());
    if (status == ERROR_FILE_NOT_FOUND) return S_OK;  // nothing of it left to remove
    if (status != ERROR_SUCCESS) return FromStatus(status);
    // Children go first, because RegDeleteKeyW refuses a key that still has subkeys.
    for (const RegistryKey& subkey : key.Subkeys) {
        if (HRESULT result = UnregisterKey(opened.Get(), subkey, false); FAILED(result)) return result;
    }
    // The listed subkeys have been processed by now; the key itself and its values stay.
    if (key.Mark == RegistryMark::NoRemove) return S_OK;
    for (const RegistryValue& value : key.Values) {
        const LSTATUS deleted = RegDeleteValueW(opened.Get(), AsWide(value.Name.c_str()));
        if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND) return FromStatus(deleted);
    }
    // Counted after the listed subkeys were handled, so any that remain keep this key alive.
    // Leftover values do not: they go with the key.
    DWORD subkeys = 0;
    if (HRESULT result = FromStatus(RegQueryInfoKeyW(opened.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
        FAILED(result))
        return result;
    if (subkeys != 0 || !MayDelete(key.Name, topLevel)) return S_OK;
    // The opened handle still refers to the key here; Windows completes the deletion once the last
    // handle is closed.
    const LSTATUS deleted = RegDeleteKeyW(parent, AsWide(key.Name.c_str()));
    return deleted == ERROR_FILE_NOT_FOUND ? S_OK : FromStatus(deleted);
}

}  // namespace

void Registrar::AddReplacement(std::wstring_view name, std::wstring_view value) {
    replacements_.push_back({std::u16string(AsUtf16(name)), std::u16string(AsUtf16(value))});
}

HRESULT Registrar::Run(std::u16string_view text, bool registering) {
    std::string error;
    std::optional<RegistryScript> script;
    try {
        script = ParseRegistryScript(text, replacements_, error);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (!script) return DISP_E_EXCEPTION;
    // Every root is checked before anything is written.
    for (const RegistryRoot& root : script->Roots) {
        if (RootKey(root.Name) == nullptr) return DISP_E_EXCEPTION;
    }
    for (const RegistryRoot& root : script->Roots) {
        for (const RegistryKey& key : root.Keys) {
            const HRESULT result = registering ? RegisterKey(RootKey(root.Name), key, true)
                                               : UnregisterKey(RootKey(root.Name), key, true);
            // The first failure ends the run; keys already processed stay as they are.
            if (FAILED(result)) return result;
        }
    }
    return S_OK;
}

HRESULT Registrar::RunResource(HMODULE module, UINT id, bool registering) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), L"REGISTRY");
    if (found == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    HGLOBAL loaded = LoadResource(module, found);
    const DWORD size = SizeofResource(module, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    if (bytes == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    std::u16string text;
    // An empty resource skips the conversion, which rejects a length of 0, and runs as a script
    // without roots.
    if (size > 0) {
        // This first call just measures. Malformed UTF-8 makes it fail instead of being replaced,
        // so a damaged script writes nothing.
        const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, int(size), nullptr, 0);
        if (units <= 0) return HRESULT_FROM_WIN32(GetLastError());
        text.resize(units);
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, int(size), AsWide(text.data()), units);
    }
    return Run(text, registering);
}
