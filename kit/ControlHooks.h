#pragma once
#include <windows.h>

// What a control built from the kit's pieces adds to their standard
// behaviour. The control implements these; the pieces and the shared
// control state call them.
class ControlHooks {
public:
    // The one draw call: a WM_PAINT of the control's window, a host's view
    // drawing and a metafile rendering all arrive here, with the bounds in
    // device pixels of the context.
    virtual HRESULT OnDraw(HDC dc, const RECT& bounds) = 0;
    // A message of the control's window, or one a windowless host forwards,
    // before the kit's standard handling; true when handled, with its result.
    virtual bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) = 0;
    // After the kit has taken a new client site (or none).
    virtual HRESULT OnSetClientSite() = 0;
    // The object as the outside sees it (the outer object when aggregated).
    virtual IUnknown* ControlUnknown() = 0;

protected:
    ~ControlHooks() = default;
};
