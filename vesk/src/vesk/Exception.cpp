/*
 * Builds the texts and type names of the library's exceptions and hands them out as String or,
 * through what, as a C string. Base constructors run first and leave a general type and text,
 * which the derived constructor bodies then replace with their own, so the most derived class has
 * the last word. Object errors describe the object or class concerned, and URI errors fill
 * placeholders such as %URI% and %FILE%. Some texts pass through localize with a key and an
 * English wording.
 */
#include "vesk/Exception.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "vesk/Localize.h"

namespace vesk {

// Falls back to the mangled name when demangling fails. The name is copied before the free,
// because __cxa_demangle allocates its result with malloc and leaves it to the caller; freeing
// null is harmless.
String getTypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : type.name();
    std::free(demangled);
    return String::fromStdString(name);
}

// ---- CException

CException::CException(const String& text, const String& name) : m_type(name), m_text(text) {}

CException::CException(const CException& other)
    : std::exception(other), CObject(other), m_type(other.m_type), m_text(other.m_text) {}

CException::~CException() = default;

// Being noexcept, it must let nothing out: a conversion that raises would end the program, so the
// catch answers with a literal that needs no memory.
const char* CException::what() const noexcept {
    try {
        IString* text = m_text.get();
        // Text already in the code page and terminated is handed out directly, and that pointer
        // lives no longer than the text it belongs to.
        if (text->hasEncoding(kEncodingCodePage) && text->isTerminated())
            return static_cast<const char*>(text->getBuffer());
        // Per-thread storage keeps the answer valid until the next conversion on this thread.
        thread_local std::string converted;
        String cp = m_text.toCodePage();
        // Copied with its length, so the converted text needs no terminator; c_str supplies it.
        converted.assign(static_cast<const char*>(cp.get()->getBuffer()), size_t(cp.get()->getByteLength()));
        return converted.c_str();
    } catch (...) {
        return "Unspecified error";
    }
}

String CException::getType() const { return m_type; }
String CException::getText() const { return m_text; }

P<CException> CException::clone() const { return create<CException>(m_text, m_type); }

// ---- CError

CError::CError(const String& text, const String& name)
    : CException(text.isNull() ? String(u"Unspecified error") : text, name.isNull() ? String(u"Error") : name) {}

// ---- CObjectError

CObjectError::CObjectError(IBase* object, const std::type_info* type, const String& text)
    : CError(String(), String(u"Object error")), m_object(P<IBase>::share(object)), m_objectType(type) {
    // The dereference makes typeid give the object's actual class, not IBase. A type passed by the
    // caller takes precedence.
    if (!m_objectType && object) m_objectType = &typeid(*object);
    // A null text yields the description alone; any other has %OBJECTDESC% filled in. Subclasses
    // compose m_text in their own bodies, since describeObject needs the members set here.
    if (text.isNull())
        m_text = describeObject(String(u"unknown object"));
    else
        m_text = text.replaceStrings(String(u"%OBJECTDESC%"), describeObject(String(u"unknown object")));
}

CObjectError::CObjectError(const CObjectError& other)
    : CError(other), m_object(other.m_object), m_objectType(other.m_objectType) {}

// The object itself comes first, then its class, then the default. The object's toString therefore
// runs while the error is being built.
String CObjectError::describeObject(const String& defaultText) const {
    if (m_object) return String(u"object: ") + m_object->toString();
    if (m_objectType) return String(u"object class: ") + getTypeName(*m_objectType);
    return defaultText;
}

// ---- subclasses of CObjectError

CCastError::CCastError(IBase* object, const std::type_info& requested)
    : CObjectError(object, nullptr, String(u"")) {
    // A null object has no class for typeid to report, so it is named in words: "Error casting a
    // 'null' object to 'vesk::IURI'."
    String objectType = object ? getTypeName(typeid(*object)) : String(u"null");
    m_text = String(u"Error casting a '") + objectType + String(u"' object to '") + getTypeName(requested) +
             String(u"'.");
    m_type = String(u"Cast error");
}

// For a null object, CDataInStream::readObject gives "An invalid argument was passed to method
// 'CDataInStream::readObject' of 'object: ...': object", with the stream's toString in place of
// the dots.
CInvalidArgError::CInvalidArgError(const String& argumentDesc, const String& methodName, IBase* object,
                                   const std::type_info* type)
    : CObjectError(object, type, String(u"")), m_method(methodName), m_argument(argumentDesc) {
    m_text = String(u"An invalid argument was passed to method '") +
             (methodName.isEmpty() ? String(u"unspecified method") : methodName) + String(u"' of '") +
             describeObject(String(u"")) + String(u"': ") +
             (argumentDesc.isEmpty() ? String(u"unspecified argument") : argumentDesc);
}

// The full stop is added here, so reason should come without one.
CInvalidObjectStateError::CInvalidObjectStateError(const String& reason, IBase* object, const std::type_info* type)
    : CObjectError(object, type, String(u"")), m_reason(reason) {
    m_text = String(u"The object is in an invalid state (") + describeObject(String(u"")) + String(u"): ") +
             reason + String(u".");
}

// Only supplies the reason; the sentence around it comes from CInvalidObjectStateError.
CEndOfEnumError::CEndOfEnumError(IBase* object, const std::type_info* type)
    : CInvalidObjectStateError(localize(String(u"vesk.CEndOfEnumError.desc"),
                                        String(u"end of enumeration already reached")),
                               object, type) {}

CMethodNotImplementedError::CMethodNotImplementedError(const String& methodName, IBase* object,
                                                       const std::type_info* type)
    : CObjectError(object, type, String(u"")), m_method(methodName) {
    m_text = String(u"Method not implemented (") + describeObject(String(u"")) + String(u"): ") +
             (methodName.isEmpty() ? String(u"unspecified method.") : methodName + String(u"."));
}

// ---- plain errors

CParseError::CParseError(const String& text) : CError(text, String(u"Parse error")) {}
CJsonParserError::CJsonParserError(const String& text) : CError(text, String(u"JSONParser Error")) {}
CInvalidVolumeIDError::CInvalidVolumeIDError(const String& volumeId)
    : CError(String(u"Invalid volume id: ") + volumeId, String(u"Invalid Volume ID Error")) {}
CNoSuchObjectError::CNoSuchObjectError(const String& text)
    : CError(text.isNull() ? localize(String(u"vesk.CNoSuchObjectError.desc"), String(u"No such object.")) : text,
             String(u"NoSuchObjectError")) {}
// The null name makes CError set the type to "Error".
CAbortedError::CAbortedError(const String& text) : CError(text, String()) {}
CFinishedError::CFinishedError(const String& text) : CError(text, String()) {}
CRemoteException::CRemoteException(const String& text, const String& name) : CException(text, name) {}

// ---- URI errors

namespace {
String uriText(const IURI* uri) { return uri ? uri->toString() : String(u"<uri unknown>"); }

// What the file errors put for "%FILE%".
String filePlaceholder(const IURI* uri) { return pathFromURI(uri, true); }
}  // namespace

// For subclasses that write their own text: until they do, it reads "Unspecified error", and m_uri
// stays null unless they set it.
CURIError::CURIError(NoText) : CError(String(), String()) {}

CURIError::CURIError(const String& text, const IURI* uri) : CError(String(), String()) {
    // With a null text the uri is dropped as well, so getURI answers null.
    if (text.isNull()) return;
    m_text = text.replaceStrings(String(u"%URI%"), uriText(uri));
    // Keeps a clone, so the error does not depend on how long the caller's URI lives.
    if (uri) m_uri = uri->clone();
}

CURIError::CURIError(const CURIError& other) : CError(other), m_uri(other.m_uri) {}

P<IURI> CURIError::getURI() const { return m_uri; }

CStreamError::CStreamError(const String& text, const IURI* uri) : CURIError(text, uri) {}

CStreamClosedError::CStreamClosedError() : CStreamError(String(u"The stream has been closed."), nullptr) {}

// The NoText constructor knows nothing of uri, so both the text and m_uri are set here.
CEndOfStreamError::CEndOfStreamError(const IURI* uri) : CStreamError(NoText{}) {
    if (uri) {
        m_text = String(u"Unexpected end of data stream (uri: '") + uri->toString() + String(u"').");
        m_uri = uri->clone();
    } else {
        m_text = String(u"Unexpected end of data stream.");
    }
}

CURITypeNotSupportedError::CURITypeNotSupportedError(const IURI* uri) : CURIError(NoText{}) {
    if (uri)
        m_text = localize(String(u"vesk.CURITypeNotSupportedError.Desc"),
                          String(u"This type of URI ('%URI%') is not supported."))
                     .replaceStrings(String(u"%URI%"), uri->toString());
    else
        m_text = localize(String(u"vesk.CURITypeNotSupportedError.GeneralDesc"),
                          String(u"This type URI is not supported."));
}

// The type can only be changed in the body, after CError has set "Error"; the classes below
// replace it again in the same way.
CFileError::CFileError(NoText) : CURIError(NoText{}) { m_type = String(u"FileError"); }

CFileError::CFileError(const String& text, const IURI* uri) : CURIError(text, uri) { m_type = String(u"FileError"); }

CFileNotFoundError::CFileNotFoundError(const IURI* uri) : CFileError(NoText{}) {
    m_type = String(u"FileNotFoundError");
    m_text = localize(String(u"vesk.CFileNotFoundError.Desc"), String(u"The file '%FILE%' was not found."))
                 .replaceStrings(String(u"%FILE%"), filePlaceholder(uri));
}

// Delegates first, so detail follows the finished, already filled sentence after a space.
CFileNotFoundError::CFileNotFoundError(const IURI* uri, const String& detail) : CFileNotFoundError(uri) {
    m_text = m_text + String(u" ") + detail;
}

// Has no URI to offer, so %URI% in the text becomes "<uri unknown>".
CFileNotFoundError::CFileNotFoundError(const String& text) : CFileError(NoText{}) {
    m_type = String(u"FileNotFoundError");
    m_text = text.isNull() ? String(u"Unspecified error") : text.replaceStrings(String(u"%URI%"), uriText(nullptr));
}

CFileNotFoundError::CFileNotFoundError() : CFileError(NoText{}) {
    m_type = String(u"FileNotFoundError");
    m_text = localize(String(u"vesk.CFileNotFoundError.GeneralDesc"), String(u"The file was not found."));
}

CFileAccessDeniedError::CFileAccessDeniedError(const IURI* uri) : CFileError(NoText{}) {
    m_type = String(u"FileAccessDeniedError");
    m_text = localize(String(u"vesk.CFileAccessDeniedError.Desc"),
                      String(u"The access of the file '%FILE%' was denied."))
                 .replaceStrings(String(u"%FILE%"), filePlaceholder(uri));
}

// This text goes through CURIError, which fills %URI% but not %FILE%.
CFileAccessDeniedError::CFileAccessDeniedError(const String& text, const IURI* uri) : CFileError(text, uri) {
    m_type = String(u"FileAccessDeniedError");
}

// Without a URI there is nothing to put for %FILE%, so a separate sentence with its own key is
// used.
CFileFormatNotSupportedError::CFileFormatNotSupportedError(const IURI* uri) : CFileError(NoText{}) {
    m_type = String(u"FileFormatNotSupportedError");
    if (uri)
        m_text = localize(String(u"vesk.CFileFormatNotSupportedError.Desc"),
                          String(u"The format of file '%FILE%' is not supported."))
                     .replaceStrings(String(u"%FILE%"), filePlaceholder(uri));
    else
        m_text = localize(String(u"vesk.CFileFormatNotSupportedError.Desc.FileUnknown"),
                          String(u"The file format is not supported."));
}

CFileCorruptedError::CFileCorruptedError(const IURI* uri) : CFileError(NoText{}) {
    m_type = String(u"FileCorruptedError");
    if (uri)
        m_text = localize(String(u"vesk.CFileCorruptedError.Desc"), String(u"The file '%FILE%' is corrupted."))
                     .replaceStrings(String(u"%FILE%"), filePlaceholder(uri));
    else
        m_text = localize(String(u"vesk.CFileCorruptedError.Desc.FileUnknown"), String(u"The file is corrupted."));
}

// Based on std::logic_error with a fixed text, so raising it needs neither String nor localize.
CGlobalRegistryDestroyedError::CGlobalRegistryDestroyedError()
    : std::logic_error("the global service registry was already destroyed at exit") {}

// ---- helpers of the object model

[[noreturn]] void throwCastError(IBase* object, const std::type_info& type) { throw CCastError(object, type); }

}  // namespace vesk
