/*
 * Loads the gadget's DLL through ControlLoader, once from beside the test program and once from a
 * path where none is expected. Success must yield a working object and make the property page's
 * class creatable through COM; failure must leave no object and an error that names the path.
 */
#include "resources/TavrinoLib.h"
#include "tests/support/ComApartment.h"
#include <ocidl.h>
#include "tools/tavrino-host/ControlLoader.h"
#include <gtest/gtest.h>

namespace {

TEST(ControlLoader, MakesTheGadgetFromTheDllBesideTheProgram) {
    // Declared first so that it is destroyed last, after the COM pointers below have released
    // their objects.
    ComApartment apartment;
    const std::wstring beside = ControlLoader::BesideProgram();
    // "\Tavrino.dll" is 12 characters; with a shorter path the subtraction below would wrap and
    // substr would throw.
    ASSERT_GT(beside.size(), 12u);
    EXPECT_EQ(beside.substr(beside.size() - 12), L"\\Tavrino.dll");
    ControlLoader loader;
    ComPtr<IUnknown> control;
    std::wstring error;
    ASSERT_EQ(loader.CreateFrom(beside, control, error), S_OK) << std::string(error.begin(), error.end());
    EXPECT_EQ(loader.Source(), beside);
    ComPtr<IPersist> persist;
    ASSERT_EQ(control.As(IID_IPersist, persist), S_OK);
    CLSID id{};
    persist->GetClassID(&id);
    EXPECT_TRUE(IsEqualCLSID(id, __uuidof(TavrinoGadget)));
    // The frame makes the page by its class, as COM knows it in this process now.
    ComPtr<IPropertyPage> page;
    EXPECT_EQ(CoCreateInstance(__uuidof(TavrinoGadgetPropPage), nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               page.PutVoid()),
              S_OK);
}

TEST(ControlLoader, AMissingDllIsNamedInTheMessage) {
    ComApartment apartment;
    ControlLoader loader;
    ComPtr<IUnknown> control;
    std::wstring error;
    const std::wstring missing = L"C:\\nowhere\\Tavrino.dll";
    EXPECT_TRUE(FAILED(loader.CreateFrom(missing, control, error)));
    EXPECT_FALSE(control);
    EXPECT_NE(error.find(missing), std::wstring::npos);
}

}  // namespace
