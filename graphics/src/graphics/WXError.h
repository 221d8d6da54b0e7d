// The error of the graphic library's conversions and XML helpers.
#pragma once

#include <wx/string.h>

#include "vesk/Exception.h"

namespace wxutil {

class CWXError : public vesk::CError {
public:
    explicit CWXError(const wxString& message);
    CWXError(const CWXError& other) = default;
    ~CWXError() override = default;

    const wxString& getMessage() const { return m_message; }
    vesk::P<vesk::CException> clone() const override;

private:
    wxString m_message;
};

}  // namespace wxutil
