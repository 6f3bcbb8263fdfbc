#pragma once
#include <string_view>

// A link a click may hand to the browser: its scheme, the text before the
// first ":", is http or https in any case. Anything else (another scheme, a
// local or network path, a program name) never reaches the shell.
bool IsWebLink(std::u16string_view link);
