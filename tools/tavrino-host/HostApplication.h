#pragma once
#include "kit/ComPtr.h"
#include "tools/tavrino-host/ControlLoader.h"
#include "tools/tavrino-host/HostOptions.h"
#include "tools/tavrino-host/HostWindow.h"
#include "tools/tavrino-host/HostedControl.h"
#include "tools/tavrino-host/SettingsFile.h"
#include "tools/tavrino-host/SingleHost.h"
#include "tools/tavrino-host/StripPlacement.h"
#include <optional>
#include <string>

// One run of the host: the settings file, the gadget, the strip and its
// message loop. Returns the program's exit code: 0, or 1 when the gadget
// could not be shown or what the user had could not be kept (settings,
// screenshot), with the reason on standard error. The thread must have
// started OLE, for the window, its control and its frames.
class HostApplication {
public:
    explicit HostApplication(HostOptions options) : options_(std::move(options)) {}
    int Run(PropertyFrameFunction propertyFrame);

private:
    // The settings file: the one the options name, else the user's own;
    // empty when there is none, and then nothing is read or saved.
    std::wstring SettingsPath() const;
    // True for the only host of the settings file; another one that runs
    // with it is brought to the front instead.
    bool OnlyHostOfTheSettings();
    void ReadSettings();
    // The hidden strip with the host's own options from the settings, and
    // the notice that asks for feeds when there are none yet.
    bool MakeStrip(PropertyFrameFunction propertyFrame);
    // The gadget, through COM or from the DLL beside the program.
    bool MakeGadget(ComPtr<IUnknown>& control);
    // The gadget sited in the strip (the strip keeps it), loaded or new, with the feeds of the command line.
    bool SiteGadget(ComPtr<IUnknown>& control);
    // Where the strip stands: as saved, with what the options say over it.
    StripPlacement PlacementToShow() const;
    // Saves the host's and the gadget's settings; a failure is reported once, until a save works again.
    bool Save();
    // A change of the settings: the first feeds start the gadget, then everything is saved.
    void SettingsChanged();
    // --import and --export: the feed list moved in or out and kept; the exit code.
    int ExchangeFeeds();
    // The strip closes: its screenshot when asked for, and the last save.
    void Closing();
    // Shows the strip; one that cannot be activated closes again at once.
    void ShowStrip();
    void RunMessageLoop();

    HostOptions options_;
    int exitCode_ = 0;
    std::wstring path_;
    std::optional<SingleHost> single_;
    std::optional<SettingsFile> file_;
    SettingsFile::ReadResult read_;
    bool loaded_ = false;
    // No saved settings and no feeds of the command line: the user has chosen no feed yet.
    bool awaitingFeeds_ = false;
    bool saveReported_ = false;
    // Outlives the window: a DLL it loaded holds the control's code.
    ControlLoader loader_;
    std::optional<HostWindow> window_;
};

// The whole program, from its command line (without the program's name):
// usage errors exit 2.
int RunHost(const std::vector<std::u16string>& arguments, PropertyFrameFunction propertyFrame);
