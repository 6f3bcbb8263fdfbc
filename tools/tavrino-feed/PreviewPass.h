#pragma once
// tavrino-feed URL|FILE ...: one pass over the sources, one line a message on
// standard output and one line a source with its outcome on standard error.
// Exit status 0 when any source gave a message, 1 when none did, 2 for a
// wrong call.
int RunPreviewPass(int argc, wchar_t** argv);
