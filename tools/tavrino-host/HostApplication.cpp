/*
 * Carries one run of the host from parsed options to exit code. Run finds the settings file, makes
 * sure no other host uses it, reads it, then makes the gadget and the strip and sites the one in
 * the other. After that it either exchanges feed lists and returns, or shows the strip and pumps
 * messages until it closes. Loaded settings, command line options and the wait for first feeds
 * together decide how the gadget starts and whether Save writes anything. Failures go to standard
 * error, and those that must show in the result set exitCode_, which is never set back to 0.
 */
#include "tools/tavrino-host/HostApplication.h"
#include "platform/StringResource.h"
#include "platform/WideText.h"
#include "tools/tavrino-host/FeedListExchange.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/PngScreenshot.h"
#include "tools/tavrino-host/StandardError.h"
#include <ole2.h>

namespace {

// OLE for the thread's life: the host's window, its control and its frames need it.
class OleThread {
public:
    OleThread() : result_(OleInitialize(nullptr)) {}
    ~OleThread() {
        // Only a successful OleInitialize, S_FALSE included, is balanced by OleUninitialize.
        if (SUCCEEDED(result_)) OleUninitialize();
    }
    OleThread(const OleThread&) = delete;
    OleThread& operator=(const OleThread&) = delete;
    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};

std::wstring Wide(const std::u16string& text) { return std::wstring(AsWide(text)); }

}  // namespace

int HostApplication::Run(PropertyFrameFunction propertyFrame) {
    path_ = SettingsPath();
    if (!OnlyHostOfTheSettings()) return 1;
    ReadSettings();
    ComPtr<IUnknown> control;
    // The order matters: SiteGadget needs both the control and the window, and the first step that
    // fails ends the run with 1, having written its own reason.
    if (!MakeGadget(control) || !MakeStrip(propertyFrame) || !SiteGadget(control)) return 1;
    window_->OnSettingsChanged = [this] { SettingsChanged(); };
    // The feed list moved in or out, kept, and the host's work is done.
    if (options_.ImportPath || options_.ExportPath) return ExchangeFeeds();
    // Set only after the exchange path has returned, so an import or export run never takes a
    // screenshot or saves a second time through Closing.
    window_->OnClosing = [this] { Closing(); };
    ShowStrip();
    RunMessageLoop();
    return exitCode_;
}

std::wstring HostApplication::SettingsPath() const {
    if (options_.SettingsPath) return Wide(*options_.SettingsPath);
    std::wstring error;
    std::wstring path = SettingsFile::DefaultPath(error);
    if (!error.empty()) StandardError::Line(error);
    return path;
}

bool HostApplication::OnlyHostOfTheSettings() {
    // Without a settings file there is nothing to share, so hosts may run side by side and single_
    // stays empty.
    if (path_.empty()) return true;
    single_.emplace(path_);
    if (single_->First()) return true;
    StandardError::Line(L"a Tavrino host already runs with the settings file " + path_ +
                        L"; it is brought to the front instead");
    if (HWND other = single_->Other()) {
        ShowWindow(other, SW_SHOWNOACTIVATE);
        SetForegroundWindow(other);
        FlashWindow(other, TRUE);
    }
    // Refused even when the other host's window cannot be found; the run then ends without
    // touching the settings file.
    return false;
}

void HostApplication::ReadSettings() {
    file_.emplace(path_);
    if (!path_.empty()) read_ = file_->Read();
    if (!read_.Message.empty()) StandardError::Line(read_.Message);
    // Any outcome other than Loaded leaves loaded_ false, and the gadget then starts as new
    // instead of from ControlState.
    loaded_ = read_.Result == SettingsFile::Outcome::Loaded;
    // Without saved settings or feeds of the command line, the user has chosen
    // no feed yet: the strip says how to, and the control is not initialised
    // (which would fetch its built-in default feed) until the user has.
    awaitingFeeds_ = !loaded_ && !options_.Feeds && !options_.ImportPath && !options_.ExportPath;
}

bool HostApplication::MakeStrip(PropertyFrameFunction propertyFrame) {
    window_.emplace();
    HostWindow& window = *window_;
    if (!window.Create()) {
        StandardError::Line(L"the strip's window could not be made (error " + std::to_wstring(GetLastError()) + L")");
        return false;
    }
    // single_ exists only when there is a settings path.
    if (single_) single_->Mark(window.Window());
    window.SetPropertyFrame(propertyFrame);
    if (loaded_) {
        window.SetPauseWhilePointing(read_.Settings.PauseWhilePointing);
        window.SetAlwaysOnTop(read_.Settings.AlwaysOnTop);
    }
    if (awaitingFeeds_) window.ShowNotice(std::wstring(StringResource(GetModuleHandleW(nullptr), IDS_HOST_NO_FEEDS)));
    return true;
}

bool HostApplication::MakeGadget(ComPtr<IUnknown>& control) {
    std::wstring loadError;
    if (SUCCEEDED(loader_.Create(control, loadError))) return true;
    StandardError::Line(loadError);
    return false;
}

bool HostApplication::SiteGadget(ComPtr<IUnknown>& control) {
    // The callback picks one of three starts for the control: headlines only while feeds are
    // awaited, Load for saved state, or InitNew for a new gadget. Its result decides whether
    // siting succeeded.
    const HRESULT result = window_->Site(control.Get(), [&](HostedControl& hosted) {
        // A gadget made here for the first time reads as a ticker of headlines,
        // also when it waits for the user's first feeds (its first save and
        // load keep that); one whose settings were saved keeps its own.
        if (awaitingFeeds_) {
            hosted.ShowHeadlines();
            return S_OK;
        }
        if (loaded_) return hosted.Load(read_.Settings.ControlState);
        const HRESULT initialised = hosted.InitNew();
        if (SUCCEEDED(initialised)) hosted.ShowHeadlines();
        return initialised;
    });
    // Drops the caller's reference; from here on the control is reached through
    // window_->Control().
    control.Reset();
    if (FAILED(result)) {
        StandardError::Line(L"the gadget could not be sited (" + StandardError::Result(result) + L")");
        return false;
    }
    // Applied after Load or InitNew, so the feeds of the command line win over saved ones; the
    // next Save then keeps them.
    if (options_.Feeds) window_->Control().SetFeeds(*options_.Feeds);
    return true;
}

StripPlacement HostApplication::PlacementToShow() const {
    StripPlacement placement = loaded_ ? read_.Settings.Placement : StripPlacement{};
    if (options_.Dock) placement.Dock = *options_.Dock;
    if (options_.X) placement.X = *options_.X;
    if (options_.Y) placement.Y = *options_.Y;
    // The option gives the width without the strip's chrome, while a saved width is used as it
    // stands: an option of 600 with 20 of chrome gives a placement of 620.
    if (options_.Width) placement.Width = *options_.Width + window_->ChromeWidth();
    return placement;
}

bool HostApplication::Save() {
    HostWindow& window = *window_;
    // Nothing chosen yet, nothing to keep: the next start waits for feeds again.
    if (path_.empty() || window.AwaitingFeeds()) return true;
    HostSettings settings;
    settings.Placement = window.Placement();
    settings.PauseWhilePointing = window.PauseWhilePointing();
    settings.AlwaysOnTop = window.AlwaysOnTop();
    const HRESULT saved = window.Control().Save(settings.ControlState);
    std::wstring error;
    if (FAILED(saved)) {
        error = L"the gadget did not hand over its settings (" + StandardError::Result(saved) + L"); nothing was saved";
    } else if (file_->Write(settings, error)) {
        // A save that works arms the report again, so a later failure is written out anew.
        saveReported_ = false;
        return true;
    }
    // Reported once: the same fault would only repeat at every save.
    if (!saveReported_) StandardError::Line(error);
    saveReported_ = true;
    return false;
}

void HostApplication::SettingsChanged() {
    if (window_->AwaitingFeeds()) {
        HRESULT taken = S_OK;
        // Until TakeFirstFeeds accepts feeds, a settings change saves nothing. Once it does, Save
        // below runs even if the gadget reported a failure.
        if (!window_->TakeFirstFeeds(taken)) return;
        if (FAILED(taken))
            StandardError::Line(L"the gadget could not start with its first feeds (" + StandardError::Result(taken) + L")");
    }
    Save();
}

int HostApplication::ExchangeFeeds() {
    const auto report = [&](const ExchangeOutcome& outcome) {
        StandardError::Line(outcome.Message);
        if (!outcome.Ok) exitCode_ = 1;
    };
    // Import comes before export, so with both options the exported list already contains what was
    // imported.
    if (options_.ImportPath) report(ImportFeeds(window_->Control(), Wide(*options_.ImportPath)));
    if (options_.ExportPath) report(ExportFeeds(window_->Control(), Wide(*options_.ExportPath)));
    if (!Save()) exitCode_ = 1;
    return exitCode_;
}

void HostApplication::Closing() {
    const HWND strip = window_->Window();
    if (options_.ScreenshotPath) {
        // Paints the strip and its children at once, so that the capture does not show stale or
        // unpainted areas.
        RedrawWindow(strip, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        PngScreenshot::Pixels pixels;
        std::wstring error;
        if (!PngScreenshot::Capture(strip, pixels))
            error = L"could not capture the strip for the screenshot";
        else
            PngScreenshot::Write(pixels, Wide(*options_.ScreenshotPath), error);
        if (!error.empty()) {
            StandardError::Line(error);
            exitCode_ = 1;
        }
    }
    // The last save reports its failure even if an earlier one was already reported, since it also
    // sets the exit code.
    saveReported_ = false;
    if (!Save()) exitCode_ = 1;
}

void HostApplication::ShowStrip() {
    const HRESULT result = window_->Show(PlacementToShow());
    if (FAILED(result)) {
        // An empty strip is no use: closed again at once, its settings kept.
        StandardError::Line(L"the gadget could not be activated in place (" + StandardError::Result(result) + L")");
        exitCode_ = 1;
        // Posted, not sent: the message loop has not started yet and picks it up as soon as it
        // runs.
        PostMessageW(window_->Window(), WM_CLOSE, 0, 0);
    }
    // CloseAfter takes milliseconds: 5 seconds become 5000.
    if (options_.ExitAfterSeconds) window_->CloseAfter(*options_.ExitAfterSeconds * 1000);
}

void HostApplication::RunMessageLoop() {
    HostWindow& window = *window_;
    MSG message;
    // GetMessageW returns 0 for WM_QUIT and -1 for an error; both end the loop.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        // The strip's accelerators are tried first, then the feed status window's keys; a message
        // either one takes must not be dispatched again.
        if (window.TranslateAccelerator(message) || window.FeedStatus().DialogMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

int RunHost(const std::vector<std::u16string>& arguments, PropertyFrameFunction propertyFrame) {
    const HostOptionsResult parsed = ParseHostOptions(arguments);
    if (!parsed.Ok()) {
        StandardError::Line(std::wstring(AsWide(parsed.Error)));
        StandardError::Text(std::wstring(AsWide(HostUsage())), false);
        return 2;
    }
    if (parsed.Options.Help) {
        StandardError::Text(std::wstring(AsWide(HostUsage())), true);
        return 0;
    }
    // Started before the run's objects are made and ended after they are gone.
    const OleThread ole;
    if (FAILED(ole.Result())) {
        StandardError::Line(L"OLE could not be started");
        return 1;
    }
    // The temporary HostApplication is destroyed at the end of this statement, before ole, so its
    // window and control are released while OLE still runs.
    return HostApplication(parsed.Options).Run(propertyFrame);
}
