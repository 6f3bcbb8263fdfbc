#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Files the host reads and writes whole, with messages a person can act on.
namespace WholeFile {

// The system's text for an error code, with its number.
std::wstring SystemMessage(DWORD code);

// Reads a file of at most largest bytes; false with the reason otherwise.
bool Read(const std::wstring& path, size_t largest, std::vector<unsigned char>& bytes, std::wstring& error);

// Writes bytes into an open file; false when the system refused.
bool WriteAll(HANDLE file, const unsigned char* bytes, size_t size);

// Writes a new file beside the path and moves it into the path's place, so
// that a failure leaves the old file as it was; false with the reason.
bool Replace(const std::wstring& path, const unsigned char* bytes, size_t size, std::wstring& error);

}  // namespace WholeFile
