// The path service: file URIs and file-system paths, file names and environment strings.
#pragma once

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"

namespace vesk {

class IPathes : public virtual IBase {
public:
    // The path of a "file" URI (absolute) or of a URI without scheme (relative, as written). Any other URI
    // gives its own text when uriTextForOtherSchemes is set, else "". A "file" URI that names no local
    // path raises CURIError.
    virtual String pathOfURI(const IURI* uri, bool uriTextForOtherSchemes) = 0;
    // An absolute path gives a "file" URI, a relative one a URI without scheme; "" gives the empty URI.
    virtual P<IURI> pathToURI(const String& path) = 0;
    virtual String getPathSeparator() = 0;
    // The URI names something that exists and is no folder. Never raises.
    virtual bool fileExists(const IURI* uri) = 0;
    // True when the name holds none of the characters that some file systems refuse; each one found is
    // appended to invalidCharacters, entries separated by ", ".
    virtual bool checkFileName(const String& name, String& invalidCharacters) = 0;
    // The URI lies inside a location ending with "/", or equals a location without it.
    virtual bool isWithin(const IURI* uri, const IURI* location) = 0;
    // "%NAME%" becomes the value of the environment variable NAME; unknown names stay as written.
    virtual String expandEnvironmentStrings(const String& text) = 0;
    // The longest leading folder that a known variable holds becomes "%NAME%".
    virtual String unexpandEnvironmentStrings(const String& text) = 0;
};

// The same as the operations of the global path service.
String pathOfURI(const IURI* uri, bool uriTextForOtherSchemes);
P<IURI> pathToURI(const String& path);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::IPathes)
