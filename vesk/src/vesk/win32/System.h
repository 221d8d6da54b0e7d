// The platform's system service: lives on the GUI thread and ticks its workers, the pending
// messages, the posted actions and the idle callbacks every 100 ms.
#pragma once

#include <deque>
#include <string>

#include "vesk/Mutex.h"
#include "vesk/System.h"
#include "vesk/Version.h"
#include "vesk/win32/MessageWindow.h"
#include "vesk/win32/WindowTimer.h"

namespace vesk::win32 {

// Sees every message the system's pump steps deliver; true consumes it.
class IWin32SystemMessageHandler : public virtual IBase {
public:
    virtual bool preTranslateMessage(MSG* message) = 0;
};

class IWin32System : public virtual ISystem {
public:
    // A special folder by its shell folder id (CSIDL), mapped to the XDG folders; null when unknown.
    virtual P<IURI> getSpecialFolderURI(int32_t csidl) = 0;
    // Whether the URI names the trash.
    virtual bool isRecycleBin(const IURI* uri) = 0;
};

class CSystem : public CWorkerManager, public virtual IWin32System, public virtual CWindowTimer::ITimerListener {
public:
    CSystem();
    ~CSystem() override;
    CSystem(const CSystem&) = delete;
    CSystem& operator=(const CSystem&) = delete;

    virtual bool preTranslateMessage(MSG* message);

    void addMessageHandler(IWin32SystemMessageHandler* handler) { m_messageHandlers.addFrail(handler); }
    bool removeMessageHandler(IWin32SystemMessageHandler* handler) { return m_messageHandlers.remove(handler); }

    // The two pump steps of the calling thread; free of the system lock.
    static void pumpMessage();
    static bool pumpPendingMessage();

    // The worker tick's window timer; null while the tick is off. GUI thread only.
    CWindowTimer* getWindowTimer() const { return m_windowTimer.get(); }

    // IWorker
    void work() override;
    int32_t getInterval() override;
    void added(IWorkerManager* manager) override;
    void removed(IWorkerManager* manager) override;
    // IWorkerManager
    void addFrailWorker(IWorker* worker) override;
    void addWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void intervalChanged(IWorker* worker) override;
    // CWindowTimer::ITimerListener
    void onTimer(CWindowTimer* timer) override;

    // ISystem
    String getUserLanguage() override;
    String getSystemLanguage() override;
    uint32_t getProcessId() override;
    P<COSVersionInfo> getOSVersion() override;
    void getMemoryStatus(CMemoryStatus& out) override;
    int32_t getProcessorCount() override;
    P<IProcessorInformation> getProcessorInformation() override;
    CIdleCallbackList& getIdleCallbacks() override { return m_idleCallbacks; }
    void openWithShell(const IURI* uri) override;
    void registerSubSystem(const String& key, IBase* object) override;
    bool unregisterSubSystem(const String& key, IBase* object) override;
    P<IBase> getSubSystem(const String& key) override;
    P<IBase> findSubSystem(const String& key) override;
    P<IArray> getSubSystems(const String& key) override;
    P<IURI> getExecutableURI() override;
    P<IURI> getAssociatedExecutable(const IURI* uri) override;
    P<IURI> getLocalAppDataFolder() override;
    P<IURI> getDesktopFolder() override;
    P<IURI> getCurrentDirectory() override;
    String getUserName() override;
    P<IURI> getUserFolder(int32_t kind) override;
    P<IURI> getUserShellFolder(int32_t kind) override;
    P<IURI> getWindowsFolder() override;
    P<IURI> getTempFolder() override;
    P<IURI> createTempFile(const String& prefix, const String& suffix) override;
    void deleteTempFiles() override;
    P<IURI> createUniqueFileName(const IURI* folder, const String& prefix, const String& suffix) override;
    P<IURI> createTempFolder(const String& prefix, const String& suffix) override;
    P<IURI> createUniqueFolder(const IURI* folder, const String& prefix, const String& suffix) override;
    String getLineSeparator() override { return m_lineSeparator; }
    bool fileExists(const IURI* uri) override;
    bool isFolder(const IURI* uri) override;
    uint64_t getFileSize(const IURI* uri) override;
    P<IFileInformation> getFileInformation(const IURI* uri) override;
    void moveFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyLocalProgessListener* listener) override;
    void moveFile(const IURI* source, const IURI* target, bool overwrite) override {
        moveFile(source, target, overwrite, nullptr);
    }
    void moveFolder(const IURI* source, const IURI* target, bool overwrite) override;
    void copyFile(const IURI* source, const IURI* target, bool overwrite,
                  ICopyLocalProgessListener* listener) override;
    void copyFile(const IURI* source, const IURI* target, bool overwrite) override {
        copyFile(source, target, overwrite, nullptr);
    }
    P<IURI> makeLocalCopy(const IURI* targetFolder, const IURI* source, ICopyLocalProgessListener* listener) override;
    bool deleteFile(const IURI* uri) override;
    bool recycleFile(const IURI* uri) override;
    bool deleteFolder(const IURI* uri) override;
    bool deleteFolderTree(const IURI* uri) override;
    bool recycleFolder(const IURI* uri) override;
    void createFolder(const IURI* uri, bool failIfExists) override;
    void runMessageLoop() override;
    void processMessage() override;
    bool processPendingMessage() override;
    void postAction(IAction* action) override;
    void notifyQuit() override;
    bool isQuitRequested() override;
    void setUserData(int32_t value) override;
    int32_t getUserData() override;
    String pathFromURI(const IURI* uri, int32_t flags) override;
    P<IURI> uriFromPath(const String& path) override;
    bool hasTouchInput() override;
    void setWorkerTickEnabled(bool on) override;
    void addWorkLoopListener(IWorkLoopListener* listener) override { m_workLoopListeners.addFrail(listener); }
    void addWorkLoopListenerCounted(IWorkLoopListener* listener) override { m_workLoopListeners.add(listener); }
    bool removeWorkLoopListener(IWorkLoopListener* listener) override { return m_workLoopListeners.remove(listener); }
    P<IArray> getDisplayInformation() override;
    P<IConstEnum> getNetworkAdapters() override;
    P<IFileTimes> getFileTimes(const IURI* uri) override;
    String makeValidFileName(const String& name, const String& replacement) override;
    String makeValidPath(const String& path, const String& replacement, bool allowDriveColon) override;
    bool setExecutionState(uint32_t flags) override;
    P<IURI> rebaseURI(const IURI* uri, const IURI* oldBase, const IURI* newBase) override;
    bool isDPIAware() override;
    void setDPIAware(int32_t level) override;
    int32_t getDPIAwareness() override;

    // IWin32System
    P<IURI> getSpecialFolderURI(int32_t csidl) override;
    bool isRecycleBin(const IURI* uri) override;

private:
    // Releases and takes the system lock again around a call.
    class CUnlockScope;

    void startTick();
    void stopTick();
    void callIdleCallbacks();
    static P<IURI> readExecutableURI();

    bool m_tickEnabled = true;
    P<CWindowTimer> m_windowTimer;
    CWorkerManager m_inner;
    TFrailArray<IWin32SystemMessageHandler> m_messageHandlers;
    TFrailArray<IWorkLoopListener> m_workLoopListeners;
    P<CMessageWindow> m_messageWindow;
    P<IMutex> m_lock;
    CPartitionedBucket m_subSystems;
    bool m_quit = false;
    int32_t m_userData = 0;
    std::deque<P<IAction>> m_postedActions;
    P<IArray> m_tempFiles;
    P<IURI> m_executableURI;
    String m_lineSeparator;
    CIdleCallbackList m_idleCallbacks;
};

}  // namespace vesk::win32
