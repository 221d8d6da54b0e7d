// One error value for every family the disc engine's callers can meet.
#pragma once

#include <wx/string.h>

#include <exception>

namespace vesk {
class CException;
}
namespace moviedisc {
class IError;
namespace handler {
class CMovieDiscError;
}
}  // namespace moviedisc
namespace med {
class IError;
}
namespace mge {
class IError;
}
namespace brm::filesystem {
class CEncodeError;
}

namespace authed::data {

class CError : public std::exception {
public:
    CError() = default;
    explicit CError(const wxString& source);
    explicit CError(const moviedisc::handler::CMovieDiscError& error);
    explicit CError(const moviedisc::IError& error);
    explicit CError(const med::IError& error);
    explicit CError(const mge::IError& error);
    explicit CError(const brm::filesystem::CEncodeError& error);
    // vesk::CError and vesk::CException alike.
    explicit CError(const vesk::CException& error);
    explicit CError(const std::exception& error);

    const wxString& getSource() const { return m_source; }
    const wxString& getDescription() const { return m_description; }
    const wxString& getExtra() const { return m_extra; }

    // The exception being handled, tried family by family in the fixed order; call inside a catch.
    static CError fromCurrentException();

private:
    wxString m_source;
    wxString m_description;
    wxString m_extra;
};

}  // namespace authed::data
