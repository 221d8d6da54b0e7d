// The debugger trace: lines go to stderr while the environment variable FRAMELOOM_TRACE is set.
#pragma once

#include <cstdint>

// One trace line: "tvl_trace: FILE (LINE) c=COMMENT", or without " c=…" for an empty comment.
// Lines are cut at 1024 characters and always end with a line break.
void tvl_trace(int32_t line, const char16_t* sourceFile, const char16_t* comment);

namespace vesk::win32 {

// The process-wide trace switch: FRAMELOOM_TRACE is set and not empty.
bool isTraceEnabled();
// Writes the text unchanged to the trace sink when tracing is on.
void debugOutput(const char16_t* text);
// Sleeps 1 ms.
void shortPause();
// One byte of the system code page (UTF-8) as a wide character: ASCII only, 0 for a byte that is
// part of a longer sequence.
uint32_t codePageCharToWide(char c);

}  // namespace vesk::win32
