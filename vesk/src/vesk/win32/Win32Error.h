// System error codes turned into foundation errors, and the Windows version tests of the services.
// Error codes are errno values here; their texts are the C library's.
#pragma once

#include <cstdint>

#include "vesk/Object.h"
#include "vesk/String.h"

namespace vesk::win32 {

// The system's text of an error code (localised by LC_MESSAGES), without a trailing line break;
// the empty String for a code the system has no text for.
String getWin32ErrorText(uint32_t code);

// Raises the error of a code. "%ERRORDESC%" in the description stands for the code's text.
// ENOENT and ENOTDIR raise CFileNotFoundError (for the subject when it is a URI); every other
// code raises CError with the description, or the code's text alone when the description is null.
[[noreturn]] void raiseWin32Error(uint32_t code, const String& description, IBase* subject = nullptr);

// Linux answers the version tests as Windows NT 10.0, so every branch for an older system is skipped.
bool isWindowsNT();
bool isWindowsVersionAtLeast(int32_t ntMajor, int32_t ntMinor, int32_t w9xMajor, int32_t w9xMinor);
bool isWindowsNTVersion(int32_t major, int32_t minMinor);

}  // namespace vesk::win32
