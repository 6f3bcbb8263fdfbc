#pragma once
#include "kit/ComPtr.h"
#include "tests/support/PixelCapture.h"
#include <ocidl.h>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ContainerSite;
class ContainerFrame;

// How the test container sites its control, beyond its mode.
struct ContainerOptions {
    // Site the control through IQuickActivate instead of SetClientSite and SetAdvise.
    bool quickActivate = false;
    // Answer the windowless InvalidateRect with E_NOTIMPL, as Wine's ATL host does.
    bool refuseInvalidate = false;
};

// A container of our own that sites one control in a top-level window of
// its own, in one of the three ways a host can: active in place with the
// control's own window, active in place without a window (the container
// draws the control and forwards its messages), or not in place at all (the
// container draws the control when its view advise sink hears of a change).
// It records what the control asks of it, one line a call.
class TestContainer {
public:
    enum class Mode { Windowed, Windowless, NotInPlace };
    explicit TestContainer(Mode mode, RECT position = {0, 0, 300, 16}, ContainerOptions options = {});
    ~TestContainer();
    TestContainer(const TestContainer&) = delete;
    TestContainer& operator=(const TestContainer&) = delete;

    // Sites and activates the control as the mode says; the first failure is returned.
    HRESULT Site(IUnknown* control);
    // Deactivates, closes and unsites the control, and lets go of it.
    void Unsite();

    Mode GetMode() const { return mode_; }
    HWND Window() const { return window_; }
    const RECT& Position() const { return position_; }
    // The control's own window, when it has one.
    HWND ControlWindow() const;

    // Draws the control now, as the container would on a paint of its window.
    void Paint();
    // Runs the thread's messages until the condition holds or the time is up.
    bool PumpUntil(const std::function<bool()>& condition, DWORD milliseconds);
    // The control's pixels as the container's window shows them.
    PixelCapture Capture() const;
    // A message to the control, through its window or the windowless channel;
    // handled tells whether the control took it.
    LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam, bool* handled = nullptr);

    // Where the control asked this window for the context menu (WM_CONTEXTMENU), in screen pixels.
    const std::vector<POINT>& MenuRequests() const { return menuRequests_; }

    // The calls the control made to the container, in order, one line each.
    const std::vector<std::string>& Calls() const;
    void ClearCalls();
    int Count(const std::string& prefix) const;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();

    const Mode mode_;
    const RECT position_;
    const ContainerOptions options_;
    HWND window_ = nullptr;
    ComPtr<ContainerSite> site_;
    ComPtr<ContainerFrame> frame_;
    ComPtr<IOleObject> object_;
    ComPtr<IViewObject> view_;
    ComPtr<IOleInPlaceObject> inPlace_;
    ComPtr<IOleInPlaceObjectWindowless> windowless_;
    std::vector<POINT> menuRequests_;
};
