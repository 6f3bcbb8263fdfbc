#pragma once
#include "tools/tavrino-host/HostOptions.h"
#include "tools/tavrino-host/HostedControl.h"

// One run of the host: the settings file, the gadget, the strip and its
// message loop. Returns the program's exit code: 0, or 1 when the gadget
// could not be shown or what the user had could not be kept (settings,
// screenshot), with the reason on standard error.
class HostApplication {
public:
    explicit HostApplication(HostOptions options) : options_(std::move(options)) {}
    int Run(PropertyFrameFunction propertyFrame);

private:
    HostOptions options_;
};

// The whole program, from its command line (without the program's name):
// usage errors exit 2.
int RunHost(const std::vector<std::u16string>& arguments, PropertyFrameFunction propertyFrame);
