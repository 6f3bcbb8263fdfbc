#pragma once
#include <windows.h>
#include <shobjidl.h>

struct GadgetState;
class TavrinoGadget;

// What the user does to the strip: the pointer (a click opens a link, the
// hand shows over one, the strip knows when the pointer is over it), the
// keys while the strip has the focus, and the "Pause" menu (IContextMenu)
// that the container builds with the control.
class GadgetInput : public IContextMenu {
public:
    using interface_type = IContextMenu;

    // IContextMenu
    STDMETHODIMP QueryContextMenu(HMENU menu, UINT index, UINT firstCommand, UINT lastCommand, UINT flags) override;
    STDMETHODIMP InvokeCommand(CMINVOKECOMMANDINFO* command) override;
    STDMETHODIMP GetCommandString(UINT_PTR command, UINT type, UINT* reserved, CHAR* name, UINT size) override;

    // A message of the control's window, or one a windowless host forwards;
    // true when handled, with its result.
    bool StripMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    // IOleInPlaceActiveObject::TranslateAccelerator: the keys of the strip,
    // for a container that routes keys this way.
    HRESULT StripAccelerator(LPMSG message);
    // A windowless control gets no leave notice: the pointer is looked for at each tick.
    void CheckPointerStillOver();

protected:
    ~GadgetInput() = default;

private:
    // A key pressed while the strip has the focus: Space toggles Pause,
    // Enter opens the link as a click does, Right and Left show the next
    // and the previous message, Shift+F10 and the menu key ask
    // the container for the context menu at the strip. True when it was one
    // of them (or the release of the menu key, which then goes no further).
    bool KeyMessage(UINT message, WPARAM key, LPARAM flags);
    // The pointer moved over the strip; the leave notice is asked for once.
    void PointerMoved();
    // The container's context menu at the strip's lower left corner.
    void RequestMenuAtStrip();
    // Space and the menu's "Pause", which screen readers hear of.
    void TogglePause();

    virtual GadgetState& Shared() = 0;
    virtual TavrinoGadget& Control() = 0;
};
