/*
 * Loads modules and looks up their functions through the Win32 loader, with the HMODULE as the
 * opaque handle. A failed load is described at once, from the thread's last error code.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "host/DynamicLibrary.h"

namespace ostrel::host {

namespace {

std::string describeLastError(const std::string& path) {
    // Read before anything else, as later system calls may overwrite the code.
    const DWORD code = GetLastError();
    char message[512] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, message, sizeof(message), nullptr);
    std::string text = path + ": ";
    // Zero means the system has no text for the code; the number added below still identifies it.
    if (length > 0) {
        text.append(message, length);
        while (!text.empty() &&
               (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
            text.pop_back();
        }
    }
    char number[32];
    std::snprintf(number, sizeof(number), " (error %lu)", static_cast<unsigned long>(code));
    return text + number;
}

}  // namespace

void* loadLibrary(const std::string& path, std::string& error) {
    // Dependencies are searched beside the module first, as hosts load
    // plug-ins; no error dialog box may stop an unattended run.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE handle = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle == nullptr) {
        error = describeLastError(path);
    }
    // The error mode is process-wide, so it is put back after a failed load too.
    SetErrorMode(previousMode);
    return reinterpret_cast<void*>(handle);
}

void* findSymbol(void* handle, const char* name) {
    FARPROC symbol = GetProcAddress(static_cast<HMODULE>(handle), name);
    void* address = nullptr;
    static_assert(sizeof(address) == sizeof(symbol), "function and data pointers differ in size");
    // Copies the bits because a cast from function to object pointer is only conditionally
    // supported in C++.
    std::memcpy(&address, &symbol, sizeof(address));
    return address;
}

void unloadLibrary(void* handle) {
    if (handle != nullptr) {
        FreeLibrary(static_cast<HMODULE>(handle));
    }
}

}  // namespace ostrel::host
