#pragma once
#include <windows.h>

// What DllRegisterServer and DllUnregisterServer do: the registry scripts of
// the module and of each class, the type library, and the sidebar.
class ServerRegistration {
public:
    ServerRegistration() = delete;
    static HRESULT Register();
    static HRESULT Unregister();
};
