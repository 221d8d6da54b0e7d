// The fault report: on a fatal signal the handler writes the product, the faulting address and module,
// the signal's description, the registers, the loaded modules and the named frames into the crash log
// and, as a copy, to the standard error stream, then lets the signal end the process. Only async-signal-safe calls once installed.
#pragma once

#include <string>

namespace crashhandler {

// Opens the crash log's folder now and installs the handler on an alternate stack.
void install(const std::string& reportPath, const char* product, const char* version);

}  // namespace crashhandler
