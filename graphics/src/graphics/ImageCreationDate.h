// When a picture was taken, as its metadata records it.
#pragma once

#include <wx/datetime.h>
#include <wx/filename.h>

namespace graphics {

// The recorded date ("2021:06:01 12:00:00"); invalid when the picture records none; now when the
// picture cannot be opened or read.
wxDateTime getImageCreationDate(const wxFileName& file);

// The file's birth time where the file system keeps one, else its modification time; invalid when
// the file cannot be asked.
wxDateTime getFileCreationTime(const wxFileName& file);

}  // namespace graphics
