// Allocation failures injected into every allocation of a call, at each of
// the control's boundaries: the call ends in its documented result, never in
// an exception or a crash, and the control goes on working afterwards.
#include "kit/Bstr.h"
#include "kit/ComPtr.h"
#include "settings/DefaultFeedUrl.h"
#include "platform/WideText.h"
#include "ticker/TavrinoGadget.h"
#include "tests/support/AllocationFailure.h"
#include "tests/support/ComApartment.h"
#include "tests/support/HostStream.h"
#include "tests/support/MessagePump.h"
#include "tests/support/TimeBudget.h"
#include <gtest/gtest.h>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
const Bytes Example = {0x10, 0x07, 0, 0, 0x04, 0, 0, 0, 0x61, 0, 0, 0, 0x40, 0x77, 0x1B, 0, 0, 0, 0, 0, 0, 0, 0, 0};


Bytes SavedBytes(IPersistStreamInit* persist) {
    ComPtr<IStream> stream = StreamOf({});
    if (FAILED(persist->Save(stream.Get(), FALSE))) return {};
    return BytesOf(stream.Get());
}

// The type library, registered from the build for the test's life, so that
// late-bound calls work as they do for a script host.
class RegisteredTypeLibrary {
public:
    RegisteredTypeLibrary() {
        if (FAILED(LoadTypeLibEx(TAVRINO_TYPE_LIBRARY_PATH, REGKIND_NONE, library_.Put()))) return;
        TLIBATTR* attributes = nullptr;
        if (FAILED(library_->GetLibAttr(&attributes))) return;
        kind_ = attributes->syskind;
        library_->ReleaseTLibAttr(attributes);
        registered_ = SUCCEEDED(RegisterTypeLib(library_.Get(), const_cast<LPOLESTR>(TAVRINO_TYPE_LIBRARY_PATH), nullptr));
    }
    ~RegisteredTypeLibrary() {
        if (registered_) UnRegisterTypeLib(LIBID_TavrinoLib, 1, 0, 0, kind_);
    }
    bool Registered() const { return registered_; }

private:
    ComPtr<ITypeLib> library_;
    SYSKIND kind_ = SYS_WIN32;
    bool registered_ = false;
};

// Runs a call with memory running out after k allocations on this thread,
// for k = 0, 1, ... until the call no longer runs out; check(ranOut) runs
// after each, once memory is back. Returns how many allocations the call makes.
template <class Call, class Check>
size_t EveryAllocation(Call&& call, Check&& check) {
    for (size_t k = 0;; ++k) {
        bool ranOut = false;
        {
            AllocationFailure exhausted(k);
            call(exhausted);
            ranOut = exhausted.Failures() > 0;
        }
        check(ranOut);
        if (!ranOut) return k;
    }
}

class ControlFaultTest : public testing::Test {
protected:
    void SetUp() override { Make(); }

    void Make() {
        control.Reset();
        persist.Reset();
        ASSERT_EQ(TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), control.PutVoid()), S_OK);
        ASSERT_EQ(control.As(IID_IPersistStreamInit, persist), S_OK);
        gadget = static_cast<TavrinoGadget*>(control.Get());
    }

    // Hands the control the notices waiting for it, as a host's loop would.
    void DeliverNotices() {
        MSG message;
        while (PeekMessageW(&message, gadget->NotifyWindow(), 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }

    // A working control: a new list is stored and restarts the worker, the
    // settings save to exactly the documented bytes, and the ticker ticks.
    void ExpectWorking() {
        Bstr list(L"a");
        ASSERT_EQ(control->put_FeedURLs(list.Get()), S_OK);
        Bstr read;
        ASSERT_EQ(control->get_FeedURLs(read.Put()), S_OK);
        EXPECT_EQ(read.View(), L"a");
        control->put_FeedRefreshRate(30);
        control->put_DelayBetweenFeeds(0);
        control->put_SpeechSpeed(0);
        EXPECT_EQ(SavedBytes(persist.Get()), Example);
        persist->InitNew();
        DeliverNotices();
        EXPECT_TRUE(WaitForQueuedMessage(gadget->NotifyWindow(), WM_TIMER, TimeBudget::Arrival()));
    }

    static std::wstring ErrorDescription() {
        ComPtr<IErrorInfo> info;
        if (GetErrorInfo(0, info.Put()) != S_OK || !info) return L"";
        Bstr description, source;
        info->GetDescription(description.Put());
        info->GetSource(source.Put());
        GUID guid{};
        info->GetGUID(&guid);
        if (source.View() != L"Tavrino.TavrinoGadget.1" || !IsEqualGUID(guid, __uuidof(ITavrinoGadget))) return L"?";
        return std::wstring(description.View());
    }

    ComApartment apartment;
    ComPtr<ITavrinoGadget> control;
    ComPtr<IPersistStreamInit> persist;
    TavrinoGadget* gadget = nullptr;
};

TEST_F(ControlFaultTest, APropertyPutThatRunsOutOfMemoryFailsWithErrorInformationAndKeepsTheOldList) {
    Bstr list(L"http://127.0.0.1:9/one URL http://127.0.0.1:9/two URL ");
    HRESULT result = S_OK;
    const size_t allocations = EveryAllocation(
        [&](const AllocationFailure&) {
            SetErrorInfo(0, nullptr);
            result = control->put_FeedURLs(list.Get());
        },
        [&](bool ranOut) {
            Bstr read;
            control->get_FeedURLs(read.Put());
            if (result == E_OUTOFMEMORY) {
                // The old list, or the new one whose worker could not start; a script host hears why.
                EXPECT_TRUE(ranOut);
                EXPECT_TRUE(read.View() == std::wstring_view(AsWide(DefaultFeedUrl())) || read.View() == list.View());
                EXPECT_FALSE(ErrorDescription().empty());
                EXPECT_NE(ErrorDescription(), L"?");
            } else {
                // The new list, with a worker started on it.
                EXPECT_EQ(result, S_OK);
                EXPECT_EQ(read.View(), list.View());
                EXPECT_TRUE(WaitForQueuedMessage(gadget->NotifyWindow(), WM_TICKER_NEXT, TimeBudget::Arrival()));
            }
            ExpectWorking();
            Bstr reset;
            control->put_FeedURLs(reset.Get());
        });
    EXPECT_GT(allocations, 0u);
}

TEST_F(ControlFaultTest, ALateBoundPutThatFailsRaisesAScriptException) {
    RegisteredTypeLibrary library;
    ASSERT_TRUE(library.Registered());
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control.As(IID_IDispatch, dispatch), S_OK);
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(control.As(IID_ISupportErrorInfo, support), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(__uuidof(ITavrinoGadget)), S_OK);

    Bstr list(L"http://127.0.0.1:9/feed");
    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_BSTR;
    argument.bstrVal = list.Get();
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{&argument, &named, 1, 1};
    int exceptions = 0;
    HRESULT result = S_OK;
    EXCEPINFO exception{};
    EveryAllocation(
        [&](const AllocationFailure&) {
            UINT wrong = 0;
            exception = EXCEPINFO{};
            result = dispatch->Invoke(1, IID_NULL, 0, DISPATCH_PROPERTYPUT, &parameters, nullptr, &exception, &wrong);
        },
        [&](bool) {
            Bstr description = Bstr::Attach(exception.bstrDescription), source = Bstr::Attach(exception.bstrSource),
                 help = Bstr::Attach(exception.bstrHelpFile);
            if (result == DISP_E_EXCEPTION) {
                ++exceptions;
                EXPECT_EQ(exception.scode, E_OUTOFMEMORY);
                EXPECT_FALSE(description.View().empty());
                EXPECT_EQ(source.View(), L"Tavrino.TavrinoGadget.1");
            } else if (result != S_OK) {
                // The dispatch machinery itself ran out before it reached the method.
                EXPECT_EQ(result, E_OUTOFMEMORY);
            }
        });
    EXPECT_GT(exceptions, 0);
    ExpectWorking();
}

TEST_F(ControlFaultTest, LoadAndInitNewThatRunOutOfMemoryStillSucceedAndStartTheTicker) {
    struct Case {
        const char* name;
        std::function<HRESULT()> call;
    };
    ComPtr<IStream> stream;
    const Case cases[] = {
        {"Load", [&] {
             stream = StreamOf(Example);
             return persist->Load(stream.Get());
         }},
        {"InitNew", [&] { return persist->InitNew(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t allocations = EveryAllocation(
            [&](const AllocationFailure&) {
                DeliverNotices();
                EXPECT_EQ(c.call(), S_OK);
            },
            [&](bool) {
                // The list is what the stream held, or the default list: never lost, never half-read.
                const std::u16string& list = gadget->Settings().FeedList;
                EXPECT_TRUE(list == u"a" || list == DefaultFeedUrl());
                MSG message;
                EXPECT_TRUE(PeekMessageW(&message, gadget->NotifyWindow(), WM_TICKER_APPLY, WM_TICKER_APPLY, PM_NOREMOVE));
                DeliverNotices();
                ExpectWorking();
            });
        EXPECT_GT(allocations, 0u);
    }
}

TEST_F(ControlFaultTest, SaveThatRunsOutOfMemoryReportsItAndWritesTheWholeStreamNextTime) {
    Bstr list(L"a");
    control->put_FeedURLs(list.Get());
    EveryAllocation(
        [&](const AllocationFailure& exhausted) {
            ComPtr<IStream> stream = StreamOf({});
            const HRESULT result = persist->Save(stream.Get(), FALSE);
            EXPECT_TRUE(result == S_OK || (exhausted.Failures() > 0 && result == E_OUTOFMEMORY)) << std::hex << result;
        },
        [&](bool) { EXPECT_EQ(SavedBytes(persist.Get()), Example); });
}

TEST_F(ControlFaultTest, ANoticeWhoseHandlerRunsOutOfMemoryLeavesAWorkingTicker) {
    // WM_TICKER_APPLY restarts the tick timer and the feed worker inside the window procedure.
    persist->InitNew();
    const size_t allocations = EveryAllocation(
        [&](const AllocationFailure&) {
            PostMessageW(gadget->NotifyWindow(), WM_TICKER_APPLY, 0, 0);
            DeliverNotices();
        },
        [&](bool) { ExpectWorking(); });
    EXPECT_GT(allocations, 0u);
}

TEST_F(ControlFaultTest, ARunOutOfMemoryWhileCreatingFailsCleanly) {
    control.Reset();
    persist.Reset();
    const size_t allocations = EveryAllocation(
        [&](const AllocationFailure&) {
            ComPtr<ITavrinoGadget> made;
            const HRESULT result = TavrinoGadget::CreateInstance(nullptr, __uuidof(ITavrinoGadget), made.PutVoid());
            if (result == S_OK) {
                EXPECT_TRUE(made);
            } else {
                EXPECT_EQ(result, E_OUTOFMEMORY);
                EXPECT_FALSE(made);
            }
        },
        [&](bool) {});
    EXPECT_GT(allocations, 0u);
    Make();
    ExpectWorking();
}

}  // namespace
