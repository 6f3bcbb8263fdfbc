#pragma once
#include "kit/ComPtr.h"
#include "options/TavrinoGadgetPropPage.h"
#include "resources/ResourceIds.h"
#include "resources/TavrinoLib.h"
#include <gtest/gtest.h>

// The options page on the control: the reload minutes typed into its box, then Apply.
inline void ApplyFromPage(ITavrinoGadget& gadget, const wchar_t* minutes) {
    ComPtr<IPropertyPage> page;
    ASSERT_EQ(TavrinoGadgetPropPage::CreateInstance(nullptr, IID_IPropertyPage, page.PutVoid()), S_OK);
    HWND parent = CreateWindowExW(0, L"Static", L"frame", WS_POPUP, 0, 0, 500, 400, nullptr, nullptr, nullptr, nullptr);
    IUnknown* objects[] = {&gadget};
    ASSERT_EQ(page->SetObjects(1, objects), S_OK);
    const RECT rect{0, 0, 400, 320};
    ASSERT_EQ(page->Activate(parent, &rect, TRUE), S_OK);
    SetDlgItemTextW(GetWindow(parent, GW_CHILD), IDC_RELOAD_MINUTES, minutes);
    EXPECT_EQ(page->Apply(), S_OK);
    page->Deactivate();
    page->SetObjects(0, nullptr);
    DestroyWindow(parent);
}
