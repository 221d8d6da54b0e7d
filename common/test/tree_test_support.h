// Helpers of the folder tree and path bar tests: a file system rooted in a temporary folder, an icon
// factory that counts and fails on request, a log sink, and a listener that writes down what it hears.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "common/components/wx/FilesFoldersCtrlListener.h"
#include "common/components/wx/QuickFileSystemNavigatorWindow.h"
#include "vesk/Exception.h"
#include "vesk/FileSystem.h"
#include "vesk/Icon.h"
#include "vesk/LogManager.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/IconFactory.h"

namespace treetest {

using vesk::P;
using vesk::String;

// Adds the closing slash if it is missing, so "/tmp/a" and "/tmp/a/" give the same URI. An empty
// path becomes "/".
inline P<vesk::IURI> folderURI(const std::string& path) {
    std::string p = path;
    if (p.empty() || p.back() != '/') p.push_back('/');
    return vesk::uriFromPath(String::fromStdString(p));
}
// Takes the path as it is; a folder passed here gets no closing slash and so differs from its
// folderURI.
inline P<vesk::IURI> fileURI(const std::string& path) { return vesk::uriFromPath(String::fromStdString(path)); }
// A null URI reads "null", so a comparison can report it without a crash.
inline std::string text(const vesk::IURI* uri) { return uri ? uri->toString().toStdString() : std::string("null"); }

// Makes folders (names ending in "/") and files below a root.
inline void makeTree(const std::string& root, const std::vector<std::string>& entries) {
    for (const std::string& e : entries) {
        const std::string path = root + "/" + e;
        // The last character decides: "a/b/" makes the folders a and b, while "a/b.txt" makes a
        // and a file of one byte in it.
        if (!e.empty() && e.back() == '/')
            std::filesystem::create_directories(path);
        else {
            // An ofstream does not create missing folders, so the parents have to exist first.
            // Folders already there are no error.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            std::ofstream(path) << "x";
        }
    }
}

// The system's file system with roots of its own, volume listeners kept for the test to call, and
// folders whose listing raises.
class CRootedFileSystem : public vesk::CObject, public virtual vesk::IFileSystem {
public:
    explicit CRootedFileSystem(std::vector<std::string> rootPaths) : m_roots(std::move(rootPaths)) {}

    std::vector<std::string> m_roots;
    // Compared with the whole text of the URI given to createBrowseCursor, so an entry must match
    // it to the last character, closing slash included.
    std::set<std::string> failingFolders;  // URI texts
    std::string iconURIText;
    // Guards listeners, since listeners may come and go on one thread while another sends a
    // notice.
    std::mutex listenerLock;
    // Plain pointers that hold no reference: a listener must be removed before it dies, or the
    // next notice reaches a dead object.
    std::vector<vesk::IFileSystemVolumeListener*> listeners;

    bool supportsURI(const vesk::IURI& uri) override { return m_inner->supportsURI(uri); }
    bool supportsVolumeID(const String& id) override { return m_inner->supportsVolumeID(id); }
    P<vesk::IFileSystemVolume> getVolume(const vesk::IURI& uri) override { return m_inner->getVolume(uri); }
    P<vesk::IFileSystemVolume> getVolumeByID(const String& id) override { return m_inner->getVolumeByID(id); }
    P<vesk::IConstEnum> getVolumes() override { return m_inner->getVolumes(); }
    // Both kinds of registration share one list, so removeVolumeListener works for either.
    void addFrailVolumeListener(vesk::IFileSystemVolumeListener* l) override { addVolumeListener(l); }
    void addVolumeListener(vesk::IFileSystemVolumeListener* l) override {
        std::lock_guard<std::mutex> lock(listenerLock);
        listeners.push_back(l);
    }
    void removeVolumeListener(vesk::IFileSystemVolumeListener* l) override {
        std::lock_guard<std::mutex> lock(listenerLock);
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (*it == l) {
                // Drops one entry per call, so a listener added twice stays registered once. The
                // erase invalidates the iterator, hence the return straight after it.
                listeners.erase(it);
                return;
            }
    }
    // Tells every listener, as a mount watcher would that holds its listeners counted and calls them
    // outside its lock: a listener removed meanwhile may still be told once.
    void sendVolumeNotice(bool added) {
        std::vector<P<vesk::IFileSystemVolumeListener>> copy;
        {
            std::lock_guard<std::mutex> lock(listenerLock);
            // The references are taken under the lock, so no listener can be removed between
            // reading its pointer and counting it.
            for (auto* l : listeners) copy.push_back(P<vesk::IFileSystemVolumeListener>::share(l));
        }
        // Sleeps with the lock released, so a removal on another thread can complete inside the
        // gap.
        if (holdMicroseconds) std::this_thread::sleep_for(std::chrono::microseconds(holdMicroseconds));
        // Called without the lock, so a listener may add or remove itself from its callback; the
        // mutex is not recursive and would otherwise block. The volume passed is null.
        for (auto& l : copy) added ? l->volumeAdded(this, nullptr) : l->volumeRemoved(this, nullptr);
    }
    // Widens the gap between taking the listeners and telling them.
    int holdMicroseconds = 0;
    int64_t getFreeSpace(const vesk::IURI& uri) override { return m_inner->getFreeSpace(uri); }
    P<vesk::IConstEnum> getRootURIs() override {
        // Built afresh from m_roots on each call, so a test may change the roots and ask again.
        P<vesk::IConstArray> roots = vesk::createConstArray();
        for (const std::string& r : m_roots) {
            P<vesk::IURI> uri = folderURI(r);
            roots->add(uri.get());
        }
        return roots->getConstEnum();
    }
    P<vesk::IConstEnum> getPathURIs(const vesk::IURI& uri) override { return m_inner->getPathURIs(uri); }
    P<vesk::IFileObjectCursor> createCursor(const vesk::IURI& uri, const String& filter) override {
        return m_inner->createCursor(uri, filter);
    }
    P<vesk::IFileObjectCursor> createBrowseCursor(const vesk::IURI& uri) override {
        // Raises before a cursor exists. Only browsing fails this way; createCursor passes the
        // same folder on.
        if (failingFolders.count(uri.toString().toStdString())) throw vesk::CError("Permission denied", "IOError");
        return m_inner->createBrowseCursor(uri);
    }
    bool isVirtualURI(const vesk::IURI& uri) override { return m_inner->isVirtualURI(uri); }
    P<vesk::IFileObject> getFileObject(const vesk::IURI& uri) override {
        std::string path = vesk::pathFromURI(&uri, false).toStdString();
        // Answers null for a path that does not exist instead of asking the inner file system.
        if (!std::filesystem::exists(path)) return nullptr;
        return m_inner->getFileObject(uri);
    }
    P<vesk::IURI> getIconURI() override {
        // With no icon text set, the file system has no icon URI and answers null.
        return iconURIText.empty() ? nullptr : adopt<vesk::IURI>(new vesk::CURI(String::fromStdString(iconURIText)));
    }
    P<vesk::IBase> getAuxiliaryObject(const vesk::IURI& uri) override { return m_inner->getAuxiliaryObject(uri); }
    P<vesk::IFileInformation> getFileInformation(const vesk::IURI& uri) override {
        return m_inner->getFileInformation(uri);
    }
    bool deleteFile(const vesk::IURI& uri, bool bin) override { return m_inner->deleteFile(uri, bin); }
    bool deleteFolder(const vesk::IURI& uri, bool bin) override { return m_inner->deleteFolder(uri, bin); }
    bool deleteFolderRecursive(const vesk::IURI& uri, bool bin) override {
        return m_inner->deleteFolderRecursive(uri, bin);
    }
    bool createFolder(const vesk::IURI& uri, bool existing) override { return m_inner->createFolder(uri, existing); }

private:
    // The real file system does the work behind the forwarded calls, so deleting or creating
    // through this class changes the disk. Tests should stay within their temporary folder.
    P<vesk::IFileSystem> m_inner{vesk::adopt(new vesk::win32::CFileSystem())};
};

// Solid icons of one colour; URIs beginning with "bad:" fail, and so does the stock icon when asked.
class CTestIconFactory : public vesk::CObject, public virtual vesk::IIconFactory {
public:
    // When set, loadIcon raises for URIs beginning with "winresicon:".
    bool failStock = false;
    std::vector<std::string> loads;
    // The alpha byte given to each pixel of icons loaded from now on; 255 is opaque.
    uint8_t alpha = 255;

    P<vesk::IIcon> loadIcon(const vesk::IURI& uri, int32_t width, int32_t height) override {
        const std::string t = uri.toString().toStdString();
        // Noted before the checks below, so failed loads are counted as well.
        loads.push_back(t);
        if (t.rfind("bad:", 0) == 0) throw vesk::CError(String::fromStdString("Error loading icon '" + t + "'."), "");
        if (failStock && t.rfind("winresicon:", 0) == 0) throw vesk::CError("no stock icon", "");
        vesk::win32::IconPixels pixels;
        pixels.width = width;
        pixels.height = height;
        // Four bytes per pixel: a 16 by 16 icon takes 1024. The factors are widened first so the
        // product is not computed in 32 bits.
        pixels.bgra.assign(size_t(width) * size_t(height) * 4, 0);
        for (size_t i = 0; i < size_t(width) * size_t(height); ++i) {
            // The bytes run blue, green, red, alpha, so the colour is red 0x90, green 0x60, blue
            // 0x30.
            pixels.bgra[i * 4] = 0x30;
            pixels.bgra[i * 4 + 1] = 0x60;
            pixels.bgra[i * 4 + 2] = 0x90;
            pixels.bgra[i * 4 + 3] = alpha;
        }
        return adopt<vesk::IIcon>(new vesk::win32::CIcon(vesk::win32::createIconHandle(std::move(pixels)), true));
    }
    // Writes the index into the URI, so index 3 gives "stock:3" and a test can find it in loads.
    P<vesk::IURI> getStockIconURI(int32_t index) override {
        return adopt<vesk::IURI>(new vesk::CURI(String::fromStdString("stock:" + std::to_string(index))));
    }
    P<vesk::IURI> makeEmbeddedIconURI(const void*, int32_t, int32_t) override { return nullptr; }
};

// The ERROR entries of one component.
class CLogCapture : public vesk::CObject, public virtual vesk::ILog {
public:
    // Registers itself for the component at once. Only the pointer to the name is kept, so pass a
    // string literal or something else that outlives the capture.
    explicit CLogCapture(const char* component) : m_component(component) {
        vesk::getGlobal<vesk::ILogManager>()->addLog(String(component), this);
    }
    ~CLogCapture() override = default;
    // Ends the capture. The destructor does not unregister, so a test calls this when it is done.
    void detach() { vesk::getGlobal<vesk::ILogManager>()->removeLog(String(m_component), this); }

    std::vector<std::string> entries() {
        // Returns a copy made under the lock, so the caller can read it while other threads go on
        // logging.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_entries;
    }
    void setLineFormat(const String&, const String&) override {}
    void setLevel(int32_t) override {}
    int32_t getLevel() override { return 0; }
    void log(int32_t level, const String&, const String& t, int64_t) override {
        // Lower levels are dropped here, and debug, info and warning do nothing, so entries()
        // holds errors only.
        if (level < vesk::kLogError) return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_entries.push_back(t.toStdString());
    }
    void debug(const String&, const String&) override {}
    void info(const String&, const String&) override {}
    void warning(const String&, const String&) override {}
    // Both error overloads go through log, which takes the lock; they must not take it themselves.
    void error(const String& c, const String& t) override { log(vesk::kLogError, c, t, -1); }
    void error(const String& c, const vesk::CException& e) override { log(vesk::kLogError, c, e.getText(), -1); }

private:
    const char* m_component;
    std::mutex m_lock;
    std::vector<std::string> m_entries;
};

// Writes down every notice of the tree, one line each.
class CRecordingTreeListener : public common::components::wx::IFilesFoldersTreeCtrlListener {
public:
    std::vector<std::string> events;
    // The answer given to each context menu question; menuQuestions counts how often it was asked.
    bool menuAnswer = true;
    int menuQuestions = 0;

    void onFileSystemSelected(vesk::IFileSystem* fs, vesk::IIconFactory* f) override {
        // Tells only whether each pointer was set, for instance "fs:set,null".
        events.push_back(std::string("fs:") + (fs ? "set" : "null") + "," + (f ? "set" : "null"));
    }
    void onFolderSelected(vesk::IURI* uri) override {
        // A null URI and an empty one both give the bare "folder:", so either stands for no
        // selection.
        events.push_back("folder:" + (uri && !uri->isEmpty() ? text(uri) : std::string()));
    }
    void onSelectionStatesChanged(vesk::IArray* states) override {
        std::string line = "states:";
        // A null array gives the bare "states:". Two items A and B with states 1 and 0 give
        // "states:A=1 B=0", A and B being the URI texts.
        for (int32_t i = 0; states && i < states->getCount(); ++i) {
            auto* s = vesk::dynamicCast<common::components::wx::IFilesFoldersCtrlListenerBase::CItemUriSelectionState>(
                states->get(i));
            line += (i ? " " : "") + text(s->uri.get()) + "=" + std::to_string(s->state);
        }
        events.push_back(line);
    }
    void onPathChanged(vesk::IArray* path) override {
        std::string line = "path:";
        for (int32_t i = 0; path && i < path->getCount(); ++i) {
            auto* item = vesk::dynamicCast<common::components::wx::IQuickFileSystemNavigatorItem>(path->get(i));
            // Joins the item names with bars, so a path of two items reads "path:root|sub"; a null
            // path leaves "path:".
            line += (i ? "|" : "") + item->getName().toStdString();
        }
        events.push_back(line);
    }
    bool canShowContextMenu(int, int, vesk::IURI*) override {
        ++menuQuestions;
        return menuAnswer;
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        // rfind with position 0 matches at the start only, so a prefix that turns up later in a
        // line is not counted.
        for (const auto& e : events) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }
    std::string last(const std::string& prefix) const {
        // Searches from the newest event back. An empty result means no such event, since each
        // recorded line begins with its tag.
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->rfind(prefix, 0) == 0) return *it;
        return std::string();
    }
};

}  // namespace treetest
