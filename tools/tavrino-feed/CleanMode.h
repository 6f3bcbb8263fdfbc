#pragma once
// tavrino-feed --clean: standard input (UTF-8) to standard output, cleaned.
int RunCleanMode();
