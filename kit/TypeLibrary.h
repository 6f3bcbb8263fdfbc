#pragma once
#include <oaidl.h>
#include <vector>

// A registered type library, found by its identifier and version. It is
// loaded from the registry on first use (for the caller's locale) and the type
// information taken from it is kept for the module's life.
class TypeLibrary {
public:
    TypeLibrary(const GUID& libraryId, WORD major, WORD minor) : libraryId_(libraryId), major_(major), minor_(minor) {}
    TypeLibrary(const TypeLibrary&) = delete;
    TypeLibrary& operator=(const TypeLibrary&) = delete;
    // Kept on purpose: at process exit the automation run time may be gone.
    ~TypeLibrary() = default;

    // The type information of an interface or class of the library, with a
    // reference for the caller; the failure of the registry lookup otherwise.
    HRESULT TypeInfoOf(REFGUID guid, LCID locale, ITypeInfo** out);

    // Lets go of what is held; for a module that is being unloaded.
    void ReleaseAll();

private:
    struct Held {
        GUID guid;
        ITypeInfo* info;
    };
    const GUID libraryId_;
    const WORD major_, minor_;
    std::vector<Held> held_;
};
