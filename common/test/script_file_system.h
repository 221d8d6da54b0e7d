// A file system whose one folder lists scripted entries, for the file list's fetch tests.
#pragma once

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/FileSystem.h"

namespace {

using vesk::P;
using vesk::String;

// An entry given only a name is a file. The container flag counts only for folders, since the
// cursor combines the two.
struct Entry {
    std::string name;
    bool folder = false;
    bool container = true;
};

// The two failures differ in type: foundation throws vesk::CError, other a std::runtime_error from
// outside the library, so a caller's handling of both can be tested.
enum class Fail { none, foundation, other };

// A cursor over a scripted list of entries that may throw after a number of them.
class CScriptCursor : public vesk::CObject, public virtual vesk::IFileObjectCursor {
public:
    CScriptCursor(std::vector<Entry> entries, Fail fail, size_t failAt)
        : m_entries(std::move(entries)), m_fail(fail), m_failAt(failAt) {}

    // The hook runs before the failure check, so it also sees the index that throws. With failAt 2
    // and five entries, entries 0 and 1 are delivered and the third advance throws. A failAt equal
    // to the number of entries throws where the end would be reported.
    bool moveNext() override {
        ++m_index;
        if (onMove) onMove(m_index);
        if (m_fail != Fail::none && static_cast<size_t>(m_index) == m_failAt) {
            if (m_fail == Fail::foundation) throw vesk::CError("disk went away", "IOError");
            throw std::runtime_error("not ours");
        }
        return static_cast<size_t>(m_index) < m_entries.size();
    }
    P<vesk::IFileObjectCursor> openFolder() override { return nullptr; }
    bool isContainer() override { return cur().folder && cur().container; }
    bool isFile() override { return !cur().folder; }
    bool isFolder() override { return cur().folder; }
    bool isBrowsable() override { return cur().folder; }
    bool isExpandable() override { return cur().folder; }
    String getName() override { return String::fromStdString(cur().name); }
    // Size and modification time grow with the index, so a value shows which entry it came from:
    // entry 3 has size 1003 and time 7003.
    int64_t getSize() override { return 1000 + m_index; }
    int64_t getAccessTime() override { return 5; }
    int64_t getModificationTime() override { return 7000 + m_index; }
    int64_t getCreationTime() override { return 5; }
    void setCreationTime(int64_t) override {}
    int32_t getAttributes() override { return 0; }
    void setAttributes(int32_t) override {}
    P<vesk::IURI> getURI() override {
        return adopt<vesk::IURI>(new vesk::CURI(String::fromStdString("file:///d/" + cur().name)));
    }
    P<vesk::IURI> getIconURI(bool open) override {
        return adopt<vesk::IURI>(new vesk::CURI(open ? "theme:folder-open" : "theme:folder"));
    }
    String getTypeDescription() override { return cur().folder ? "Folder" : "Picture"; }

private:
    // Valid only after a moveNext() that returned true. Before the first, -1 becomes a huge index,
    // and at() throws for it as it does past the end.
    const Entry& cur() const { return m_entries.at(static_cast<size_t>(m_index)); }

    std::vector<Entry> m_entries;
    Fail m_fail;
    size_t m_failAt;
    int m_index = -1;

public:
    // Set after construction and before the first advance; an empty function is skipped.
    std::function<void(int)> onMove;
};

// Hands out one scripted cursor, once the test has let it (so the test holds the fetcher first).
class CScriptFileSystem : public vesk::CObject, public virtual vesk::IFileSystem {
public:
    std::vector<Entry> entries;
    Fail fail = Fail::none;
    // Index of the advance that throws, counted from 0; ignored while fail is none.
    size_t failAt = 0;
    bool noCursor = false;
    // A default-constructed future is not valid and holds nothing back. Being shared, it can be
    // waited on for several cursors, and once it is ready later calls pass straight through.
    std::shared_future<void> gate;
    // Told the index of every advance, on the worker.
    std::function<void(int)> onMove;

    bool supportsURI(const vesk::IURI&) override { return true; }
    bool supportsVolumeID(const String&) override { return false; }
    P<vesk::IFileSystemVolume> getVolume(const vesk::IURI&) override { return nullptr; }
    P<vesk::IFileSystemVolume> getVolumeByID(const String&) override { return nullptr; }
    P<vesk::IConstEnum> getVolumes() override { return nullptr; }
    void addFrailVolumeListener(vesk::IFileSystemVolumeListener*) override {}
    void addVolumeListener(vesk::IFileSystemVolumeListener*) override {}
    void removeVolumeListener(vesk::IFileSystemVolumeListener*) override {}
    int64_t getFreeSpace(const vesk::IURI&) override { return 0; }
    P<vesk::IConstEnum> getRootURIs() override { return nullptr; }
    P<vesk::IConstEnum> getPathURIs(const vesk::IURI&) override { return nullptr; }
    P<vesk::IFileObjectCursor> createCursor(const vesk::IURI&, const String&) override {
        // The gate comes before any other field is read, so a test can still change the script
        // while a fetcher waits here and release it afterwards.
        if (gate.valid()) gate.wait();
        if (noCursor) return nullptr;
        // The cursor receives its own copy of the entries, so changing the list later does not
        // affect a fetch that is under way.
        auto* cursor = new CScriptCursor(entries, fail, failAt);
        cursor->onMove = onMove;
        return vesk::adopt<vesk::IFileObjectCursor>(cursor);
    }
    P<vesk::IFileObjectCursor> createBrowseCursor(const vesk::IURI&) override { return nullptr; }
    bool isVirtualURI(const vesk::IURI&) override { return false; }
    P<vesk::IFileObject> getFileObject(const vesk::IURI&) override { return nullptr; }
    P<vesk::IURI> getIconURI() override { return nullptr; }
    P<vesk::IBase> getAuxiliaryObject(const vesk::IURI&) override { return nullptr; }
    P<vesk::IFileInformation> getFileInformation(const vesk::IURI&) override { return nullptr; }
    bool deleteFile(const vesk::IURI&, bool) override { return false; }
    bool deleteFolder(const vesk::IURI&, bool) override { return false; }
    bool deleteFolderRecursive(const vesk::IURI&, bool) override { return false; }
    bool createFolder(const vesk::IURI&, bool) override { return false; }
};

// files(3) gives the files f0, f1 and f2; a count of zero or less gives an empty list. The
// attribute avoids a warning in a source that includes this header without calling it, as the
// unnamed namespace gives each its own copy.
[[maybe_unused]] std::vector<Entry> files(int count, const std::string& prefix = "f") {
    std::vector<Entry> out;
    for (int i = 0; i < count; ++i) out.push_back({prefix + std::to_string(i)});
    return out;
}

}  // namespace
