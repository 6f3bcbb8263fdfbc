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
