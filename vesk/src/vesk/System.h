// The system service: the GUI thread's message loop, posted actions, the worker tick, sub-systems,
// and the file, folder and machine queries of the platform.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/FileSystem.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/URI.h"
#include "vesk/Version.h"
#include "vesk/Worker.h"

namespace vesk {

class IProcessorInformation;

// Runs on the GUI thread at the system's next tick.
class IAction : public virtual IBase {
public:
    virtual void execute() = 0;
};

// Told each time the message loop has run its queue empty.
class IWorkLoopListener : public virtual IBase {
public:
    virtual void onIdle() = 0;
};

// Bound calls, run from the head of the list to its end; new entries go to the head. An entry either
// holds a reference to its object (counted) or only observes it; an observed object must remove its
// entries before it dies. Used on one thread; entries added or removed during a walk are safe.
template <class... Args>
class TBoundCallList {
public:
    TBoundCallList() = default;
    TBoundCallList(const TBoundCallList&) = delete;
    TBoundCallList& operator=(const TBoundCallList&) = delete;
    ~TBoundCallList() { clear(); }

    template <class T>
    void pushFront(T* object, void (T::*method)(Args...), bool counted) {
        auto entry = std::make_shared<Entry>();
        // Kept as the IBase sub-object, which is what removeAll is given.
        entry->object = static_cast<const IBase*>(object);
        if (counted && object) entry->keep = P<IBase>::share(object);
        entry->call = [object, method](Args... args) { (object->*method)(args...); };
        m_entries.insert(m_entries.begin(), std::move(entry));
    }
    // A call that belongs to no object; removeAll(nullptr) does not find it.
    void pushFront(std::function<void(Args...)> call) {
        auto entry = std::make_shared<Entry>();
        entry->call = std::move(call);
        m_entries.insert(m_entries.begin(), std::move(entry));
    }
    // Removes every entry of the object; whether there was one.
    bool removeAll(const IBase* object) {
        if (!object) return false;
        bool found = false;
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if ((*it)->object == object) {
                (*it)->dead = true;
                it = m_entries.erase(it);
                found = true;
            } else {
                ++it;
            }
        }
        return found;
    }
    void clear() {
        std::vector<std::shared_ptr<Entry>> entries = std::move(m_entries);
        for (auto& e : entries) e->dead = true;
    }
    bool isEmpty() const { return m_entries.empty(); }
    int32_t getCount() const { return int32_t(m_entries.size()); }

    // Calls every entry that is still in the list when its turn comes. onError sees each exception
    // (as std::exception_ptr) and the walk goes on.
    template <class OnError>
    void callAll(OnError&& onError, Args... args) {
        std::vector<std::shared_ptr<Entry>> walk = m_entries;
        for (auto& e : walk) {
            if (e->dead) continue;
            std::shared_ptr<Entry> hold = e;
            try {
                hold->call(args...);
            } catch (...) {
                onError(std::current_exception());
            }
        }
    }

private:
    struct Entry {
        const void* object = nullptr;
        P<IBase> keep;
        std::function<void(Args...)> call;
        bool dead = false;
    };
    std::vector<std::shared_ptr<Entry>> m_entries;
};

using CIdleCallbackList = TBoundCallList<>;

struct CMemoryStatus {
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
};

// Kinds of getUserFolder and getUserShellFolder.
enum UserFolderKind : int32_t {
    kUserFolderDocuments = 0,
    kUserFolderMusic = 1,
    kUserFolderVideos = 2,
    kUserFolderPictures = 3,
    kUserFolderPersonal = 4,
    kUserFolderStartup = 5,
    kUserFolderCommonPictures = 6,
    kUserFolderCommonVideos = 7,
    kUserFolderCommonMusic = 8,
    kUserFolderProfile = 9,
    kUserFolderNetwork = 10,
    kUserFolderComputer = 11,
};

class ISystem : public virtual IWorkerManager {
public:
    virtual String getUserLanguage() = 0;
    virtual String getSystemLanguage() = 0;
    virtual uint32_t getProcessId() = 0;
    virtual P<COSVersionInfo> getOSVersion() = 0;
    virtual void getMemoryStatus(CMemoryStatus& out) = 0;
    virtual int32_t getProcessorCount() = 0;
    virtual P<IProcessorInformation> getProcessorInformation() = 0;
    // The list itself, used on the GUI thread only.
    virtual CIdleCallbackList& getIdleCallbacks() = 0;
    virtual void openWithShell(const IURI* uri) = 0;
    virtual void registerSubSystem(const String& key, IBase* object) = 0;
    virtual bool unregisterSubSystem(const String& key, IBase* object) = 0;
    // Raises CNoSuchObjectError when none is registered under the key.
    virtual P<IBase> getSubSystem(const String& key) = 0;
    virtual P<IBase> findSubSystem(const String& key) = 0;
    // A copy of the key's array; empty for an unknown key.
    virtual P<IArray> getSubSystems(const String& key) = 0;
    virtual P<IURI> getExecutableURI() = 0;
    virtual P<IURI> getAssociatedExecutable(const IURI* uri) = 0;
    virtual P<IURI> getLocalAppDataFolder() = 0;
    virtual P<IURI> getDesktopFolder() = 0;
    virtual P<IURI> getCurrentDirectory() = 0;
    virtual String getUserName() = 0;
    virtual P<IURI> getUserFolder(int32_t kind) = 0;
    virtual P<IURI> getUserShellFolder(int32_t kind) = 0;
    virtual P<IURI> getWindowsFolder() = 0;
    virtual P<IURI> getTempFolder() = 0;
    virtual P<IURI> createTempFile(const String& prefix, const String& suffix) = 0;
    virtual void deleteTempFiles() = 0;
    virtual P<IURI> createUniqueFileName(const IURI* folder, const String& prefix, const String& suffix) = 0;
    virtual P<IURI> createTempFolder(const String& prefix, const String& suffix) = 0;
    virtual P<IURI> createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix) = 0;
    virtual String getLineSeparator() = 0;
    virtual bool fileExists(const IURI* uri) = 0;
    virtual bool isFolder(const IURI* uri) = 0;
    virtual uint64_t getFileSize(const IURI* uri) = 0;
    virtual P<IFileInformation> getFileInformation(const IURI* uri) = 0;
    virtual void moveFile(const IURI* source, const IURI* target, bool overwrite,
                          ICopyLocalProgessListener* listener) = 0;
    virtual void moveFile(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual void moveFolder(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual void copyFile(const IURI* source, const IURI* target, bool overwrite,
                          ICopyLocalProgessListener* listener) = 0;
    virtual void copyFile(const IURI* source, const IURI* target, bool overwrite) = 0;
    virtual P<IURI> makeLocalCopy(const IURI* targetFolder, const IURI* source,
                                  ICopyLocalProgessListener* listener) = 0;
    virtual bool deleteFile(const IURI* uri) = 0;
    virtual bool recycleFile(const IURI* uri) = 0;
    virtual bool deleteFolder(const IURI* uri) = 0;
    virtual bool deleteFolderTree(const IURI* uri) = 0;
    virtual bool recycleFolder(const IURI* uri) = 0;
    virtual void createFolder(const IURI* uri, bool failIfExists) = 0;
    virtual void runMessageLoop() = 0;
    virtual void processMessage() = 0;
    virtual bool processPendingMessage() = 0;
    // Any thread; the action runs on the GUI thread at the next tick, in posting order.
    virtual void postAction(IAction* action) = 0;
    // Any thread; ends runMessageLoop for good.
    virtual void notifyQuit() = 0;
    virtual bool isQuitRequested() = 0;
    virtual void setUserData(int32_t value) = 0;
    virtual int32_t getUserData() = 0;
    virtual String pathFromURI(const IURI* uri, int32_t flags) = 0;
    virtual P<IURI> uriFromPath(const String& path) = 0;
    virtual bool hasTouchInput() = 0;
    virtual void setWorkerTickEnabled(bool on) = 0;
    virtual void addWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual void addWorkLoopListenerCounted(IWorkLoopListener* listener) = 0;
    virtual bool removeWorkLoopListener(IWorkLoopListener* listener) = 0;
    virtual P<IArray> getDisplayInformation() = 0;
    virtual P<IConstEnum> getNetworkAdapters() = 0;
    virtual P<IFileTimes> getFileTimes(const IURI* uri) = 0;
    virtual String makeValidFileName(const String& name, const String& replacement) = 0;
    virtual String makeValidPath(const String& path, const String& replacement, bool allowDriveColon) = 0;
    virtual bool setExecutionState(uint32_t flags) = 0;
    virtual P<IURI> rebaseURI(const IURI* uri, const IURI* oldBase, const IURI* newBase) = 0;
    virtual bool isDPIAware() = 0;
    virtual void setDPIAware(int32_t level) = 0;
    virtual int32_t getDPIAwareness() = 0;
};

// The application's binding of the platform system service; made on the GUI thread.
void createSystem(P<ISystem>& out);

}  // namespace vesk

VESK_DECLARE_GLOBAL(vesk::ISystem)
