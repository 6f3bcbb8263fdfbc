#pragma once
#include "tools/tavrino-host/HostSettings.h"
#include <string>

// The host's settings file (by default %APPDATA%\Tavrino\Tavrino.settings).
// A save writes a new file beside it and then moves that into its place, so
// that a crash leaves either the old file or the new one, never half of one.
// A file that is not a whole settings file is kept aside under a name of its
// own and never written over; one that cannot be read at all is left alone,
// and then nothing is saved over it either.
class SettingsFile {
public:
    explicit SettingsFile(std::wstring path) : path_(std::move(path)) {}

    // The user's own file; empty, with a message, when the folder is unknown.
    static std::wstring DefaultPath(std::wstring& error);

    enum class Outcome {
        Missing,     // no file yet, or an empty one: the control starts new
        Loaded,      // the settings were read
        KeptAside,   // not settings: moved to KeptAsideAs, the control starts new
        Unreadable,  // could not be read or moved: left as it is, and not saved over
    };
    struct ReadResult {
        Outcome Result = Outcome::Missing;
        HostSettings Settings;
        std::wstring KeptAsideAs;
        // For the user, when the result is neither Missing nor Loaded.
        std::wstring Message;
    };
    ReadResult Read();

    // Saves the settings; false with a message for the user when they could not be.
    bool Write(const HostSettings& settings, std::wstring& error);

    const std::wstring& Path() const { return path_; }
    // The name a file is kept aside under: the path with ".unreadable", and
    // "-2", "-3" ... while that is taken.
    static std::wstring KeptAsideName(const std::wstring& path, int attempt);
    // The new file that a save writes before it takes the old one's place.
    std::wstring NewFileName() const { return path_ + L".new"; }

private:
    std::wstring path_;
    bool protected_ = false;
};
