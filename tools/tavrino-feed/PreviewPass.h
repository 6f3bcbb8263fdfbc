#pragma once
// tavrino-feed URL|FILE ...: one pass over the sources, one line a message.
int RunPreviewPass(int argc, wchar_t** argv);
