#pragma once
#include <ocidl.h>
#include <olectl.h>
#include <string_view>

// What the client site and the frame pass on to the window that hosts the
// control, and what they ask of it. Everything runs on the host's thread.
class HostSiteOwner {
public:
    virtual HWND Window() const = 0;
    // Where the control stands in the window's client area.
    virtual RECT ControlRect() const = 0;

    virtual void TitleChanged(std::wstring_view title) = 0;
    virtual void PictureChanged(IPicture* picture) = 0;
    virtual void SmallestSizeChanged(SIZE size) = 0;
    virtual void LargestSizeChanged(SIZE size) = 0;
    virtual void ShowAbout(IPicture* picture, std::wstring_view text) = 0;

    // The control's picture changed while it has no window to paint in.
    virtual void ViewChanged() = 0;
    // The control asks for its property frame.
    virtual void ShowOptions() = 0;
    // The control asked to stand elsewhere; the host puts it back in its place.
    virtual void PositionRequested() = 0;
    // The control asks for its settings to be kept now.
    virtual void SaveRequested() = 0;
    // The control that has the keyboard (or none), for its accelerators.
    virtual void ActiveObjectChanged(IOleInPlaceActiveObject* object) = 0;

protected:
    ~HostSiteOwner() = default;
};
