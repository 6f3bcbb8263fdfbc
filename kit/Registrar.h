#pragma once
#include "kit/RegistryScript.h"
#include <windows.h>
#include <string>
#include <vector>

// Carries out registry scripts: registration writes exactly the keys and
// values a script lists, unregistration removes them by the keys' marks.
//   NoRemove: created when missing, never deleted; only its listed content is processed.
//   ForceRemove: deleted with everything below it, then (at registration) written anew.
//   no mark: created or opened and its values set; at unregistration its listed
//            values are deleted, then the key if no subkeys are left.
// The protected names (AppID, CLSID, ...) directly under a root are never deleted.
class Registrar {
public:
    void AddReplacement(std::wstring_view name, std::wstring_view value);

    HRESULT RegisterScript(std::u16string_view script) { return Run(script, true); }
    HRESULT UnregisterScript(std::u16string_view script) { return Run(script, false); }
    // A script stored as a resource of type "REGISTRY" (UTF-8 or ASCII text).
    HRESULT RegisterResource(HMODULE module, UINT id) { return RunResource(module, id, true); }
    HRESULT UnregisterResource(HMODULE module, UINT id) { return RunResource(module, id, false); }

private:
    HRESULT Run(std::u16string_view script, bool registering);
    HRESULT RunResource(HMODULE module, UINT id, bool registering);

    std::vector<RegistryReplacement> replacements_;
};
