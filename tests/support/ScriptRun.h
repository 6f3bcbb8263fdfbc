#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Runs a script in the prefix's script host (cscript), as a user's script
// runs, and gives the lines it printed, without their line ends. Empty when
// the host could not start; what it printed so far when it did not end within
// bound milliseconds.
std::vector<std::string> RunScript(const std::wstring& script, const std::wstring& arguments, DWORD bound);
