#pragma once
#include "ticker/TickerAccessible.h"
#include <windows.h>

struct GadgetState;
class TavrinoGadget;

// What the control tells screen readers: the accessible object of its
// window (made on first request, cut off when the control goes), the events
// of a change of its name or state, and what that object reads and does
// through the control.
class GadgetAccessibility : public AccessibleTicker {
public:
    // Tells screen readers that a property of the strip changed.
    void NotifyAccessible(DWORD event) const;
    // WM_GETOBJECT for the client area: the accessible object, or 0 to leave it to the system.
    LRESULT AccessibleObject(WPARAM flags);
    // A screen reader may keep the object longer than the control lives.
    void DisconnectAccessible();

    // AccessibleTicker
    const TickerState& Ticker() const override;
    HWND TickerWindow() const override;
    void OpenCurrentLink() override;
    // Also a click's: UI activation and the keyboard focus on the strip's window.
    void TakeFocus() override;

protected:
    ~GadgetAccessibility() = default;

private:
    virtual GadgetState& Shared() = 0;
    virtual const GadgetState& Shared() const = 0;
    virtual TavrinoGadget& Control() = 0;
};
