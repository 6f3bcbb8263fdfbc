#pragma once
#include "tools/tavrino-host/HostedControl.h"
#include "tools/tavrino-host/OpmlFile.h"
#include <string>

// The gadget's feed list moved in and out as OPML, for the command line and
// the menu alike: what happened, as one message for the person.
struct ExchangeOutcome {
    bool Ok = false;
    std::wstring Message;
};

// Adds the file's new addresses after the list's own (or, without afterOwn,
// makes them the list); a file that does not read changes nothing. The
// second form takes the file as it was read (on another thread, for one).
ExchangeOutcome ImportFeeds(const HostedControl& control, const std::wstring& path, bool afterOwn = true);
ExchangeOutcome ImportFeeds(const HostedControl& control, const std::wstring& path, const OpmlRead& read, bool afterOwn);
// Writes the list as OPML 2.0; a file that cannot be written is left as it was.
ExchangeOutcome ExportFeeds(const HostedControl& control, const std::wstring& path);
