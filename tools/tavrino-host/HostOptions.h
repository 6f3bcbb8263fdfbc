#pragma once
#include "tools/tavrino-host/StripPlacement.h"
#include <optional>
#include <string>
#include <vector>

// What the host was asked for on its command line.
struct HostOptions {
    // The feed URLs of --feeds, in order (empty list: the control's default).
    std::optional<std::vector<std::u16string>> Feeds;
    std::optional<int> Width;
    // --top, --bottom or --at X,Y (floating there).
    std::optional<StripDock> Dock;
    std::optional<int> X;
    std::optional<int> Y;
    std::optional<std::u16string> SettingsPath;
    std::optional<unsigned> ExitAfterSeconds;
    std::optional<std::u16string> ScreenshotPath;
    // --import and --export: the feed list moved in or out as OPML, then the host exits.
    std::optional<std::u16string> ImportPath;
    std::optional<std::u16string> ExportPath;
    bool Help = false;
};

// The outcome of reading a command line: the options, or the message of a
// usage error (for standard error, before the usage text).
struct HostOptionsResult {
    HostOptions Options;
    std::u16string Error;
    bool Ok() const { return Error.empty(); }
};

// Reads the arguments after the program name.
HostOptionsResult ParseHostOptions(const std::vector<std::u16string>& arguments);

// The usage text, one option a line.
std::u16string HostUsage();
