#pragma once
// The error of the media client: module loading, the plug-in handler, pictures and the slave raise it.
#include <initializer_list>
#include <string>

#include "vesk/Exception.h"

namespace kmf2::common {

// The file a slave was reading (a source) or writing (a format) when it failed; none when the uri is empty.
struct SSlaveFile {
    bool writing = false;
    std::string uri;
    bool known() const { return !uri.empty(); }
};

class CKMFError : public vesk::CError {
public:
    // Also writes the message and one line break to the debugger trace.
    explicit CKMFError(const vesk::String& message);
    // Copies write nothing.
    CKMFError(const CKMFError& other);

    vesk::P<vesk::CException> clone() const override;

    // Beside the text, which stays the slave's own report.
    const SSlaveFile& getSlaveFile() const { return m_slaveFile; }
    void setSlaveFile(const SSlaveFile& file) { m_slaveFile = file; }

private:
    SSlaveFile m_slaveFile;
};

// A report that leaves the process as text carries its file as one line of its own: "kmf2_slave was
// reading " or "kmf2_slave was writing " and the file's URI.
std::string slaveFileLine(const SSlaveFile& file);
// The file named by the last such line of a text; none when there is no such line.
SSlaveFile findSlaveFile(const std::string& text);
// The file of a slave's failure: the error's own, else the one its text names.
SSlaveFile slaveFileOf(const vesk::CException& error);

// The format with each "%s" replaced by the next text, in order; inserted texts are not scanned again.
vesk::String formatMessage(const char* format, std::initializer_list<vesk::String> texts);

}  // namespace kmf2::common
