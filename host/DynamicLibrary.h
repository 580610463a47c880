// The operating system's shared-library calls behind one small interface, so
// that a second implementation (LoadLibrary on Windows) can sit beside the
// dlopen one.
#pragma once

#include <cstring>
#include <string>

namespace ostrel::host {

// Loads the library at path; returns an opaque handle, or null with a reason in error.
void* loadLibrary(const std::string& path, std::string& error);
// Returns the address of an exported function, or null.
void* findSymbol(void* handle, const char* name);
void unloadLibrary(void* handle);

// An exported function's address as its own type, or null.
template <typename Function>
Function findFunction(void* handle, const char* name) {
    void* symbol = findSymbol(handle, name);
    Function function = nullptr;
    static_assert(sizeof(function) == sizeof(symbol), "function and data pointers differ in size");
    std::memcpy(&function, &symbol, sizeof function);
    return function;
}

}  // namespace ostrel::host
