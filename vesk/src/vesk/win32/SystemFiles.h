// Helpers of the system's file and folder operations.
#pragma once

#include <string>

#include "vesk/String.h"

namespace vesk::win32 {

// Replaces %NAME%, $NAME and ${NAME} by the environment's values, read directly (never a shell);
// unknown names and a lone "%" stay as they are.
std::string expandEnvironmentStrings(const std::string& text);

// Whether the folder path inside is the folder itself or lies below it, after resolving links
// (a path that does not exist yet is resolved through its nearest existing ancestor).
bool isSameOrInsideFolder(const std::string& inside, const std::string& folder);

// Moves a file or folder to the freedesktop trash; false when the file system has none.
bool moveToTrash(const std::string& path);

}  // namespace vesk::win32
