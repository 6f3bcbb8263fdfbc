/*
 * Connects the strip to screen readers: it raises accessibility events, hands out one accessible
 * object, and answers that object from the control's shared state.
 */
#include "ticker/GadgetAccessibility.h"
#include "ticker/TavrinoGadget.h"

void GadgetAccessibility::NotifyAccessible(DWORD event) const {
    // Events are raised against a window, so without one nothing is sent.
    if (const HWND window = Shared().control.Window()) NotifyWinEvent(event, window, OBJID_CLIENT, CHILDID_SELF);
}

LRESULT GadgetAccessibility::AccessibleObject(WPARAM flags) {
    ComPtr<TickerAccessible>& accessible = Shared().accessible;
    if (!accessible) accessible = TickerAccessible::For(*this);
    if (!accessible) return 0;
    // LresultFromObject reports failure as a negative value; that becomes 0 here, as if there were
    // no object.
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), flags, static_cast<IAccessible*>(accessible.Get()));
    return result > 0 ? result : 0;
}

void GadgetAccessibility::DisconnectAccessible() {
    if (Shared().accessible) Shared().accessible->Disconnect();
}

const TickerState& GadgetAccessibility::Ticker() const {
    return Shared().ticker;
}

HWND GadgetAccessibility::TickerWindow() const {
    return Shared().control.Window();
}

void GadgetAccessibility::OpenCurrentLink() {
    Control().OpenMessageLink();
}

void GadgetAccessibility::TakeFocus() {
    ControlState& control = Shared().control;
    control.UIActivate();
    // Without a window of its own the strip is only UI activated.
    if (const HWND window = control.Window(); window != nullptr && GetFocus() != window) SetFocus(window);
}
