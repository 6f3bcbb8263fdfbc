#pragma once
#include <windows.h>

struct GadgetState;

// The tooltip of the control's own window: the details of the message under
// the pointer (its source, age and link), asked for each time the tip shows.
class GadgetTooltip {
public:
    // Made when the pointer first comes over the window.
    void MakeTooltip(HWND window);
    // TTN_GETDISPINFO from the tooltip: the details of the message under the pointer; false for any other notice.
    bool TooltipText(LPARAM notice);

protected:
    ~GadgetTooltip() = default;

private:
    virtual GadgetState& Shared() = 0;
};
