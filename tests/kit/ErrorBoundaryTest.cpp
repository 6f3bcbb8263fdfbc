// What the error boundary does with a C++ exception: the documented result
// for the caller, and one line on the debug output that names the exception
// (type and message) and where it was caught (the COM method, or the window
// message).
#include "kit/ControlHooks.h"
#include "kit/ControlState.h"
#include "kit/ErrorBoundary.h"
#include "kit/Implements.h"
#include "kit/MessageWindow.h"
#include "kit/ViewObject.h"
#include "platform/ComFailure.h"
#include "tests/support/ComApartment.h"
#include "tests/support/DebugCapture.h"
#include <gtest/gtest.h>
#include <iostream>
#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One row of the table that drives the tests: what is thrown, the result the caller must get and
// the pieces of text the debug line must hold. The name becomes part of the test's name, so it
// keeps to letters, digits and underscores.
struct Fault {
    const char* name;
    std::function<void()> raise;
    HRESULT result;
    std::vector<std::string> said;  // what the line must hold
};

const Fault Faults[] = {
    {"logic_error", [] { throw std::runtime_error("feed list torn"); }, E_UNEXPECTED,
     {"std::runtime_error", "\"feed list torn\""}},
    {"com_failure", [] { throw ComFailure(E_ACCESSDENIED); }, E_ACCESSDENIED, {"ComFailure", "0x80070005"}},
    {"out_of_memory", [] { throw std::bad_alloc(); }, E_OUTOFMEMORY, {"std::bad_alloc", "result 0x8007000E"}},
    {"not_an_exception_class", [] { throw 7; }, E_UNEXPECTED, {"caught int in", "result 0x8000FFFF"}},
};

// A COM method of ours whose body throws.
HRESULT FaultyMethod(const Fault& fault) {
    // The boundary is entered directly in this function, which is why the debug line is expected
    // to name FaultyMethod. The S_OK is not reached, since each row of the table throws.
    return ComBoundary([&] {
        fault.raise();
        return S_OK;
    });
}

// The one line the debug output heard, or what it heard instead.
std::string OneLine(DebugCapture& debug) {
    // Anything but exactly one line is returned as a count with the lines in brackets, such as "0
    // lines:". That text does not end in a line break, so ExpectLine fails and shows what was
    // heard.
    const std::vector<std::string> lines = debug.Lines();
    if (lines.size() == 1) return lines[0];
    std::string all = std::to_string(lines.size()) + " lines:";
    for (const std::string& line : lines) all += " [" + line + "]";
    return all;
}

class ErrorBoundary : public testing::TestWithParam<Fault> {
protected:
    // Checks the captured line for the row's own pieces, for the place where the exception was
    // caught and for the closing line break.
    void ExpectLine(const std::string& where) {
        const std::string line = OneLine(debug);
        std::cout << line;
        for (const std::string& part : GetParam().said) EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;
        EXPECT_NE(line.find(where), std::string::npos) << where << " in " << line;
        EXPECT_EQ(line.back(), '\n');
    }

    ComApartment apartment;
    DebugCapture debug;
};

// A control of the kit's pieces whose frame throws.
class FaultyControl final : public implements<FaultyControl, view_object<FaultyControl>,
                                              via<IViewObject2, view_object<FaultyControl>>,
                                              via<IViewObject, view_object<FaultyControl>>>,
                            private ControlHooks {
public:
    FaultyControl() : state_(CLSID_NULL, *this) {}
    ControlState& State() { return state_; }
    // Must point to a row before the first draw, because OnDraw uses it without a check.
    const Fault* fault = nullptr;

    // Throws from the innermost step of a draw, so the exception has to travel out through the
    // kit's own drawing code.
    HRESULT OnDraw(HDC, const RECT&) override {
        fault->raise();
        return S_OK;
    }

private:
    bool OnMessage(UINT, WPARAM, LPARAM, LRESULT&) override { return false; }
    HRESULT OnSetClientSite() override { return S_OK; }
    IUnknown* ControlUnknown() override { return ControllingUnknown(); }

    ControlState state_;
};

}  // namespace

TEST_P(ErrorBoundary, InAComMethodGivesItsResultAndNamesTheMethod) {
    EXPECT_EQ(FaultyMethod(GetParam()), GetParam().result);
    ExpectLine("FaultyMethod");
}

TEST_P(ErrorBoundary, InAWindowProcedureLeavesTheMessageToTheDefaultAndNamesTheMessage) {
    MessageWindow window;
    ASSERT_TRUE(window.Create([&](UINT message, WPARAM, LPARAM, LRESULT& result) {
        // Messages that arrive while the window is created or destroyed must pass unharmed; only
        // the test's own one throws. WM_APP is 0x8000, so this is the 0x8005 expected in the line.
        if (message != WM_APP + 5) return false;
        GetParam().raise();
        result = 1;
        return true;
    }));
    // The callback throws before it sets the result to 1, so the 0 is the default procedure's
    // answer to an application message.
    EXPECT_EQ(SendMessageW(window.Handle(), WM_APP + 5, 0, 0), 0);
    ExpectLine("message 0x8005 of a window of class TavrinoMessageWindow");
    window.Destroy();
}

TEST_P(ErrorBoundary, InTheDrawPathIsTheResultOfTheDraw) {
    ComPtr<IViewObject> view;
    ASSERT_EQ(FaultyControl::CreateInstance(nullptr, IID_IViewObject, view.PutVoid()), S_OK);
    // The interface pointer is cast down one base at a time, from IViewObject to IViewObjectEx to
    // the view_object piece and then to the control, to reach the member that CreateInstance gives
    // no way to set.
    static_cast<FaultyControl*>(static_cast<view_object<FaultyControl>*>(static_cast<IViewObjectEx*>(view.Get())))->fault =
        &GetParam();
    // A memory device context is enough: the control throws before it paints anything.
    HDC dc = CreateCompatibleDC(nullptr);
    const RECTL bounds{0, 0, 100, 16};
    EXPECT_EQ(view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0),
              GetParam().result);
    DeleteDC(dc);
    ExpectLine("Draw");
}

// Runs each test once per row and ends its name with the row's, as in
// "InTheDrawPathIsTheResultOfTheDraw/com_failure".
INSTANTIATE_TEST_SUITE_P(Faults, ErrorBoundary, testing::ValuesIn(Faults),
                         [](const testing::TestParamInfo<Fault>& info) { return std::string(info.param.name); });
