#include "tools/tavrino-feed/PreviewPass.h"
int RunPreviewPass(int, wchar_t**) { return 1; }
