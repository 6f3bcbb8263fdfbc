#pragma once
#include "platform/Thread.h"
#include <functional>

// Starts the thread holding the module's lock count for its whole life, so
// that the module's unload check says yes only once no thread of ours is
// left, also after its owner let it go. False when no thread could be made.
bool StartModuleThread(Thread& thread, std::function<void()> body);
