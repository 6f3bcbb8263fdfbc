#pragma once
#include "kit/ComPtr.h"
#include <windows.h>
#include <string>

// A COM server DLL of the build, loaded by its path beside the test program,
// with its four exports.
class ServerModule {
public:
    explicit ServerModule(const wchar_t* fileName);
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    const std::wstring& Path() const { return path_; }
    HRESULT Register();
    HRESULT Unregister();
    HRESULT CanUnloadNow();
    // A new object of a class of the server, through its class object.
    ComPtr<IUnknown> Create(REFCLSID classId);

private:
    using Entry = HRESULT(STDAPICALLTYPE*)();
    Entry Export(const char* name) const;

    std::wstring path_;
    HMODULE module_;
};
