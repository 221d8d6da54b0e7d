// Error families of neighbours not built yet (disc engine, encoding pipeline), as far as
// the program's last-chance handlers read them. Their owners replace these.
#pragma once

#include <cstdint>
#include <string>

#include "brm/filesystem/DiscCreator.h"
#include "med/Error.h"

namespace moviedisc {
class IError {
public:
    virtual ~IError() = default;
    virtual int32_t getCode() const = 0;
    virtual const char* getString() const = 0;
    virtual const char* getWhat() const = 0;
    virtual int32_t getAdditionalCode() const = 0;
    virtual const char* getXML() const = 0;
};
}  // namespace moviedisc

namespace mge {
class IError {
public:
    virtual ~IError() = default;
    virtual const char* getErrorString() const = 0;
    virtual const char* getAdditionalErrorString() const = 0;
    virtual const char* getKmfLog() const = 0;
    virtual int32_t getErrorCode() const = 0;
};
}  // namespace mge

// The disc builders' errors are their own.


namespace med {
// The disc engine binding's error: the editor's error fields and the engine's own error, when one came.
class CMovieDiscError : public CError {
public:
    CMovieDiscError(int32_t kind, const wxString& text, const moviedisc::IError* included = nullptr)
        : CError(kind, text), m_included(included) {}
    const moviedisc::IError* getError() const { return m_included; }

private:
    const moviedisc::IError* m_included;
};
}  // namespace med
