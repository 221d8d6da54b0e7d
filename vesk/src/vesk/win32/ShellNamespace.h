// The shell namespace: the desktop, Computer, Network and every folder below, addressed by "shellid"
// URIs that carry the item list in hexadecimal. An item is a 16-bit little-endian count (counting itself)
// followed by its data: one kind byte and the item's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"

namespace vesk {

class CURIFormatError : public CURIError {
public:
    explicit CURIFormatError(const IURI* uri = nullptr);
};

class CReadOnlyError : public CError {
public:
    explicit CReadOnlyError(const String& description);
};

}  // namespace vesk

namespace vesk::win32 {

// An owned item list, or none ("null"). The empty list (only the terminator) is the desktop.
class CItemIDList : public CObject {
public:
    CItemIDList() = default;
    CItemIDList(const CItemIDList& other);
    CItemIDList& operator=(const CItemIDList& other);
    // From a raw list ended by a zero count; a null pointer gives a null list.
    explicit CItemIDList(const uint8_t* raw);
    // An empty (desktop) list.
    static CItemIDList makeDesktop();

    void copyFrom(const CItemIDList& other);
    // item points at a count followed by its data. Raises CError when the list would outgrow its counts.
    void appendItem(const uint8_t* item);
    void appendList(const CItemIDList& list);
    // Adds an item of a kind and a name. A name that cannot stand as one item raises CURIFormatError.
    void appendNamed(uint8_t kind, const std::string& name);

    const uint8_t* getFirstItem() const;
    const uint8_t* getNextItem(const uint8_t* item) const;
    bool isDesktop() const { return m_bytes.size() == 2; }
    bool isNull() const { return m_bytes.empty(); }
    bool removeLastItem();
    void split(CItemIDList& parent, CItemIDList& last) const;

    // The raw list with its terminator; empty for a null list.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    // The data (without count) of every item, in order.
    std::vector<std::string> itemData() const;

private:
    std::vector<uint8_t> m_bytes;
};

// Item kinds: the kind byte that begins every item's data.
enum ShellItemKind : uint8_t {
    kShellComputer = 1,
    kShellNetwork = 2,
    kShellHome = 3,
    kShellUserFolder = 4,    // name: the XDG key ("PICTURES")
    kShellEntry = 5,         // name: an entry of the parent's folder
    kShellVolume = 6,        // name: the mount point, percent-escaped so that it holds no "/"
    kShellNetworkEntry = 7,  // name: a child of GIO's network:///
};

P<IURI> makeShellURI(const CItemIDList& list, bool folder);
// Raises CURITypeNotSupportedError for another scheme, CURIFormatError for a malformed path or an item
// that is no single name, CParseError "Error parsing hex data." for a part that is no hexadecimal.
CItemIDList parseShellURI(const IURI& uri);

// What an item list stands for, after checking each step against what its parent really lists.
struct ShellPlace {
    enum Kind { kDesktop, kComputer, kNetwork, kNetworkEntry, kPath } kind = kDesktop;
    // For kPath: the path; for the desktop: the XDG desktop folder whose files it lists.
    std::string path;
    std::string name;  // the display name
    std::string networkUri;
};
// Raises CFileNotFoundError (naming the URI) when a step names nothing its parent lists.
ShellPlace resolveShellPlace(const CItemIDList& list, const IURI& uri);

// A bound folder of the namespace: its list and what it stands for.
class CShellFolder : public CObject {
public:
    // Raises CError "Error binding to shell folder." when the list names no folder.
    explicit CShellFolder(const CItemIDList& list);
    CShellFolder(const CItemIDList& list, ShellPlace place) : m_list(list), m_place(std::move(place)) {}

    const CItemIDList& getItemIDList() const { return m_list; }
    const ShellPlace& getPlace() const { return m_place; }
    // The folder's item data in listing order; raises CError "Error enumerating shell folder contents.".
    std::vector<std::string> enumObjects() const;
    // The place of one child item; false when the folder does not list it.
    bool bindChild(const std::string& itemData, ShellPlace& out) const;
    // The path of the folder's files, empty for Computer, Network and network entries.
    std::string folderPath() const;
    // The item list of an absolute path (through Home below the home folder, else through Computer).
    // Raises CError "Error obtaining ITEMIDLIST from path or name:…" for anything else.
    static CItemIDList parseDisplayName(const String& name);

private:
    CItemIDList m_list;
    ShellPlace m_place;
};

class CShellFileObject : public CObject, public virtual IFileObject {
public:
    // Binds the item of the parent folder; raises CFileNotFoundError when the parent does not list it.
    CShellFileObject(const P<CShellFolder>& parent, const std::string& itemData);

    // 1 for an expandable folder, 0 otherwise.
    int32_t getKind() const { return m_kind; }
    bool isContainer() override { return m_kind == 1; }
    bool isFile() override { return m_kind == 0; }
    bool isFolder() override { return m_kind == 1; }
    bool isBrowsable() override { return m_kind == 1; }
    bool isExpandable() override { return m_expandable; }
    bool isFileSystemAncestor() const { return m_fileSystemAncestor; }
    String getName() override { return m_name; }
    int64_t getSize() override;
    int64_t getAccessTime() override;
    int64_t getModificationTime() override;
    int64_t getCreationTime() override;
    void setCreationTime(int64_t time) override;
    int32_t getAttributes() override { return m_attributes; }
    void setAttributes(int32_t attributes) override;
    P<IURI> getURI() override {
        makeURIs();
        return m_mainURI->clone();
    }
    P<IURI> getIconURI(bool open) override;
    String getTypeDescription() override;

    P<IURI> getShellURI() const {
        makeURIs();
        return m_shellURI->clone();
    }
    // Null without a file-system path.
    P<IURI> getFileURI() const {
        makeURIs();
        return m_fileURI ? m_fileURI->clone() : nullptr;
    }
    const CItemIDList& getItemIDList() const {
        makeURIs();
        return m_fullList;
    }
    String toString() const override {
        makeURIs();
        return m_mainURI->toString();
    }

protected:
    CShellFileObject() = default;
    // Fills the fields from a place; st, when given, is the entry's own stat (links followed).
    void bind(const P<CShellFolder>& parent, const std::string& itemData, const ShellPlace& place,
              const struct stat* st);
    void loadTimes();
    // The URIs are made on first use: a walk that only reads names and kinds never pays for them.
    void makeURIs() const;

    P<CShellFolder> m_parent;
    int32_t m_kind = 0;
    std::string m_item;
    std::string m_path;  // empty without a file-system path
    mutable bool m_urisMade = false;
    mutable CItemIDList m_fullList;
    mutable P<IURI> m_shellURI, m_fileURI, m_mainURI;
    String m_name;
    int32_t m_attributes = 0;
    bool m_expandable = false;
    bool m_fileSystemAncestor = false;
    P<IURI> m_icons[2];
    bool m_iconLooked[2] = {false, false};
    int64_t m_size = -1, m_access = -1, m_write = -1, m_creation = -1;
    bool m_timesLoaded = false;
};

// A walk over a folder's items; the file-object queries describe the current item.
class CShellFolderCursor : public CShellFileObject, public virtual IFileObjectCursor {
public:
    // A "file" or "shellid" folder URI; another scheme raises CURITypeNotSupportedError.
    explicit CShellFolderCursor(const IURI& folder);

    bool moveNext() override;
    P<IFileObjectCursor> openFolder() override;

private:
    void readAll();

    P<CShellFolder> m_folder;
    std::vector<std::string> m_items;
    size_t m_position = 0;
    bool m_read = false;
    bool m_enumerable = false;
    bool m_has = false;
};

// The namespace's root.
class CDesktopFileObject : public CObject, public virtual IFileObject {
public:
    CDesktopFileObject();

    bool isContainer() override { return true; }
    bool isFile() override { return false; }
    bool isFolder() override { return true; }
    bool isBrowsable() override { return true; }
    bool isExpandable() override { return true; }
    String getName() override { return m_name; }
    int64_t getSize() override { return -1; }
    int64_t getAccessTime() override { return -1; }
    int64_t getModificationTime() override { return -1; }
    int64_t getCreationTime() override { return -1; }
    void setCreationTime(int64_t) override { throw CReadOnlyError(String("desktop")); }
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override { throw CReadOnlyError(String("desktop")); }
    P<IURI> getURI() override { return m_uri->clone(); }
    P<IURI> getIconURI(bool open) override;
    String getTypeDescription() override { return String(); }

private:
    String m_name;
    P<IURI> m_uri;
};

// The object of a "shellid" URI: the desktop or a bound item.
P<IFileObject> getShellFileObject(const IURI& uri);
// The "file" URI of the folder a "shellid" URI stands for; CURITypeNotSupportedError when it has none.
P<IURI> shellFolderFileURI(const IURI& uri);
// The shell URIs from the desktop down to the item.
std::vector<P<IURI>> shellPathURIs(const IURI& uri);

}  // namespace vesk::win32
