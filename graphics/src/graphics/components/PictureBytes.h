// Pictures decoded from bytes that came from outside (a download, the clipboard, a file), with the
// header's pixel count checked before any decoder allocates.
#pragma once

#include <wx/image.h>

#include <cstddef>
#include <cstdint>

namespace graphics::components {

constexpr int64_t kMaxAcquiredPixels = int64_t(1) << 28;

// The pixel count a PNG, GIF, BMP, JPEG or TIFF header names; -1 for bytes of no known kind.
int64_t headerPixelCount(const uint8_t* bytes, size_t size);
// Decodes PNG, JPEG, GIF, BMP and TIFF; false for other bytes, unreadable ones and headers naming too
// many pixels.
bool decodePictureBytes(const uint8_t* bytes, size_t size, wxImage& out);

}  // namespace graphics::components
