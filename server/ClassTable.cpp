/*
 * Finds a class by its CLSID in a fixed table and answers with that row's class object. The object
 * is made on the first request and kept in the row, so later requests share it. The same rows
 * supply registration with scripts and replacements.
 */
#include "server/ClassTable.h"
#include "kit/Module.h"
#include "options/TavrinoGadgetPropPage.h"
#include "resources/ResourceIds.h"
#include "ticker/TavrinoGadget.h"

namespace {

ClassTable::Row rows[] = {
    {__uuidof(TavrinoGadget), &TavrinoGadget::CreateInstance, IDR_TAVRINOGADGET, L"131473", nullptr},
    {__uuidof(TavrinoGadgetPropPage), &TavrinoGadgetPropPage::CreateInstance, IDR_TAVRINOGADGETPROPPAGE, nullptr,
     nullptr},
};

}  // namespace

std::span<ClassTable::Row> ClassTable::Rows() {
    return rows;
}

HRESULT ClassTable::GetClassObject(REFCLSID classId, REFIID iid, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    for (Row& row : rows) {
        if (!IsEqualCLSID(row.ClassId, classId)) continue;
        ClassObject* object = nullptr;
        {
            // The guard covers only the check and the creation, so two threads cannot both fill
            // the row; QueryInterface runs after it is released.
            Module::Guard guard;
            if (!row.Object) {
                try {
                    row.Object = std::make_unique<ClassObject>(row.Create);
                } catch (const std::bad_alloc&) {
                    return E_OUTOFMEMORY;
                }
            }
            object = row.Object.get();
        }
        const HRESULT result = object->QueryInterface(iid, out);
        // A success that hands out no pointer becomes a failure, so callers need not test for it.
        if (SUCCEEDED(result) && *out == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
        return result;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}
