// Photos through the FreeImage reader: a picture's size, the date it was taken, and the picture as a
// 32-bit bitmap, whole or flattened, cropped and sized for a movie frame. Nothing throws.
#pragma once

#include <wx/bitmap.h>
#include <wx/datetime.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <string>
#include <utility>

#include "freeimage/FreeImageReader.h"

namespace freeimage {

// The bitmap belongs to the caller (null when loading failed); the date is invalid without one.
using LoadedPhoto = std::pair<wxBitmap*, wxDateTime>;

vesk::P<IFreeImageReader> createReader(const std::u16string& path);
// (0, 0) when unreadable; an error raised while reading is logged.
wxSize getImageSize(const wxFileName& file);
// The EXIF date, else the file's time; now when reading fails.
wxDateTime getPhotoDate(const wxFileName& file);
LoadedPhoto loadPhoto(const wxFileName& file, double rotation);
// Crop fractions are clamped to 0..1; PNG and TIFF pictures are flattened onto black.
// The same as an image, for threads that may not make bitmaps; invalid when loading failed.
std::pair<wxImage, wxDateTime> loadCroppedImage(const wxFileName& file, double rotation, int targetWidth, double aspect,
                                                double x, double y, double width, double height);
LoadedPhoto loadCroppedBitmap(const wxFileName& file, double rotation, int targetWidth, double aspect, double x,
                              double y, double width, double height);

}  // namespace freeimage
