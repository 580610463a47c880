// The operating system's shared-library calls behind one small interface, so
// that a second implementation (LoadLibrary on Windows) can sit beside the
// dlopen one.
#pragma once

#include <string>

namespace ostrel::host {

// Loads the library at path; returns an opaque handle, or null with a reason in error.
void* loadLibrary(const std::string& path, std::string& error);
// Returns the address of an exported function, or null.
void* findSymbol(void* handle, const char* name);
void unloadLibrary(void* handle);

}  // namespace ostrel::host
