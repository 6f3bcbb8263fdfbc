#pragma once
#include <string>
#include <string_view>

// A link a click may hand to the browser: its scheme, the text before the
// first ":", is http or https in any case. Anything else (another scheme, a
// local or network path, a program name) never reaches the shell.
bool IsWebLink(std::u16string_view link);

// The link as the shell gets it: the characters that no address holds and
// that would end or split the browser's quoted argument (double quotes, white
// space and control characters) are percent-encoded; a browser reads the
// address the same.
std::u16string LinkForShell(std::u16string_view link);

// The longest address, as LinkForShell gives it, that a click hands to the
// shell. Wine's shell builds the handler's command line (its registered
// command with the address in place of "%1") in 1,024 units of its stack and
// writes past them: with its own browser's 40-unit command an address of 984
// units crashed the 32-bit process and 997 the 64-bit one, at a return
// address taken from the link's characters. Half of that buffer leaves the
// command of any handler room; no web address a feed links to comes near it.
inline constexpr size_t MaxShellLinkUnits = 512;

// Whether a click hands the link to the shell: a web link that, encoded for
// the shell, is at most MaxShellLinkUnits long.
bool OpensInBrowser(std::u16string_view link);
