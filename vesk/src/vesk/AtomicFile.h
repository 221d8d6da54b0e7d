// Whole-file saves that never leave a half-written file behind.
#pragma once

#include <cstddef>
#include <string>

#include "vesk/URI.h"

namespace vesk {

// Replaces the file at path with the bytes: a new sibling is written completely, flushed to disk and
// renamed over the target, then the folder is flushed. On any failure the sibling is removed, the old
// file stays as it was, and CFileNotFoundError, CFileAccessDeniedError or CFileError is raised (for uri
// when given). An existing target keeps its permission bits; a read-only one is refused.
void writeFileAtomically(const std::string& path, const void* data, size_t size, const IURI* uri = nullptr);

// The same without the exception: 0, or the errno of the failure. A target or folder whose owner's
// write bit is off is refused with EACCES.
int replaceFileAtomically(const std::string& path, const void* data, size_t size);

// The same for a "file" URI (or one without a scheme); CURITypeNotSupportedError for any other.
void writeFileAtomically(const IURI& uri, const void* data, size_t size);

}  // namespace vesk
