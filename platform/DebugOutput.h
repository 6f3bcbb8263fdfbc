#pragma once
// Text for a debugger; never shown to the user.
void DebugOutputNarrow(const char* text);
void DebugOutputWide(const wchar_t* text);
