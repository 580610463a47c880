// What a host tool needs to know about its own process that the standard
// library does not say: where its executable lies and whether standard error
// is a terminal. One implementation per operating system sits beside this
// header.
#pragma once

#include <string>

namespace ostrel::host {

// The absolute path of the running executable, or the empty text when the
// system cannot tell.
std::string executablePath();

// True when standard error goes to a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

// The width of the terminal on standard error in columns, or 0 when unknown.
int standardErrorColumns();

}  // namespace ostrel::host
