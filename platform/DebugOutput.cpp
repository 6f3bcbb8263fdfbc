/*
 * Hands narrow and wide text to the Windows debug output.
 */
#include "platform/DebugOutput.h"
#include <windows.h>

void DebugOutputNarrow(const char* text) { OutputDebugStringA(text); }
void DebugOutputWide(const wchar_t* text) { OutputDebugStringW(text); }
