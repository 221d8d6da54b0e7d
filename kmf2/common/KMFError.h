#pragma once
// The error of the media client: module loading, the plug-in handler, pictures and the slave raise it.
#include <initializer_list>

#include "vesk/Exception.h"

namespace kmf2::common {

class CKMFError : public vesk::CError {
public:
    // Also writes the message and one line break to the debugger trace.
    explicit CKMFError(const vesk::String& message);
    // Copies write nothing.
    CKMFError(const CKMFError& other);

    vesk::P<vesk::CException> clone() const override;
};

// The format with each "%s" replaced by the next text, in order; inserted texts are not scanned again.
vesk::String formatMessage(const char* format, std::initializer_list<vesk::String> texts);

}  // namespace kmf2::common
