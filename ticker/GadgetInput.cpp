#include "ticker/GadgetInput.h"
#include "kit/ErrorBoundary.h"
#include "kit/Module.h"
#include "platform/StringResource.h"
#include "resources/ResourceIds.h"
#include "ticker/TavrinoGadget.h"
#include <windowsx.h>
#include <string>

namespace {
// WM_DPICHANGED_AFTERPARENT, which the headers declare only for newer systems.
constexpr UINT DpiChangedAfterParent = 0x02E3;
}  // namespace

bool GadgetInput::StripMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    GadgetState& state = Shared();
    switch (message) {
    case WM_LBUTTONDOWN:
        // A click also gives the strip the keyboard.
        Control().TakeFocus();
        Control().OpenLinkAt(state.PointerX(GET_X_LPARAM(lParam)));
        result = 0;
        return true;
    case WM_LBUTTONUP:
        result = 0;
        return true;
    case WM_SETCURSOR:
        if (!Control().ShowLinkCursor()) return false;
        result = 0;
        return true;
    case WM_MOUSEMOVE:
        PointerMoved();
        return false;
    case WM_MOUSELEAVE:
        state.trackingLeave = false;
        state.ticker.PointerLeft();
        result = 0;
        return true;
    case WM_DESTROY:
        // The window goes, and the pointer and the tooltip with it; a new one tracks anew.
        state.trackingLeave = false;
        state.ticker.PointerLeft();
        state.tooltip.Reset();
        return false;
    case WM_NOTIFY:
        if (!Control().TooltipText(lParam)) return false;
        result = 0;
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (!KeyMessage(message, wParam, lParam)) return false;
        result = 0;
        return true;
    case DpiChangedAfterParent:
        // The strip's window came onto a monitor of another DPI.
        state.canvas.ForgetTargetDpi();
        state.control.Redraw();
        return false;
    case WM_GETDLGCODE:
        // In a dialog, Right and Left step through the messages rather than move the focus.
        result = DLGC_WANTARROWS;
        return true;
    case WM_CONTEXTMENU:
        // From the keyboard, through the default procedure: at the strip.
        if (lParam != -1) return false;
        RequestMenuAtStrip();
        result = 0;
        return true;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lParam) != OBJID_CLIENT || state.control.Window() == nullptr) return false;
        result = Control().AccessibleObject(wParam);
        return result != 0;
    default:
        return false;
    }
}

void GadgetInput::PointerMoved() {
    GadgetState& state = Shared();
    state.ticker.PointerEntered();
    const HWND window = state.control.Window();
    if (window != nullptr && !state.tooltip) Control().MakeTooltip(window);
    if (window == nullptr || state.trackingLeave) return;
    // The leave notice also comes when the pointer leaves fast or for another window.
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof(track);
    track.dwFlags = TME_LEAVE;
    track.hwndTrack = window;
    state.trackingLeave = TrackMouseEvent(&track) != FALSE;
}

void GadgetInput::CheckPointerStillOver() {
    GadgetState& state = Shared();
    if (!state.ticker.PointerOver() || !state.control.Windowless()) return;
    const HWND site = state.control.SiteWindow();
    POINT cursor{};
    if (site == nullptr || !GetCursorPos(&cursor) || WindowFromPoint(cursor) != site || !ScreenToClient(site, &cursor) ||
        !PtInRect(&state.control.Position(), cursor))
        state.ticker.PointerLeft();
}

void GadgetInput::TogglePause() {
    Shared().ticker.TogglePause();
    Control().NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

bool GadgetInput::KeyMessage(UINT message, WPARAM key, LPARAM flags) {
    GadgetState& state = Shared();
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    if (!down) {
        // The release of the key that asked for the menu: the default
        // procedure would ask a second time.
        if (state.menuKeyDown == 0 || key != state.menuKeyDown) return false;
        state.menuKeyDown = 0;
        return true;
    }
    // A key held down repeats; only its first press counts.
    const bool repeat = (flags & (LPARAM(1) << 30)) != 0;
    const bool alone = GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    if (key == VK_APPS || (key == VK_F10 && shift && alone)) {
        state.menuKeyDown = key;
        if (!repeat) RequestMenuAtStrip();
        return true;
    }
    if (message != WM_KEYDOWN || !alone || shift) return false;
    if (key == VK_SPACE) {
        if (!repeat) TogglePause();
        return true;
    }
    if (key == VK_RETURN) {
        if (!repeat) Control().OpenMessageLink();
        return true;
    }
    if (key == VK_RIGHT || key == VK_LEFT) {
        // Held down, it steps on through the messages.
        Control().StepMessage(key == VK_RIGHT);
        return true;
    }
    return false;
}

void GadgetInput::RequestMenuAtStrip() {
    const ControlState& control = Shared().control;
    HWND container = nullptr;
    POINT corner{};
    if (const HWND window = control.Window()) {
        RECT client{};
        GetClientRect(window, &client);
        corner = POINT{client.left, client.bottom};
        ClientToScreen(window, &corner);
        container = GetParent(window);
        if (container == nullptr) return;
        SendMessageW(container, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), MAKELPARAM(corner.x, corner.y));
    } else if ((container = control.SiteWindow()) != nullptr) {
        corner = POINT{control.Position().left, control.Position().bottom};
        ClientToScreen(container, &corner);
        SendMessageW(container, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(container), MAKELPARAM(corner.x, corner.y));
    }
}

HRESULT GadgetInput::StripAccelerator(LPMSG message) {
    if (message == nullptr) return E_INVALIDARG;
    return ComBoundary([&] {
        if (message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return S_FALSE;
        // Only keys meant for the strip: its own window's, or a windowless strip's while it has the keyboard.
        const ControlState& control = Shared().control;
        const HWND window = control.Window();
        const bool ours = window != nullptr ? message->hwnd == window : control.UIActive();
        if (!ours) return S_FALSE;
        return KeyMessage(message->message, message->wParam, message->lParam) ? S_OK : S_FALSE;
    });
}

// IContextMenu ----------------------------------------------------------------

STDMETHODIMP GadgetInput::QueryContextMenu(HMENU menu, UINT, UINT firstCommand, UINT, UINT) {
    return ComBoundary([&] {
        // The string table's text is not terminated: it is copied with its length.
        const std::wstring text(StringResource(Module::Instance(), IDS_PAUSE));
        AppendMenuW(menu, MF_STRING, firstCommand, text.c_str());
        if (Shared().ticker.Paused()) CheckMenuItem(menu, firstCommand, MF_BYCOMMAND | MF_CHECKED);
        return S_OK;
    });
}

STDMETHODIMP GadgetInput::InvokeCommand(CMINVOKECOMMANDINFO* command) {
    if (command == nullptr) return E_INVALIDARG;
    // A verb is a command offset when it is no pointer to a text; "Pause" is offset 0.
    if (reinterpret_cast<UINT_PTR>(command->lpVerb) == 0) TogglePause();
    return S_OK;
}

STDMETHODIMP GadgetInput::GetCommandString(UINT_PTR, UINT, UINT*, CHAR*, UINT) {
    return E_NOTIMPL;
}
