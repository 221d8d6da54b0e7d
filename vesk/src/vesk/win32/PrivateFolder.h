// The user's private runtime folder (mode 0700), for lock files, sockets and temporary files.
#pragma once

#include <string>

#include "vesk/Exception.h"

namespace vesk::win32 {

// Why a private folder cannot be used: the folder concerned and the reason, so that the refusal can be
// told in the user's words. Its text is the English one for logs and the terminal.
class CPrivateFolderError : public CFileError {
public:
    enum Reason { kSystemError, kNotAFolder, kForeignOwner };
    // error: the system's error number for kSystemError, else 0.
    CPrivateFolderError(const std::string& folder, Reason reason, int error);

    const std::string& getFolder() const { return m_folder; }
    Reason getReason() const { return m_reason; }
    int getErrorNumber() const { return m_error; }

private:
    std::string m_folder;
    Reason m_reason;
    int m_error;
};

// $XDG_RUNTIME_DIR/frameloom, else $XDG_CACHE_HOME/frameloom/run (or ~/.cache/frameloom/run).
// Made on first use; refused when it is a link or belongs to someone else. Raises CPrivateFolderError.
const std::string& getPrivateRuntimeFolder();

// $XDG_CACHE_HOME/frameloom/tmp (or ~/.cache/frameloom/tmp), mode 0700: temporary files that may be large
// or must outlive a logout (crash logs, recordings, disc working folders). Made on first use, refused as above.
const std::string& getPrivateTempFolder();

// Makes each missing level of path; the last one must be ours, a real folder (not a link), and private.
// Raises CPrivateFolderError naming the folder and why.
void makePrivateFolder(const std::string& path);

// Reduces a designed object name to a safe file name.
std::string toSafeFileName(const std::string& name);

}  // namespace vesk::win32
