#include "kit/ControlWindow.h"
#include "kit/ErrorBoundary.h"
#include "kit/MessageWindow.h"
#include "kit/Module.h"
#include "server/ClassTable.h"
#include "server/ServerRegistration.h"
#include "ticker/TavrinoTypeLibrary.h"
#include <olectl.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        return Module::Initialize() ? TRUE : FALSE;
    }
    // Only a module that is unloaded while the process goes on lets go of
    // what it holds; at process exit the automation run time may be gone.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        TavrinoTypeLibrary().ReleaseAll();
        MessageWindow::UnregisterWindowClass();
        ControlWindow::UnregisterWindowClass();
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out) {
    return ComBoundary([&] { return ClassTable::GetClassObject(classId, iid, out); });
}

STDAPI DllCanUnloadNow() {
    return Module::LockCount() == 0 ? S_OK : S_FALSE;
}

STDAPI DllRegisterServer() {
    return ComBoundary([] { return ServerRegistration::Register(); });
}

STDAPI DllUnregisterServer() {
    return ComBoundary([] { return ServerRegistration::Unregister(); });
}
