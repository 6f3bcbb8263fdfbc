#pragma once
#include "kit/ComPtr.h"
#include "tools/tavrino-host/HostHandles.h"
#include <string>

// Makes the gadget: through COM when its class is registered, otherwise from
// Tavrino.dll in the program's own folder through the DLL's class object, so
// that the host also runs where nothing was installed. Then the DLL's options
// page is made available to COM for this process too, for the property frame
// that makes it by its class. A DLL it loads stays loaded for the loader's
// life, which must outlast the control and the page.
class ControlLoader {
public:
    ControlLoader() = default;
    ~ControlLoader();
    ControlLoader(const ControlLoader&) = delete;
    ControlLoader& operator=(const ControlLoader&) = delete;

    // The control's IUnknown; on failure, a message that says what was tried.
    HRESULT Create(ComPtr<IUnknown>& control, std::wstring& error);
    // Where the control came from: "COM" or the DLL's path.
    const std::wstring& Source() const { return source_; }

    // Tavrino.dll beside the running program.
    static std::wstring BesideProgram();
    // The class from a given DLL, through its DllGetClassObject.
    HRESULT CreateFrom(const std::wstring& path, ComPtr<IUnknown>& control, std::wstring& error);

private:
    LibraryHandle library_;
    std::wstring source_;
    DWORD pageRegistration_ = 0;
};
