/*
 * Runs the strip's top-level popup window and the control inside it. The order is Create, then
 * Site to attach the control, then Show to place the window and activate the control. Placing goes
 * through PlaceAgain, which asks RoomFor for the free area, fits placement_ into it and writes the
 * result back, so a drag, a DPI change or a taskbar change ends in the same path. Window messages
 * arrive in Message, menu choices in RunCommand, and the control's requests in the site callbacks.
 * Changes worth keeping are reported through OnSettingsChanged, and Close takes the parts down
 * once.
 */
#include "tools/tavrino-host/HostWindow.h"
#include "platform/DisplayDpi.h"
#include "platform/PaintScope.h"
#include "platform/SelectedObject.h"
#include "platform/StringResource.h"
#include "settings/DefaultFeedUrl.h"
#include "tools/tavrino-host/AboutBox.h"
#include "tools/tavrino-host/FeedListExchange.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/PictureIcon.h"
#include "tools/tavrino-host/StartWithWindows.h"
#include <commdlg.h>
#include <windowsx.h>

namespace {

constexpr UINT_PTR CloseTimer = 1;
// The import's thread has read its file.
constexpr UINT ImportReadMessage = WM_APP + 40;
// Extents beyond this are no strip's.
constexpr LONG LargestExtent = 100000;
// The left part of the grip widens the strip to the left.
constexpr int LeftEdgeWidth = 2;

std::wstring HostString(UINT id) { return std::wstring(StringResource(GetModuleHandleW(nullptr), id)); }

RECT AsRect(const StripRect& rect) { return RECT{rect.Left, rect.Top, rect.Right, rect.Bottom}; }
StripRect AsStripRect(const RECT& rect) { return StripRect{rect.left, rect.top, rect.right, rect.bottom}; }

}  // namespace

// Create sizes the new window from limits_, so they must hold values before there is a window to
// ask for its DPI.
HostWindow::HostWindow() { ScaleLimits(); }

int HostWindow::Scaled(int pixels) const { return DisplayDpi::Scale(pixels, dpi_); }

// limits_ is derived from smallest_, largest_ and dpi_; call this after changing one of them, and
// then PlaceAgain if the window is to follow.
void HostWindow::ScaleLimits() {
    limits_.MinWidth = Scaled(smallest_) + ChromeWidth();
    limits_.MaxWidth = Scaled(largest_) + ChromeWidth();
    limits_.Height = Scaled(StripHeight);
}

HostWindow::~HostWindow() {
    control_.Close();
    // Destroyed here rather than by the kit, which lets go of the handle first:
    // the strip's own handling of its end still needs it.
    if (const HWND window = Window()) DestroyWindow(window);
}

bool HostWindow::Create() {
    WNDCLASSEXW windowClass{};
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = ClassName;
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TAVRINO_HOST));
    const bool made = CreateWindowOf(
        windowClass, WS_POPUP | WS_CLIPCHILDREN, nullptr, RECT{0, 0, limits_.MinWidth, limits_.Height},
        [this](UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
            // Message gives the final answer to whatever comes in, passing on to DefWindowProcW
            // itself where needed, hence the constant true.
            result = Message(message, wParam, lParam);
            return true;
        },
        (alwaysOnTop_ ? WS_EX_TOPMOST : 0) | WS_EX_APPWINDOW, title_.c_str());
    if (!made) return false;
    // The DPI can be asked for only once the window exists. The window still has its first size
    // here; Show places it with the new limits.
    dpi_ = DisplayDpi::OfWindow(Window());
    ScaleLimits();
    keeper_.Keep(Window());
    site_ = ComPtr<HostSite>(new HostSite(*this));
    return true;
}

// Attaches the control, gives it its site and lets prepare initialise it, in the order the control
// asks for. The first failure is returned and the later steps are skipped.
HRESULT HostWindow::Site(IUnknown* control, const std::function<HRESULT(HostedControl&)>& prepare) {
    HRESULT result = control_.Attach(control);
    if (FAILED(result)) return result;
    ComPtr<IOleClientSite> clientSite;
    ComPtr<IAdviseSink> sink;
    site_.As(IID_IOleClientSite, clientSite);
    site_.As(IID_IAdviseSink, sink);
    DWORD status = 0;
    ComPtr<IOleObject> object = control_.As<IOleObject>(IID_IOleObject);
    // A control that does not say asks for nothing; the site first suits every
    // control and is what the gadget registers.
    const bool siteFirst = FAILED(object->GetMiscStatus(DVASPECT_CONTENT, &status)) || (status & OLEMISC_SETCLIENTSITEFIRST);
    if (siteFirst) {
        result = control_.SetClientSite(clientSite.Get(), sink.Get());
        if (FAILED(result)) return result;
    }
    result = prepare(control_);
    if (FAILED(result)) return result;
    if (!siteFirst) result = control_.SetClientSite(clientSite.Get(), sink.Get());
    // A choice made before there was a control was only remembered in pauseWhilePointing_; it
    // reaches the control here.
    if (SUCCEEDED(result)) control_.SetPauseWhilePointing(pauseWhilePointing_);
    return result;
}

void HostWindow::SetPauseWhilePointing(bool on) {
    pauseWhilePointing_ = on;
    if (control_.Attached()) control_.SetPauseWhilePointing(on);
}

void HostWindow::SetAlwaysOnTop(bool on) {
    alwaysOnTop_ = on;
    if (Window()) SetWindowPos(Window(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// Prefers the icon made from the control's picture. The program's own icon is loaded on first need
// and kept for later calls.
HICON HostWindow::TrayImage() {
    if (smallIcon_) return smallIcon_.Get();
    if (!trayImage_)
        trayImage_.Reset(static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_TAVRINO_HOST), IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0)));
    return trayImage_.Get();
}

// Returns true if the strip is hidden afterwards, including when it already was.
bool HostWindow::Hide() {
    if (!Window()) return false;
    if (hidden_) return true;
    // Without an icon to come back by, the strip stays.
    if (!tray_.Add(Window(), TrayImage(), title_)) return false;
    // Set before the band is given up: if that leads to a new placing, RoomFor sees hidden_ and
    // does not claim the band again.
    hidden_ = true;
    ShowWindow(Window(), SW_HIDE);
    appBar_.Remove();
    return true;
}

void HostWindow::ShowAgain() {
    // The tray icon goes even if the strip was not hidden.
    tray_.Remove();
    if (!Window() || !hidden_) return;
    // Must be cleared before PlaceAgain, or RoomFor would refuse to claim the band of a docked
    // strip.
    hidden_ = false;
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    PlaceAgain();
}

// Hides or shows the window without touching hidden_ or the tray icon, so this kind of hiding
// stays apart from the user's own.
void HostWindow::FullScreenChanged(bool fullScreen) {
    // A strip the user hid stays hidden either way.
    if (!Window() || hidden_ || closing_) return;
    ShowWindow(Window(), fullScreen ? SW_HIDE : SW_SHOWNOACTIVATE);
    if (!fullScreen) PlaceAgain();
}

void HostWindow::TrayNotice(LPARAM mouseMessage) {
    switch (static_cast<UINT>(mouseMessage)) {
    case WM_LBUTTONUP:
        ShowAgain();
        break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: {
        POINT cursor{};
        // The notice is read here as a mouse message alone, so the menu's place comes from the
        // cursor.
        GetCursorPos(&cursor);
        ShowMenu(cursor);
        break;
    }
    default:
        break;
    }
}

void HostWindow::ToggleStartWithWindows() {
    long error = 0;
    // The state is asked for afresh at each toggle rather than remembered; error is used only when
    // the change fails.
    if (StartWithWindows::Set(!StartWithWindows::IsOn(), error)) return;
    MessageBoxW(Window(), (L"The start with Windows could not be changed (error " + std::to_wstring(error) + L").").c_str(),
                L"Tavrino", MB_OK | MB_ICONWARNING);
}

// The nearest monitor is taken, so a point on no screen still gets an area. If the monitor cannot
// be queried, the primary monitor's work area stands in.
StripRect HostWindow::WorkAreaAt(POINT point) const {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return AsStripRect(info.rcWork);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return AsStripRect(work);
}

// Not a mere query: it claims the app bar band for a docked strip and releases it for a floating,
// hidden or closing one.
StripRect HostWindow::RoomFor(const StripPlacement& placement) {
    const POINT corner{placement.X, placement.Y};
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (placement.Dock == StripDock::Floating || hidden_ || closing_ ||
        !GetMonitorInfoW(MonitorFromPoint(corner, MONITOR_DEFAULTTONEAREST), &info)) {
        appBar_.Remove();
        return WorkAreaAt(corner);
    }
    // The band is claimed on the whole monitor: the work area already leaves
    // out the band this strip holds.
    const UINT edge = placement.Dock == StripDock::Top ? ABE_TOP : ABE_BOTTOM;
    if (const auto band = appBar_.Claim(Window(), edge, info.rcMonitor, limits_.Height)) return AsStripRect(*band);
    // Without a granted band the strip is still placed, within the ordinary work area.
    return WorkAreaAt(corner);
}

void HostWindow::AppBarNotice(WPARAM notice, LPARAM lParam) {
    switch (notice) {
    case ABN_POSCHANGED:
        // Another bar came, went or moved: the band is claimed again.
        if (appBar_.Registered()) PlaceAgain();
        break;
    case ABN_FULLSCREENAPP:
        // A bar goes to the bottom while a full-screen application is open,
        // and comes back after; the watch decides whether the strip hides.
        if (lParam)
            SetWindowPos(Window(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        else if (alwaysOnTop_)
            SetWindowPos(Window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        fullScreen_.Check();
        break;
    default:
        break;
    }
}

HRESULT HostWindow::Show(const StripPlacement& placement) {
    placement_ = placement;
    PlaceAgain();
    ShowWindow(Window(), SW_SHOWNOACTIVATE);
    UpdateWindow(Window());
    fullScreen_.Watch(Window(), [this](bool fullScreen) { FullScreenChanged(fullScreen); });
    // The notice is painted in the control's place for now; TakeFirstFeeds activates the control
    // once there are feeds.
    if (AwaitingFeeds()) return S_OK;
    ComPtr<IOleClientSite> clientSite;
    site_.As(IID_IOleClientSite, clientSite);
    return control_.Activate(clientSite.Get(), Window(), ControlRect());
}

void HostWindow::ShowNotice(std::wstring text) {
    notice_ = std::move(text);
    if (Window()) InvalidateRect(Window(), nullptr, FALSE);
}

// Returns false, with result S_OK, while the control's feeds cannot be read, are empty or are just
// the default one. True means that feeds were found, and result then tells whether starting the
// control with them worked.
bool HostWindow::TakeFirstFeeds(HRESULT& result) {
    result = S_OK;
    std::vector<std::u16string> feeds;
    if (FAILED(control_.Feeds(feeds)) || feeds.empty() || (feeds.size() == 1 && feeds.front() == DefaultFeedUrl()))
        return false;
    // The control's first initialisation, from what the page or the import gave it.
    std::vector<unsigned char> state;
    // The control's state is saved and loaded straight back, so it is initialised by the same kind
    // of stream as a stored one.
    result = control_.Save(state);
    if (SUCCEEDED(result)) result = control_.Load(state);
    notice_.clear();
    InvalidateRect(Window(), nullptr, TRUE);
    if (SUCCEEDED(result) && IsWindowVisible(Window())) {
        ComPtr<IOleClientSite> clientSite;
        site_.As(IID_IOleClientSite, clientSite);
        result = control_.Activate(clientSite.Get(), Window(), ControlRect());
    }
    return true;
}

// Fits placement_ into the room there is and writes the width and corner actually used back into
// it. The dock is left alone, so a docked strip stays docked when the screen changes.
void HostWindow::PlaceAgain() {
    const StripRect rect = PlaceStrip(placement_, RoomFor(placement_), limits_);
    placement_.Width = rect.Width();
    placement_.X = rect.Left;
    placement_.Y = rect.Top;
    // With SWP_NOZORDER the HWND_TOPMOST argument is ignored, so a strip that is not on top keeps
    // its place among the other windows.
    SetWindowPos(Window(), HWND_TOPMOST, rect.Left, rect.Top, rect.Width(), rect.Height(),
                 SWP_NOACTIVATE | (alwaysOnTop_ ? 0 : SWP_NOZORDER));
}

// The width is taken from the live window where there is one; dock and corner come from the last
// placing.
StripPlacement HostWindow::Placement() const {
    StripPlacement placement = placement_;
    RECT rect{};
    if (Window() && GetWindowRect(Window(), &rect)) placement.Width = rect.right - rect.left;
    return placement;
}

RECT HostWindow::ControlRect() const {
    RECT client{};
    if (Window()) GetClientRect(Window(), &client);
    const LONG grip = Scaled(GripWidth);
    // The right side never falls left of the grip. With a grip of 8 and an edge of 3, a client
    // width of 200 gives 8 to 197, while a width of 5 gives the empty span 8 to 8.
    return RECT{grip, 0, std::max<LONG>(grip, client.right - Scaled(EdgeWidth)), client.bottom};
}

void HostWindow::CloseAfter(UINT milliseconds) { SetTimer(Window(), CloseTimer, milliseconds, nullptr); }

// True means the key message has been used up. Messages outside the keyboard range are turned away
// first, so they never reach the control.
bool HostWindow::TranslateAccelerator(MSG& message) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST) return false;
    // Tab in the strip's own window hands the keyboard to the gadget.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && message.hwnd == Window()) {
        ComPtr<IOleClientSite> clientSite;
        site_.As(IID_IOleClientSite, clientSite);
        control_.Focus(clientSite.Get(), Window(), ControlRect());
        return true;
    }
    if (!activeObject_) return false;
    return activeObject_->TranslateAccelerator(&message) == S_OK;
}

void HostWindow::TitleChanged(std::wstring_view title) {
    // A caption is one short line.
    std::wstring text(title.substr(0, 256));
    // Control characters become spaces one for one, so a line break in the title (CR and LF)
    // leaves two spaces.
    for (wchar_t& c : text)
        if (c < L' ') c = L' ';
    title_ = text.empty() ? L"Tavrino" : text;
    if (Window()) SetWindowTextW(Window(), title_.c_str());
}

void HostWindow::PictureChanged(IPicture* picture) {
    IconHandle big = PictureIcon::Make(picture, GetSystemMetrics(SM_CXICON));
    IconHandle small = PictureIcon::Make(picture, GetSystemMetrics(SM_CXSMICON));
    // Both sizes are needed: if either cannot be made, the window keeps the pair it has.
    if (!big || !small || !Window()) return;
    SendMessageW(Window(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big.Get()));
    SendMessageW(Window(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small.Get()));
    // The window now shows the new icons; the old ones can go.
    bigIcon_ = std::move(big);
    smallIcon_ = std::move(small);
}

void HostWindow::SmallestSizeChanged(SIZE size) {
    if (size.cx <= 0 || size.cx > LargestExtent) return;
    smallest_ = size.cx;
    // Keeps smallest_ <= largest_ by moving the other limit: with a largest of 200, a new smallest
    // of 300 raises the largest to 300 too.
    largest_ = std::max(largest_, smallest_);
    ScaleLimits();
    // A strip that is not visible only gets new limits here; ShowAgain, the end of full screen and
    // Show each place it anew.
    if (Window() && IsWindowVisible(Window())) PlaceAgain();
}

void HostWindow::LargestSizeChanged(SIZE size) {
    if (size.cx <= 0 || size.cx > LargestExtent) return;
    largest_ = size.cx;
    // The mirror of the case above: the newest request wins, so a largest of 150 pulls a smallest
    // of 300 down to 150.
    smallest_ = std::min(smallest_, largest_);
    ScaleLimits();
    if (Window() && IsWindowVisible(Window())) PlaceAgain();
}

void HostWindow::ShowAbout(IPicture* picture, std::wstring_view text) { AboutBox::Show(Window(), picture, text); }

void HostWindow::ViewChanged() {
    if (!Window()) return;
    // Only the control's part is marked; Paint then draws it, as the control has no window to do
    // so.
    const RECT rect = ControlRect();
    InvalidateRect(Window(), &rect, FALSE);
}

void HostWindow::ShowOptions() {
    // One frame at a time: the frame is modal, but the gadget may ask again.
    if (optionsOpen_ || !propertyFrame_) return;
    optionsOpen_ = true;
    control_.ShowPages(Window(), propertyFrame_);
    optionsOpen_ = false;
    // Reported once the frame has closed, without asking whether anything was changed in it.
    if (OnSettingsChanged) OnSettingsChanged();
}

void HostWindow::ShowFeedStatus() { feedStatus_.Show(Window(), control_.As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2))); }

// Whatever place the control asked for, it is given the rectangle it should already have.
void HostWindow::PositionRequested() { control_.Move(ControlRect()); }

void HostWindow::SaveRequested() {
    if (OnSettingsChanged) OnSettingsChanged();
}

// A null object clears the field, and TranslateAccelerator then leaves keys to the caller.
void HostWindow::ActiveObjectChanged(IOleInPlaceActiveObject* object) { activeObject_ = ComPtr<IOleInPlaceActiveObject>(object); }

// Builds the menu afresh for each showing, so checks and greyed items match the present state.
// controlCommands receives the count that RunCommand needs to tell the control's commands from the
// host's.
MenuHandle HostWindow::BuildMenu(UINT& controlCommands) const {
    MenuHandle menu(CreatePopupMenu());
    controlCommands = 0;
    if (!menu) return menu;
    controlCommands = control_.FillMenu(menu.Get(), FirstControlCommand, LastControlCommand);
    if (control_.OffersPauseWhilePointing())
        AppendMenuW(menu.Get(), MF_STRING | (pauseWhilePointing_ ? MF_CHECKED : 0), PauseWhilePointingCommand,
                    HostString(IDS_HOST_PAUSE_WHILE_POINTING).c_str());
    // Only when something stands above it, so the menu never opens with a separator.
    if (GetMenuItemCount(menu.Get()) > 0) AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    // Options needs both halves: a control that names property pages and a frame function to show
    // them.
    const bool pages = static_cast<bool>(control_.As<ISpecifyPropertyPages>(IID_ISpecifyPropertyPages)) && propertyFrame_;
    const bool about = static_cast<bool>(control_.As<IPluginCommandSink>(__uuidof(IPluginCommandSink)));
    const bool status = static_cast<bool>(control_.As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2)));
    AppendMenuW(menu.Get(), MF_STRING | (pages ? 0 : MF_GRAYED), OptionsCommand, HostString(IDS_HOST_OPTIONS).c_str());
    AppendMenuW(menu.Get(), MF_STRING | (status ? 0 : MF_GRAYED), FeedStatusCommand,
                HostString(IDS_HOST_FEED_STATUS).c_str());
    const bool feeds = control_.OffersFeeds();
    AppendMenuW(menu.Get(), MF_STRING | (feeds ? 0 : MF_GRAYED), ImportCommand, HostString(IDS_HOST_IMPORT).c_str());
    AppendMenuW(menu.Get(), MF_STRING | (feeds ? 0 : MF_GRAYED), ExportCommand, HostString(IDS_HOST_EXPORT).c_str());
    AppendMenuW(menu.Get(), MF_STRING | (status ? 0 : MF_GRAYED), RefreshCommand, HostString(IDS_HOST_REFRESH).c_str());
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.Get(), MF_STRING | (alwaysOnTop_ ? MF_CHECKED : 0), AlwaysOnTopCommand,
                HostString(IDS_HOST_ALWAYS_ON_TOP).c_str());
    AppendMenuW(menu.Get(), MF_STRING | (StartWithWindows::IsOn() ? MF_CHECKED : 0), StartWithWindowsCommand,
                HostString(IDS_HOST_START_WITH_WINDOWS).c_str());
    AppendMenuW(menu.Get(), MF_STRING | (hidden_ ? MF_CHECKED : 0), HideCommand, HostString(IDS_HOST_HIDE).c_str());
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.Get(), MF_STRING | (about ? 0 : MF_GRAYED), AboutCommandId, HostString(IDS_HOST_ABOUT).c_str());
    AppendMenuW(menu.Get(), MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu.Get(), MF_STRING, ExitCommand, HostString(IDS_HOST_EXIT).c_str());
    return menu;
}

void HostWindow::RunCommand(UINT command, UINT controlCommands) {
    // The range is half open: with 3 control commands, FirstControlCommand + 2 invokes item 2, and
    // FirstControlCommand + 3 is not the control's. An id that matches no branch does nothing.
    if (command >= FirstControlCommand && command < FirstControlCommand + controlCommands) {
        control_.InvokeMenuItem(command - FirstControlCommand, Window());
    } else if (command == PauseWhilePointingCommand) {
        SetPauseWhilePointing(!pauseWhilePointing_);
        if (OnSettingsChanged) OnSettingsChanged();
    } else if (command == OptionsCommand) {
        ShowOptions();
    } else if (command == FeedStatusCommand) {
        ShowFeedStatus();
    } else if (command == RefreshCommand) {
        if (const ComPtr<ITavrinoGadget2> feeds = control_.As<ITavrinoGadget2>(__uuidof(ITavrinoGadget2))) feeds->RefreshNow();
    } else if (command == AlwaysOnTopCommand) {
        SetAlwaysOnTop(!alwaysOnTop_);
        if (OnSettingsChanged) OnSettingsChanged();
    } else if (command == StartWithWindowsCommand) {
        ToggleStartWithWindows();
    } else if (command == HideCommand) {
        if (hidden_) ShowAgain();
        else Hide();
    } else if (command == ImportCommand) {
        ImportFromChosenFile();
    } else if (command == ExportCommand) {
        ExportToChosenFile();
    } else if (command == AboutCommandId) {
        control_.ShowAbout();
    } else if (command == ExitCommand) {
        // Posted rather than closed at once, so the menu's code has returned before the window is
        // destroyed.
        PostMessageW(Window(), WM_CLOSE, 0, 0);
    }
}

namespace {

// Pairs of label and pattern, each ended by a null. The literal's own final null after the written
// one gives the double null that ends the list.
constexpr wchar_t OpmlFilter[] = L"OPML files (*.opml)\0*.opml\0XML files (*.xml)\0*.xml\0All files\0*.*\0";

// The standard file dialog's request for an OPML file.
OPENFILENAMEW OpmlDialog(HWND owner, wchar_t (&path)[MAX_PATH], const wchar_t* title, DWORD flags) {
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = OpmlFilter;
    // The dialog writes the chosen path into the caller's array, so that array must outlive the
    // returned structure. On entry its text is the suggested file name.
    dialog.lpstrFile = path;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = L"opml";
    dialog.lpstrTitle = title;
    dialog.Flags = flags | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    return dialog;
}

void Tell(HWND owner, const ExchangeOutcome& outcome) {
    std::wstring text = outcome.Message;
    // Outcome messages are sentence fragments; the capital and the full stop are added here.
    if (!text.empty()) text[0] = static_cast<wchar_t>(towupper(text[0]));
    MessageBoxW(owner, (text + L".").c_str(), L"Tavrino", MB_OK | (outcome.Ok ? MB_ICONINFORMATION : MB_ICONWARNING));
}

}  // namespace

// The chosen file is read on a thread of its own so that a slow one does not stall the strip. The
// result comes back through imported_ and a posted message, and ImportRead applies it on the
// window's thread, where the control is used.
void HostWindow::ImportFromChosenFile() {
    // One import at a time: a second choice waits for the first to be told.
    if (importer_.Running()) return;
    wchar_t path[MAX_PATH] = L"";
    OPENFILENAMEW dialog = OpmlDialog(Window(), path, L"Import feeds", OFN_FILEMUSTEXIST);
    if (!GetOpenFileNameW(&dialog)) return;
    importPath_ = path;
    // The window handle and the path are copied for the thread, which then touches no member but
    // imported_, under its lock.
    const HWND window = Window();
    const std::wstring file = importPath_;
    const bool started = importer_.Start([this, window, file] {
        OpmlRead read;
        try {
            // The parser is a COM object of this thread's own.
            const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            read = ReadOpmlFile(file);
            if (SUCCEEDED(com)) CoUninitialize();
        } catch (...) {
            read = OpmlRead();
            read.Error = L"cannot be read: out of memory";
        }
        {
            Lock::Guard guard(importLock_);
            imported_ = std::move(read);
        }
        // Posted only after the result is stored, so ImportRead finds it there.
        PostMessageW(window, ImportReadMessage, 0, 0);
    });
    // Without a thread, the file is read here.
    if (!started) {
        // A strip still waiting for feeds holds none of the user's: the file's are the list.
        const ExchangeOutcome outcome = ImportFeeds(control_, importPath_, !AwaitingFeeds());
        Tell(Window(), outcome);
        if (outcome.Ok && OnSettingsChanged) OnSettingsChanged();
    }
}

void HostWindow::ImportRead() {
    // The message can arrive while the thread is still on its way out; joining waits for its end.
    importer_.Join();
    std::optional<OpmlRead> read;
    {
        Lock::Guard guard(importLock_);
        // Swapping with an empty value takes the result and clears imported_ in one step, so it is
        // applied once.
        read.swap(imported_);
    }
    // The control may already be closed when a late result arrives; it is then dropped without a
    // message.
    if (!read || closing_) return;
    const ExchangeOutcome outcome = ImportFeeds(control_, importPath_, *read, !AwaitingFeeds());
    Tell(Window(), outcome);
    if (outcome.Ok && OnSettingsChanged) OnSettingsChanged();
}

void HostWindow::ExportToChosenFile() {
    wchar_t path[MAX_PATH] = L"Tavrino feeds.opml";
    OPENFILENAMEW dialog = OpmlDialog(Window(), path, L"Export feeds", OFN_OVERWRITEPROMPT);
    if (!GetSaveFileNameW(&dialog)) return;
    Tell(Window(), ExportFeeds(control_, path));
}

void HostWindow::ShowMenu(POINT screen) {
    UINT controlCommands = 0;
    MenuHandle menu = BuildMenu(controlCommands);
    if (!menu) return;
    // The menu closes when the user clicks elsewhere only if its owner is in the foreground.
    SetForegroundWindow(Window());
    // The choice comes back as the return value instead of a WM_COMMAND message, and is 0 if the
    // menu is dismissed.
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(menu.Get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                                            screen.x, screen.y, Window(), nullptr));
    // The usual companion of SetForegroundWindow for tray menus: a harmless message makes the
    // menu's window switch complete, so the next menu does not vanish at once.
    PostMessageW(Window(), WM_NULL, 0, 0);
    // The menu is freed first, since a command may open a dialog and not return for a long time.
    menu.Reset();
    RunCommand(command, controlCommands);
}

// Closes once; later calls return at once. OnClosing runs while the control and the window still
// exist, so its handler can still read both.
void HostWindow::Close() {
    if (closing_) return;
    // Set before the parts go, because RoomFor, FullScreenChanged and ImportRead check it and
    // would otherwise act on a strip being taken down.
    closing_ = true;
    KillTimer(Window(), CloseTimer);
    if (OnClosing) OnClosing();
    fullScreen_.Stop();
    appBar_.Remove();
    tray_.Remove();
    feedStatus_.Close();
    control_.Close();
    // Sends WM_DESTROY from within this call, which closes the control a second time and posts the
    // quit message.
    DestroyWindow(Window());
}

void HostWindow::Paint() {
    const PaintScope paint(Window());
    const HDC dc = paint.Dc();
    RECT client{};
    GetClientRect(Window(), &client);
    const RECT grip{0, 0, Scaled(GripWidth), client.bottom};
    const RECT edge{client.right - Scaled(EdgeWidth), 0, client.right, client.bottom};
    FillRect(dc, &grip, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &edge, GetSysColorBrush(COLOR_BTNFACE));
    // A column of raised dots to take hold of.
    for (int y = 2; y + 2 <= client.bottom - 1; y += 3) {
        SetPixel(dc, 3, y, GetSysColor(COLOR_BTNHIGHLIGHT));
        SetPixel(dc, 4, y + 1, GetSysColor(COLOR_BTNSHADOW));
    }
    // Drawn after the edge, as it covers that part's last pixel column.
    const RECT shadow{client.right - 1, 0, client.right, client.bottom};
    FillRect(dc, &shadow, GetSysColorBrush(COLOR_BTNSHADOW));
    const RECT inside = ControlRect();
    // The notice takes the control's place, so the control is not drawn while feeds are awaited.
    if (AwaitingFeeds()) {
        FillRect(dc, &inside, GetSysColorBrush(COLOR_INFOBK));
        RECT text = inside;
        text.left += 4;
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        const SelectedObject font(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextW(dc, notice_.c_str(), static_cast<int>(notice_.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        return;
    }
    // A control without a window of its own is drawn here.
    if (!control_.Window()) control_.Draw(dc, inside);
}

LRESULT HostWindow::Message(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_NCHITTEST: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ScreenToClient(Window(), &point);
        RECT client{};
        GetClientRect(Window(), &client);
        // Tested before the grip, which covers the same pixels and would otherwise turn them into
        // a caption. The caption answer lets the system do the dragging, and the left and right
        // answers the resizing.
        if (point.x < Scaled(LeftEdgeWidth)) return HTLEFT;
        if (point.x < Scaled(GripWidth)) return HTCAPTION;
        if (point.x >= client.right - Scaled(EdgeWidth)) return HTRIGHT;
        return HTCLIENT;
    }
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        // The same height as minimum and maximum leaves only the width open to dragging.
        info->ptMinTrackSize = POINT{limits_.MinWidth, limits_.Height};
        info->ptMaxTrackSize = POINT{limits_.MaxWidth, limits_.Height};
        return 0;
    }
    case WM_MOVING: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        const POINT corner{rect->left, rect->top};
        *rect = AsRect(SnapWhileMoving(AsStripRect(*rect), WorkAreaAt(corner)));
        return TRUE;
    }
    case WM_EXITSIZEMOVE: {
        RECT rect{};
        GetWindowRect(Window(), &rect);
        // The end of a drag is where a new dock or floating place is decided; until then
        // placement_ still holds the old one. PlaceAgain then claims or releases the band to
        // match.
        placement_ = PlacementOf(AsStripRect(rect), WorkAreaAt(POINT{rect.left, rect.top}));
        PlaceAgain();
        return 0;
    }
    case WM_SIZE:
        control_.Move(ControlRect());
        InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_DISPLAYCHANGE:
        PlaceAgain();
        return 0;
    case WM_DPICHANGED:
        // Moved onto a monitor of another DPI, or its DPI changed: the strip's
        // height and parts follow, and it stands again where its placement says.
        dpi_ = HIWORD(wParam) != 0 ? HIWORD(wParam) : DisplayDpi::OfWindow(Window());
        ScaleLimits();
        PlaceAgain();
        InvalidateRect(Window(), nullptr, FALSE);
        return 0;
    case WM_SETTINGCHANGE:
        // Other bars change the work area too, so the strip is fitted again; other settings do not
        // concern it.
        if (wParam == SPI_SETWORKAREA) PlaceAgain();
        return 0;
    case WM_CONTEXTMENU: {
        POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (point.x == -1 && point.y == -1) {
            // From the keyboard: under the grip.
            point = POINT{0, limits_.Height};
            ClientToScreen(Window(), &point);
        }
        ShowMenu(point);
        return 0;
    }
    case WM_TIMER:
        if (wParam == CloseTimer) {
            // Timers repeat until killed, and closing is wanted once.
            KillTimer(Window(), CloseTimer);
            Close();
        }
        return 0;
    case WM_CLOSE:
        Close();
        return 0;
    case ImportReadMessage:
        ImportRead();
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // Once this message has been answered at a real session end, the process may be ended
        // without a WM_CLOSE, so the settings are reported now. A zero wParam means the session
        // goes on.
        if (wParam && OnSettingsChanged) OnSettingsChanged();
        return 0;
    case WM_DESTROY:
        control_.Close();
        PostQuitMessage(0);
        return 0;
    case TrayIcon::CallbackMessage:
        TrayNotice(lParam);
        return 0;
    case AppBar::CallbackMessage:
        AppBarNotice(wParam, lParam);
        return 0;
    case WM_ACTIVATE:
        appBar_.Activated();
        return DefWindowProcW(Window(), message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
        appBar_.Moved();
        // Must still be passed on: DefWindowProcW is what sends WM_SIZE from this message, and
        // without that the control would not follow the strip's size.
        return DefWindowProcW(Window(), message, wParam, lParam);
    default:
        // This message's number is only known at run time, so it cannot be a case label. The test
        // for 0 keeps the WM_NULL that ShowMenu posts from matching if no number was obtained.
        if (message == TrayIcon::TaskbarCreatedMessage() && message != 0) {
            tray_.Restore();
            return 0;
        }
        return DefWindowProcW(Window(), message, wParam, lParam);
    }
}
