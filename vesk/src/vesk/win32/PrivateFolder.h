// The user's private runtime folder (mode 0700), for lock files, sockets and temporary files.
#pragma once

#include <string>

namespace vesk::win32 {

// $XDG_RUNTIME_DIR/frameloom, else $XDG_CACHE_HOME/frameloom/run (or ~/.cache/frameloom/run).
// Made on first use; refused when it is a link or belongs to someone else. Raises CFileError.
const std::string& getPrivateRuntimeFolder();

// $XDG_CACHE_HOME/frameloom/tmp (or ~/.cache/frameloom/tmp), mode 0700: temporary files that may be large
// or must outlive a logout (crash logs, recordings, disc working folders). Made on first use, refused as above.
const std::string& getPrivateTempFolder();

// Makes each missing level of path; the last one must be ours, a real folder (not a link), and private.
// Raises CFileError naming the folder and why.
void makePrivateFolder(const std::string& path);

// Reduces a designed object name to a safe file name.
std::string toSafeFileName(const std::string& name);

}  // namespace vesk::win32
