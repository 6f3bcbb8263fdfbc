/*
 * Runs the cleaning filter for a first argument of --clean, otherwise the preview.
 */
#include "tools/tavrino-feed/CleanMode.h"
#include "tools/tavrino-feed/PreviewPass.h"
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc >= 2 && std::wcscmp(argv[1], L"--clean") == 0) return RunCleanMode();
    return RunPreviewPass(argc, argv);
}
