/*
 * Starts cscript with its output and errors both going into one temporary file, waits for it up to
 * the bound, then reads the file back line by line and deletes it.
 */
#include "tests/support/ScriptRun.h"
#include <fstream>

std::vector<std::string> RunScript(const std::wstring& script, const std::wstring& arguments, DWORD bound) {
    // A file of its own for each run: suites run side by side in one prefix.
    wchar_t folder[MAX_PATH], output[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"tvs", 0, output) == 0) return {};
    // TRUE makes the file's handle inheritable; without it the host could not write through the
    // handle named in the startup data.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE file = CreateFileW(output, GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::wstring line = L"cscript.exe //nologo \"" + script + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    startup.hStdError = file;
    PROCESS_INFORMATION process{};
    const BOOL started =
        CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The host writes on through its inherited handle. This one must go, as the file was opened
    // without delete sharing and DeleteFileW would fail while it is open.
    CloseHandle(file);
    std::vector<std::string> lines;
    if (started) {
        if (WaitForSingleObject(process.hProcess, bound) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        // Temporary folders have plain names.
        const std::wstring name(output);
        std::ifstream in(std::string(name.begin(), name.end()));
        for (std::string text; std::getline(in, text);) {
            if (!text.empty() && text.back() == '\r') text.pop_back();
            lines.push_back(text);
        }
    }
    DeleteFileW(output);
    return lines;
}
