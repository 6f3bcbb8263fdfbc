/*
 * Registers a whole window as one tooltip tool without a fixed text, then supplies the text on
 * demand. The tooltip control sends TTN_GETDISPINFOW to that window, and TooltipText answers it
 * from the ticker's current state. The tooltip's handle and the text's buffer both live in the
 * shared GadgetState.
 */
#include "ticker/GadgetTooltip.h"
#include "kit/Module.h"
#include "platform/LocalOffset.h"
#include "platform/WideText.h"
#include "ticker/ComposedText.h"
#include "ticker/GadgetState.h"
#include <commctrl.h>
#include <string>

void GadgetTooltip::MakeTooltip(HWND window) {
    WindowHandle& tooltip = Shared().tooltip;
    INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&classes);
    tooltip.Reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr,
                                  Module::Instance(), nullptr));
    if (!tooltip) return;
    // The text is asked for each time the tip shows: the message under the pointer.
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // TTF_SUBCLASS lets the tooltip watch the window's mouse messages itself, so none need
    // relaying; TTF_IDISHWND makes uId a window handle, not a number.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip.Get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Lines break where the text has them.
    SendMessageW(tooltip.Get(), TTM_SETMAXTIPWIDTH, 0, 600);
}

bool GadgetTooltip::TooltipText(LPARAM notice) {
    GadgetState& state = Shared();
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(notice);
    if (!state.tooltip || info == nullptr || info->hdr.hwndFrom != state.tooltip.Get() || info->hdr.code != TTN_GETDISPINFOW)
        return false;
    POINT cursor{};
    const HWND window = state.control.Window();
    const FeedMessage& message = window != nullptr && GetCursorPos(&cursor) && ScreenToClient(window, &cursor)
                                     ? state.ticker.MessageAt(state.StripWidth(), state.PointerX(cursor.x))
                                     : state.ticker.CurrentMessage();
    std::u16string text;
    // During the wait the text stays empty, and a tooltip given an empty text does not appear.
    if (!state.ticker.WaitingBetweenMessages())
        for (const std::u16string& line : MessageDetails(message, LocalOffsetMinutes()))
            text += (text.empty() ? u"" : u"\r\n") + line;
    // The tooltip reads lpszText after this method returns, so the buffer must outlive the call; a
    // local string would dangle.
    state.tooltipText = std::wstring(AsWide(text));
    info->lpszText = state.tooltipText.data();
    info->hinst = nullptr;
    return true;
}
