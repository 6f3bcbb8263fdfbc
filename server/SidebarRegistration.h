#pragma once
#include <oaidl.h>

// The conversation with the sidebar host's registrar object. Results of the
// host's calls are the host's; the module only passes them on.
class SidebarRegistration {
public:
    SidebarRegistration() = delete;

    // Announces the component as a display plug-in: method 7 with the
    // component identifier and the description array, method 8 for the
    // plug-in registration, its method 7 with the flag, then method 9. A
    // failure after method 7 withdraws the component again (method 10).
    static HRESULT Register(REFCLSID component, BSTR title, BSTR description, BSTR icon, VARIANT_BOOL flag);

    // Withdraws the component (method 10); every failure is ignored.
    static void Unregister(REFCLSID component);
};
