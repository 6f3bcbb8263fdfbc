#include "tools/tavrino-host/HostApplication.h"
#include "platform/StringResource.h"
#include "platform/WideText.h"
#include "tools/tavrino-host/ControlLoader.h"
#include "tools/tavrino-host/FeedListExchange.h"
#include "tools/tavrino-host/HostResources.h"
#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/PngScreenshot.h"
#include "tools/tavrino-host/SettingsFile.h"
#include "tools/tavrino-host/SingleHost.h"
#include "tools/tavrino-host/StandardError.h"
#include <ole2.h>
#include <optional>

namespace {

// OLE for the thread's life: the host's window, its control and its frames need it.
class OleThread {
public:
    OleThread() : result_(OleInitialize(nullptr)) {}
    ~OleThread() {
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
    OleThread ole;
    if (FAILED(ole.Result())) {
        StandardError::Line(L"OLE could not be started");
        return 1;
    }
    int exitCode = 0;

    std::wstring path;
    if (options_.SettingsPath) {
        path = Wide(*options_.SettingsPath);
    } else {
        std::wstring error;
        path = SettingsFile::DefaultPath(error);
        if (!error.empty()) StandardError::Line(error);
    }
    std::optional<SingleHost> single;
    if (!path.empty()) {
        single.emplace(path);
        if (!single->First()) {
            StandardError::Line(L"a Tavrino host already runs with the settings file " + path +
                                L"; it is brought to the front instead");
            if (HWND other = single->Other()) {
                ShowWindow(other, SW_SHOWNOACTIVATE);
                SetForegroundWindow(other);
                FlashWindow(other, TRUE);
            }
            return 1;
        }
    }
    SettingsFile file(path);
    SettingsFile::ReadResult read;
    if (!path.empty()) read = file.Read();
    if (!read.Message.empty()) StandardError::Line(read.Message);

    ControlLoader loader;
    ComPtr<IUnknown> control;
    std::wstring loadError;
    if (FAILED(loader.Create(control, loadError))) {
        StandardError::Line(loadError);
        return 1;
    }

    HostWindow window;
    if (!window.Create()) {
        StandardError::Line(L"the strip's window could not be made (error " + std::to_wstring(GetLastError()) + L")");
        return 1;
    }
    if (single) single->Mark(window.Window());
    window.SetPropertyFrame(propertyFrame);
    const bool loaded = read.Result == SettingsFile::Outcome::Loaded;
    if (loaded) {
        window.SetPauseWhilePointing(read.Settings.PauseWhilePointing);
        window.SetAlwaysOnTop(read.Settings.AlwaysOnTop);
    }
    // Without saved settings or feeds of the command line, the user has chosen
    // no feed yet: the strip says how to, and the control is not initialised
    // (which would fetch its built-in default feed) until the user has.
    const bool awaitingFeeds = !loaded && !options_.Feeds && !options_.ImportPath && !options_.ExportPath;
    if (awaitingFeeds) window.ShowNotice(std::wstring(StringResource(GetModuleHandleW(nullptr), IDS_HOST_NO_FEEDS)));
    HRESULT result = window.Site(control.Get(), [&](HostedControl& hosted) {
        // A gadget made here for the first time reads as a ticker of headlines,
        // also when it waits for the user's first feeds (its first save and
        // load keep that); one whose settings were saved keeps its own.
        if (awaitingFeeds) {
            hosted.ShowHeadlines();
            return S_OK;
        }
        if (loaded) return hosted.Load(read.Settings.ControlState);
        const HRESULT initialised = hosted.InitNew();
        if (SUCCEEDED(initialised)) hosted.ShowHeadlines();
        return initialised;
    });
    control.Reset();
    if (FAILED(result)) {
        StandardError::Line(L"the gadget could not be sited (" + StandardError::Result(result) + L")");
        return 1;
    }
    if (options_.Feeds) window.Control().SetFeeds(*options_.Feeds);

    StripPlacement placement = loaded ? read.Settings.Placement : StripPlacement{};
    if (options_.Dock) placement.Dock = *options_.Dock;
    if (options_.X) placement.X = *options_.X;
    if (options_.Y) placement.Y = *options_.Y;
    if (options_.Width) placement.Width = *options_.Width + window.ChromeWidth();

    // Reported once: the same fault would only repeat at every save.
    bool saveReported = false;
    const auto save = [&]() {
        // Nothing chosen yet, nothing to keep: the next start waits for feeds again.
        if (path.empty() || window.AwaitingFeeds()) return true;
        HostSettings settings;
        settings.Placement = window.Placement();
        settings.PauseWhilePointing = window.PauseWhilePointing();
        settings.AlwaysOnTop = window.AlwaysOnTop();
        const HRESULT saved = window.Control().Save(settings.ControlState);
        std::wstring error;
        if (FAILED(saved)) {
            error = L"the gadget did not hand over its settings (" + StandardError::Result(saved) + L"); nothing was saved";
        } else if (file.Write(settings, error)) {
            saveReported = false;
            return true;
        }
        if (!saveReported) StandardError::Line(error);
        saveReported = true;
        return false;
    };
    window.OnSettingsChanged = [&] {
        if (window.AwaitingFeeds()) {
            HRESULT taken = S_OK;
            if (!window.TakeFirstFeeds(taken)) return;
            if (FAILED(taken))
                StandardError::Line(L"the gadget could not start with its first feeds (" + StandardError::Result(taken) + L")");
        }
        save();
    };

    // The feed list moved in or out, kept, and the host's work is done.
    if (options_.ImportPath || options_.ExportPath) {
        const auto report = [&](const ExchangeOutcome& outcome) {
            StandardError::Line(outcome.Message);
            if (!outcome.Ok) exitCode = 1;
        };
        if (options_.ImportPath) report(ImportFeeds(window.Control(), Wide(*options_.ImportPath)));
        if (options_.ExportPath) report(ExportFeeds(window.Control(), Wide(*options_.ExportPath)));
        if (!save()) exitCode = 1;
        return exitCode;
    }
    window.OnClosing = [&] {
        if (options_.ScreenshotPath) {
            RedrawWindow(window.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            PngScreenshot::Pixels pixels;
            std::wstring error;
            if (!PngScreenshot::Capture(window.Window(), pixels))
                error = L"could not capture the strip for the screenshot";
            else
                PngScreenshot::Write(pixels, Wide(*options_.ScreenshotPath), error);
            if (!error.empty()) {
                StandardError::Line(error);
                exitCode = 1;
            }
        }
        saveReported = false;
        if (!save()) exitCode = 1;
    };

    result = window.Show(placement);
    if (FAILED(result)) {
        // An empty strip is no use: closed again at once, its settings kept.
        StandardError::Line(L"the gadget could not be activated in place (" + StandardError::Result(result) + L")");
        exitCode = 1;
        PostMessageW(window.Window(), WM_CLOSE, 0, 0);
    }
    if (options_.ExitAfterSeconds) window.CloseAfter(*options_.ExitAfterSeconds * 1000);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.TranslateAccelerator(message) || window.FeedStatus().DialogMessage(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return exitCode;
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
    return HostApplication(parsed.Options).Run(propertyFrame);
}
