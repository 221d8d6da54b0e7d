// The path service over POSIX paths: "file" URIs hold absolute paths, bytes kept exactly.
#pragma once

#include <string>

#include "vesk/Pathes.h"

namespace vesk::win32 {

class CPathes : public CObject, public virtual IPathes {
public:
    String pathOfURI(const IURI* uri, bool uriTextForOtherSchemes) override;
    P<IURI> pathToURI(const String& path) override;
    String getPathSeparator() override;
    bool fileExists(const IURI* uri) override;
    bool checkFileName(const String& name, String& invalidCharacters) override;
    bool isWithin(const IURI* uri, const IURI* location) override;
    String expandEnvironmentStrings(const String& text) override;
    String unexpandEnvironmentStrings(const String& text) override;
};

// The creator of the global path service.
void createPathes(P<IPathes>& out);

// The path bytes of a "file" URI or of a URI without scheme; false for any other URI. A "file" URI that
// names no local path raises CURIError.
bool pathBytesOfURI(const IURI& uri, std::string& path);

}  // namespace vesk::win32
