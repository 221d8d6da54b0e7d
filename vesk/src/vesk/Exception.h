// The exception family of the foundation: thrown by value, caught by reference.
#pragma once

#include <exception>
#include <stdexcept>
#include <typeinfo>

#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class CException : public std::exception, public CObject {
public:
    CException(const String& text, const String& name);
    CException(const CException& other);
    ~CException() override;

    // The text in the system code page, zero-terminated; valid until the next conversion on this thread.
    const char* what() const noexcept override;
    virtual String getType() const;
    virtual String getText() const;
    // A counted plain CException with the same type name and text.
    virtual P<CException> clone() const;

protected:
    String m_type;
    String m_text;
};

class CError : public CException {
public:
    // A null text becomes "Unspecified error", a null name "Error".
    explicit CError(const String& text = String(), const String& name = String());
};

class CObjectError : public CError {
public:
    CObjectError(IBase* object, const std::type_info* type, const String& text = String());
    CObjectError(const CObjectError& other);

    IBase* getObject() const { return m_object.get(); }
    const std::type_info* getObjectType() const { return m_objectType; }

protected:
    // "object: …", "object class: …" or the default.
    String describeObject(const String& defaultText) const;

    P<IBase> m_object;
    const std::type_info* m_objectType;
};

class CCastError : public CObjectError {
public:
    CCastError(IBase* object, const std::type_info& requested);
};

class CInvalidArgError : public CObjectError {
public:
    CInvalidArgError(const String& argumentDesc, const String& methodName, IBase* object = nullptr,
                     const std::type_info* type = nullptr);

    String getMethodName() const { return m_method; }
    String getArgumentDesc() const { return m_argument; }

private:
    String m_method;
    String m_argument;
};

class CInvalidObjectStateError : public CObjectError {
public:
    CInvalidObjectStateError(const String& reason, IBase* object = nullptr, const std::type_info* type = nullptr);

    String getReason() const { return m_reason; }

private:
    String m_reason;
};

class CEndOfEnumError : public CInvalidObjectStateError {
public:
    explicit CEndOfEnumError(IBase* object = nullptr, const std::type_info* type = nullptr);
};

class CMethodNotImplementedError : public CObjectError {
public:
    explicit CMethodNotImplementedError(const String& methodName, IBase* object = nullptr,
                                        const std::type_info* type = nullptr);

    String getMethodName() const { return m_method; }

private:
    String m_method;
};

class CParseError : public CError {
public:
    explicit CParseError(const String& text);
};

class CJsonParserError : public CError {
public:
    explicit CJsonParserError(const String& text);
};

class CInvalidVolumeIDError : public CError {
public:
    explicit CInvalidVolumeIDError(const String& volumeId);
};

class CNoSuchObjectError : public CError {
public:
    // A null text takes the localised "No such object.".
    explicit CNoSuchObjectError(const String& text = String());
};

class CURIError : public CError {
public:
    CURIError(const String& text, const IURI* uri = nullptr);
    CURIError(const CURIError& other);

    // The error's own copy of the URI, or null.
    virtual P<IURI> getURI() const;

protected:
    // For subclasses that build their own text and hold no URI.
    struct NoText {};
    explicit CURIError(NoText);

    P<IURI> m_uri;
};

class CStreamError : public CURIError {
public:
    CStreamError(const String& text, const IURI* uri = nullptr);

protected:
    using CURIError::CURIError;
};

class CStreamClosedError : public CStreamError {
public:
    CStreamClosedError();
};

class CEndOfStreamError : public CStreamError {
public:
    explicit CEndOfStreamError(const IURI* uri = nullptr);
};

class CURITypeNotSupportedError : public CURIError {
public:
    explicit CURITypeNotSupportedError(const IURI* uri = nullptr);
};

class CFileError : public CURIError {
public:
    CFileError(const String& text, const IURI* uri = nullptr);

protected:
    explicit CFileError(NoText);
};

class CFileNotFoundError : public CFileError {
public:
    explicit CFileNotFoundError(const IURI* uri);
    CFileNotFoundError(const IURI* uri, const String& detail);
    explicit CFileNotFoundError(const String& text);
    CFileNotFoundError();
};

class CFileAccessDeniedError : public CFileError {
public:
    explicit CFileAccessDeniedError(const IURI* uri);
    CFileAccessDeniedError(const String& text, const IURI* uri);
};

class CFileFormatNotSupportedError : public CFileError {
public:
    explicit CFileFormatNotSupportedError(const IURI* uri = nullptr);
};

class CFileCorruptedError : public CFileError {
public:
    explicit CFileCorruptedError(const IURI* uri = nullptr);
};

class CAbortedError : public CError {
public:
    explicit CAbortedError(const String& text);
};

class CFinishedError : public CError {
public:
    explicit CFinishedError(const String& text);
};

class CRemoteException : public CException {
public:
    CRemoteException(const String& text, const String& name);
};

// Raised by a request for a global service after the registry was destroyed at exit.
// It carries no foundation strings, since those need the registry themselves.
class CGlobalRegistryDestroyedError : public std::logic_error {
public:
    CGlobalRegistryDestroyedError();
};

// The demangled run-time name of a type.
String getTypeName(const std::type_info& type);

}  // namespace vesk
