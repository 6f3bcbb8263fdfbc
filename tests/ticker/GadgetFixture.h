#pragma once
#include "tests/support/ComApartment.h"
#include "ticker/TavrinoGadget.h"
#include <gtest/gtest.h>

// A ticker control linked into the test, with its internals in reach: the
// test puts messages in its store and hands it the notices its threads
// would post. Waits between messages last an hour, so that no wait thread
// posts by itself; the control ends them when it goes.
class GadgetFixture : public testing::Test {
protected:
    GadgetFixture() {
        EXPECT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), gadget.PutVoid()), S_OK);
        control = static_cast<TavrinoGadget*>(gadget.Get());
        gadget->put_DelayBetweenFeeds(3600);
    }

    // Takes the notices of one kind off the control's queue and hands them to it.
    bool Dispatch(UINT notice) {
        MSG message;
        bool any = false;
        while (PeekMessageW(&message, control->NotifyWindow(), notice, notice, PM_REMOVE)) {
            DispatchMessageW(&message);
            any = true;
        }
        return any;
    }

    // Makes a message the one that scrolls, from the strip's right edge.
    void Show(const char16_t* link, const char16_t* text) {
        if (!control->ReadyForNext()) control->StartWaitBetweenMessages();
        std::vector<FeedStatus> statuses = control->Reader()->FeedStatuses();
        control->Reader()->Store().ReplaceMessages({{SharedText(link), SharedText(text)}}, statuses);
        PostMessageW(control->NotifyWindow(), WM_TICKER_NEXT, 0, 0);
        Dispatch(WM_TICKER_NEXT);
    }

    template <class Interface>
    ComPtr<Interface> As(const IID& iid) {
        ComPtr<Interface> result;
        EXPECT_EQ(gadget.As(iid, result), S_OK);
        return result;
    }

    ComApartment apartment;
    ComPtr<ITavrinoGadget> gadget;
    TavrinoGadget* control = nullptr;
};
