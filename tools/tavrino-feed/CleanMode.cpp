#include "tools/tavrino-feed/CleanMode.h"
int RunCleanMode() { return 1; }
