#pragma once
#include <windows.h>

// How many kernel handles and threads the process holds now.
DWORD ProcessHandleCount();
DWORD ProcessThreadCount();
