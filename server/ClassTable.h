#pragma once
#include "kit/ClassObject.h"
#include <memory>
#include <span>

// The module's classes in table order: the ticker control, then the options
// page. Registration and unregistration visit them in this order.
class ClassTable {
public:
    struct Row {
        const CLSID& ClassId;
        ClassObject::Creator Create;
        UINT Script;            // the REGISTRY resource of the class
        const wchar_t* OleMisc;  // the OLEMISC replacement, or null when the script has none
        std::unique_ptr<ClassObject> Object;
    };

    ClassTable() = delete;

    // The class object of a class, made on first use under the module's lock.
    static HRESULT GetClassObject(REFCLSID classId, REFIID iid, void** out);

    static std::span<Row> Rows();
};
