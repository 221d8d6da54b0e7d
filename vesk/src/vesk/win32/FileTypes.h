// File types from the system's content types: descriptions, applications, icons and categories.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "vesk/Array.h"
#include "vesk/FileType.h"

namespace vesk::win32 {

// Perceived types: the kind of content an extension holds.
enum : int32_t {
    kPerceivedUnknown = 0,
    kPerceivedText = 1,
    kPerceivedImage = 2,
    kPerceivedAudio = 3,
    kPerceivedVideo = 4,
    kPerceivedCompressed = 5,
    kPerceivedDocument = 6,
    kPerceivedSystem = 7,
};

class IWin32FileType : public virtual IFileType {
public:
    // True for a category group made by the enumeration.
    virtual bool isGroup() = 0;
    virtual int32_t getPerceivedType() = 0;
};

class CFileType : public CObject, public virtual IWin32FileType {
public:
    CFileType() = default;

    virtual void setIconURI(const P<IURI>& uri) { m_iconURI = uri; }
    virtual void setDescription(const String& description) { m_description = description; }
    virtual void setPerceivedType(int32_t type) { m_perceivedType = type; }
    virtual void addExtension(const String& extension) { m_extensions.append(extension); }

    // A "winsysicon" URI while the type has a system image index, else the icon URI set (maybe null).
    P<IURI> getIconURI() override;
    String getDescription() override { return m_description; }
    P<IEnum> getExtensions() override;
    String getApplicationName() override { return m_applicationName; }
    P<IURI> getApplicationURI() override { return m_applicationURI; }
    bool isGroup() override { return m_group; }
    int32_t getPerceivedType() override { return m_perceivedType; }

    void setApplication(const String& name, const P<IURI>& uri) {
        m_applicationName = name;
        m_applicationURI = uri;
    }
    void setGroup(bool group) { m_group = group; }
    int32_t getIconIndex() const { return m_iconIndex; }
    void setIconIndex(int32_t index) { m_iconIndex = index; }
    const TSimpleArray<String>& extensions() const { return m_extensions; }

private:
    String m_description;
    String m_applicationName;
    P<IURI> m_applicationURI;
    int32_t m_perceivedType = kPerceivedUnknown;
    TSimpleArray<String> m_extensions{10};
    bool m_group = false;
    P<IURI> m_iconURI;
    int32_t m_iconIndex = -1;
};

// The perceived type of a content type ("text/plain" gives kPerceivedText); kPerceivedUnknown when none fits.
int32_t perceivedTypeOfContentType(const std::string& contentType);

class CFileTypesManager : public CObject, public virtual IFileTypesManager {
public:
    bool enumerateFileTypes(IFileTypeVisitor* visitor, void* context) override;
    P<IFileType> getFileTypeForExtension(const String& extension) override;
    P<IFileType> getFileTypeForURI(const IURI& uri) override;

private:
    // Callers share the global manager across threads, so its list and cache are guarded.
    std::recursive_mutex m_mutex;
    bool m_complete = false;
    std::vector<P<CFileType>> m_types;
    std::map<int32_t, std::vector<size_t>> m_members;
    std::unordered_map<std::string, P<CFileType>> m_cache;
};

void createFileTypesManager(P<IFileTypesManager>& out);

}  // namespace vesk::win32
