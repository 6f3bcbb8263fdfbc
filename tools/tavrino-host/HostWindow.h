#pragma once
#include "ticker/StripExtents.h"
#include "kit/ComPtr.h"
#include "kit/HandlerWindow.h"
#include "tools/tavrino-host/AppBar.h"
#include "tools/tavrino-host/FeedStatusWindow.h"
#include "tools/tavrino-host/FullScreenWatch.h"
#include "tools/tavrino-host/HostHandles.h"
#include "tools/tavrino-host/HostSite.h"
#include "tools/tavrino-host/HostSiteOwner.h"
#include "tools/tavrino-host/HostedControl.h"
#include "tools/tavrino-host/OpmlFile.h"
#include "tools/tavrino-host/StripPlacement.h"
#include "platform/Lock.h"
#include "platform/Thread.h"
#include "tools/tavrino-host/TrayIcon.h"
#include "tools/tavrino-host/WorkAreaKeeper.h"
#include <functional>
#include <optional>
#include <string>

// The host's strip: a borderless window as high as the gadget, on top of
// other windows unless the user says otherwise, with a grip on its left to
// drag it by and an edge on its right to widen it by, docked along the top or
// bottom edge of the work area or floating. The gadget stands in place
// between grip and edge. A right click shows the gadget's own menu items and
// the host's; hidden, the strip leaves an icon in the notification area
// whose click shows it again and whose menu is the strip's. The host keeps
// one option of its own for the gadget: the text stands still under the
// pointer. Every window opened from the strip stays inside the work area of
// its monitor. Docked and shown, the strip is the shell's application bar,
// so that maximised windows keep clear of it. While a full-screen application is in front on its monitor,
// the strip keeps out of its way.
class HostWindow final : public HostSiteOwner, private HandlerWindow {
public:
    // The strip's parts at 96 DPI; they scale with the DPI of the strip's monitor.
    static constexpr int GripWidth = 8;
    static constexpr int EdgeWidth = 3;
    // Menu identifiers: the gadget's items from FirstControlCommand on, then the host's.
    static constexpr UINT FirstControlCommand = 1;
    static constexpr UINT LastControlCommand = 0x7FFF;
    static constexpr UINT OptionsCommand = 0x8001;
    static constexpr UINT AboutCommandId = 0x8002;
    static constexpr UINT ExitCommand = 0x8003;
    static constexpr UINT PauseWhilePointingCommand = 0x8004;
    static constexpr UINT ImportCommand = 0x8005;
    static constexpr UINT ExportCommand = 0x8006;
    static constexpr UINT FeedStatusCommand = 0x8007;
    static constexpr UINT AlwaysOnTopCommand = 0x8008;
    static constexpr UINT StartWithWindowsCommand = 0x8009;
    static constexpr UINT HideCommand = 0x800A;
    static constexpr UINT RefreshCommand = 0x800B;
    static constexpr wchar_t ClassName[] = L"TavrinoHostWindow";

    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    // Makes the (hidden) window.
    bool Create();
    // Sites the control and has it initialised by prepare (InitNew or Load),
    // in the order the control asks for.
    HRESULT Site(IUnknown* control, const std::function<HRESULT(HostedControl&)>& prepare);
    // Shows the strip where the placement says and activates the control in
    // it; while a notice stands, the strip shows the notice instead.
    HRESULT Show(const StripPlacement& placement);
    // A strip that waits for the user's first feeds: it says how to add them
    // (the control, not yet initialised, stays inactive) until EndNotice.
    void ShowNotice(std::wstring text);
    bool AwaitingFeeds() const { return !notice_.empty(); }
    // After the options page or an import: when the control now holds feeds
    // other than its built-in one, the user's first, it starts from what it
    // holds and the strip shows it (true; result says how that went).
    bool TakeFirstFeeds(HRESULT& result);
    // The placement as it stands now, to remember.
    StripPlacement Placement() const;
    // Closes the window (as Alt+F4 and "Exit" do) after that many milliseconds.
    void CloseAfter(UINT milliseconds);

    // The host's own option, on by default, handed to the control now and at siting.
    bool PauseWhilePointing() const { return pauseWhilePointing_; }
    void SetPauseWhilePointing(bool on);
    // Above other windows, or among them; on by default.
    bool AlwaysOnTop() const { return alwaysOnTop_; }
    void SetAlwaysOnTop(bool on);
    // "Hide": the strip goes and its icon comes into the notification area;
    // false (the strip stays) when the shell has no notification area.
    bool Hide();
    // The strip again where it was, its icon gone.
    void ShowAgain();
    bool Hidden() const { return hidden_; }
    // Out of the way of a full-screen application in front on its monitor.
    bool UnderFullScreen() const { return fullScreen_.FullScreen(); }
    // Registered with the shell as an application bar (docked and shown).
    bool IsAppBar() const { return appBar_.Registered(); }
    const TrayIcon& Tray() const { return tray_; }

    // Offers a keystroke to the control that has the keyboard; true when it took it.
    bool TranslateAccelerator(MSG& message);

    // The menu as it would be shown now (the gadget's items, then the host's).
    MenuHandle BuildMenu(UINT& controlCommands) const;
    // Carries out a command of the menu.
    void RunCommand(UINT command, UINT controlCommands);

    // The frame for "Options..." (OleCreatePropertyFrame's parameters).
    void SetPropertyFrame(PropertyFrameFunction frame) { propertyFrame_ = frame; }
    // Called after the options frame closed, and when the control asks to be saved.
    std::function<void()> OnSettingsChanged;
    // Called when the window is about to close, while the control still runs.
    std::function<void()> OnClosing;

    HostedControl& Control() { return control_; }
    const HostedControl& Control() const { return control_; }
    HostSite* Site() const { return site_.Get(); }
    const std::wstring& Title() const { return title_; }
    StripLimits Limits() const { return limits_; }
    // The DPI the strip is drawn at, and the width of the grip and edge there.
    int Dpi() const { return dpi_; }
    int ChromeWidth() const { return Scaled(GripWidth) + Scaled(EdgeWidth); }
    bool OptionsOpen() const { return optionsOpen_; }
    // "Feed status...": opens the window, or brings it forward.
    void ShowFeedStatus();
    FeedStatusWindow& FeedStatus() { return feedStatus_; }

    // HostSiteOwner
    HWND Window() const override { return Handle(); }
    RECT ControlRect() const override;
    void TitleChanged(std::wstring_view title) override;
    void PictureChanged(IPicture* picture) override;
    void SmallestSizeChanged(SIZE size) override;
    void LargestSizeChanged(SIZE size) override;
    void ShowAbout(IPicture* picture, std::wstring_view text) override;
    void ViewChanged() override;
    void ShowOptions() override;
    void PositionRequested() override;
    void SaveRequested() override;
    void ActiveObjectChanged(IOleInPlaceActiveObject* object) override;

private:
    // Every message of the strip, the default procedure's included.
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void ShowMenu(POINT screen);
    void Close();
    void PlaceAgain();
    // "Import feeds..." and "Export feeds...": a file chosen in the standard dialog, and what came of it.
    void ImportFromChosenFile();
    void ExportToChosenFile();
    // The chosen file has been read on the import's thread: its feeds join the list.
    void ImportRead();
    StripRect WorkAreaAt(POINT point) const;
    // Where a strip of this placement may stand: a docked one claims its band
    // of the monitor as the shell's application bar, a floating one (or a
    // hidden one) gives the band back and keeps to the work area.
    StripRect RoomFor(const StripPlacement& placement);
    void AppBarNotice(WPARAM notice, LPARAM lParam);
    void TrayNotice(LPARAM mouseMessage);
    void FullScreenChanged(bool fullScreen);
    int Scaled(int pixels) const;
    void ScaleLimits();
    void ToggleStartWithWindows();
    HICON TrayImage();

    ComPtr<HostSite> site_;
    HostedControl control_;
    ComPtr<IOleInPlaceActiveObject> activeObject_;
    std::wstring title_ = L"Tavrino";
    IconHandle bigIcon_;
    IconHandle smallIcon_;
    StripLimits limits_;
    int dpi_ = 96;
    // The gadget's extents as it tells them, at 96 DPI (the strip's own until it does).
    int smallest_ = SmallestStripWidth;
    int largest_ = LargestStripWidth;
    StripPlacement placement_;
    PropertyFrameFunction propertyFrame_ = nullptr;
    FeedStatusWindow feedStatus_;
    bool optionsOpen_ = false;
    bool closing_ = false;
    std::wstring notice_;
    bool pauseWhilePointing_ = true;
    // The menu's import reads and parses its file (up to 16 MiB) on a thread
    // of its own, so that the strip moves on meanwhile; what it read waits here.
    Lock importLock_;
    std::optional<OpmlRead> imported_;
    std::wstring importPath_;
    Thread importer_;
    bool alwaysOnTop_ = true;
    bool hidden_ = false;
    WorkAreaKeeper keeper_;
    TrayIcon tray_;
    FullScreenWatch fullScreen_;
    AppBar appBar_;
    IconHandle trayImage_;
};
