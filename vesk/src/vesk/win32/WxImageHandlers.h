#pragma once

namespace vesk::win32 {

// Registers wx's standard image handlers (PNG, JPEG, GIF, TIFF, ...) that are not registered yet. Safe to
// call from every layer, before wx starts as well, and as often as wanted: wx logs a debug line for each
// handler added twice.
void addMissingImageHandlers();

}  // namespace vesk::win32
