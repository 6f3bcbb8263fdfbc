#pragma once
#include "feeds/worker/FeedReader.h"
#include "kit/ComPtr.h"
#include "kit/ControlHooks.h"
#include "kit/ControlState.h"
#include "kit/MessageWindow.h"
#include "platform/TickTimer.h"
#include "platform/WindowHandle.h"
#include "settings/FeedSettings.h"
#include "ticker/MessageHistory.h"
#include "ticker/TickerAccessible.h"
#include "ticker/TickerCanvas.h"
#include "ticker/TickerState.h"
#include <cstdint>
#include <memory>
#include <string>

// The one state of the ticker control, which its pieces read and change:
// the kit's control state, the ticker's rules and the messages shown, the
// drawing resources, the settings, the notification window with its timers,
// the feed reader, the host's site, the pointer's tooltip and the object
// that screen readers hold. The pieces keep nothing of their own.
struct GadgetState {
    GadgetState(const CLSID& classId, ControlHooks& hooks) : control(classId, hooks) {}

    // The width of the strip as the view stands.
    int64_t StripWidth() const { return TickerCanvas::StripWidth(control.ViewWidth()); }
    // A pointer's x in the client area the control's messages use, from the strip's left edge.
    int64_t PointerX(int clientX) const;

    // The notification window's timer that ends the wait between two messages (the tick timer is 0).
    static constexpr UINT_PTR WaitTimer = 1;

    ControlState control;
    TickerState ticker;
    MessageHistory history;
    TickerCanvas canvas;
    HCURSOR handCursor = nullptr;
    // Changed since the host last saved.
    bool dirty = false;
    FeedSettings settings;
    MessageWindow notifyWindow;
    TickTimer tickTimer;
    std::unique_ptr<FeedReader> reader;
    // What IObjectWithSite was given.
    ComPtr<IUnknown> site;
    bool trackingLeave = false;
    WindowHandle tooltip;
    std::wstring tooltipText;
    // The message last taken was the last of its round.
    bool roundEnded = false;
    // The menu key, or F10, whose release the strip keeps to itself.
    WPARAM menuKeyDown = 0;
    ComPtr<TickerAccessible> accessible;
};
