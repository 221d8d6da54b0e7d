// The editor's own error: thrown by value, caught by reference, read through IError by the reports.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

namespace med {

// Plain interface without a virtual destructor: an owner through IError ends the object with destroy.
class IError {
public:
    virtual void destroy() = 0;
    virtual int32_t getCode() const = 0;
    // UTF-8 texts owned by the error; null when the text is empty.
    virtual const char* getString() const = 0;
    virtual const char* getWhat() const = 0;
    virtual const char* getXML() const = 0;

protected:
    ~IError() = default;
};

class CError : public IError {
public:
    enum Kind : int32_t {
        kUnknown = -1,
        kFileNotFound = 0,
        kKmfError = 1,
        kInternal = 2,
        kMissingPlugin = 3,
        kMissingResource = 4,
        kAnimationMissing = 5,
        kAnimationError = 6,
        kXmlError = 7,
        kFileNotReadable = 8,
        kPluginLoad = 9,
        kFreeImage = 11,
        kProjectXml = 12,
        kForeignError = 16,
        kAnvil = 18,
        kCouldNotCreateDirectory = 19,
    };

    // Code -1 ("unknown"), so an unset error never reads as a file-not-found one.
    CError();
    CError(int32_t kind, const wxString& text);
    CError(const CError&) = default;
    CError& operator=(const CError&) = default;
    virtual ~CError() = default;

    void destroy() override { delete this; }
    int32_t getCode() const override { return m_code; }
    const char* getString() const override { return textOrNull(m_message); }
    const char* getWhat() const override { return textOrNull(m_what); }
    const char* getXML() const override { return textOrNull(m_xml); }

    // The name of a kind; "unknown" for numbers without one.
    static const char* kindName(int32_t kind);

private:
    static const char* textOrNull(const std::string& text) { return text.empty() ? nullptr : text.c_str(); }

    int32_t m_code;
    std::string m_message;
    std::string m_what;
    std::string m_xml;
};

}  // namespace med
