/*
 * Opens a message's link through the shell and shows the hand cursor where a click would do so.
 * Clicks and cursor both ask the ticker's OpensLinkAt with the same strip width, so they agree.
 */
#include "ticker/GadgetLinks.h"
#include "ticker/GadgetState.h"
#include "ticker/WebLink.h"
#include <shellapi.h>
#include <string>

void GadgetLinks::OpenMessageLink() {
    const TickerState& ticker = Shared().ticker;
    const SharedText link = ticker.CurrentMessage().Link;
    if (!ticker.OpensLink()) return;
    OpenLink(link);
}

void GadgetLinks::OpenLinkAt(int64_t x) {
    const TickerState& ticker = Shared().ticker;
    const int64_t width = Shared().StripWidth();
    const SharedText link = ticker.MessageAt(width, x).Link;
    if (!ticker.OpensLinkAt(width, x)) return;
    OpenLink(link);
}

void GadgetLinks::OpenLink(const SharedText& link) {
    // The string must outlive the call below, which reads its characters through a plain pointer.
    const std::u16string address = LinkForShell(link.View());
    ShellExecuteW(nullptr, L"open", reinterpret_cast<const wchar_t*>(address.c_str()), nullptr, nullptr, SW_SHOWNORMAL);
}

bool GadgetLinks::ShowLinkCursor() {
    const GadgetState& state = Shared();
    POINT cursor{};
    // A windowless strip measures the cursor in its site's window.
    const HWND window = state.control.Window() != nullptr ? state.control.Window() : state.control.SiteWindow();
    const bool placed = window != nullptr && GetCursorPos(&cursor) && ScreenToClient(window, &cursor);
    // If the cursor cannot be placed, the current message decides.
    const bool opens = placed ? state.ticker.OpensLinkAt(state.StripWidth(), state.PointerX(cursor.x)) : state.ticker.OpensLink();
    if (!opens) return false;
    SetCursor(state.handCursor);
    return true;
}
