/*
 * Keeps the core-window factories in a bucket with several entries per name, and puts the same
 * mutex around that bucket and around the inherited worker manager. The lock is re-entrant, so
 * code called during a tick can come back into the registry or the worker list on the same thread,
 * while other threads wait. Separately from the class, free functions scale lengths by the
 * screen's DPI, which is read on first use and cached once a display is there to ask.
 */
#include "vesk/gui/WindowSystem.h"

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/System.h"
#include "vesk/win32/HardwareInfo.h"

namespace vesk::gui {

namespace factory_names {
// Each use defines a function with a static local String, built on the first call and then
// returned by reference until the program ends. Other static initialisers may therefore call these
// functions without depending on the order in which source files are initialised.
#define VESK_FACTORY_NAME(function, text)   \
    const String& function() {              \
        static const String name(u"" text); \
        return name;                        \
    }
VESK_FACTORY_NAME(coreFrameWindow, "vesk.gui.CoreFrameWindowFactory")
VESK_FACTORY_NAME(coreModalFrameWindow, "vesk.gui.CoreModalFrameWindowFactory")
VESK_FACTORY_NAME(coreButton, "vesk.gui.CoreButtonFactory")
VESK_FACTORY_NAME(coreImageButton, "vesk.gui.CoreImageButtonFactory")
VESK_FACTORY_NAME(coreTextField, "vesk.gui.CoreTextFieldFactory")
VESK_FACTORY_NAME(coreTextArea, "vesk.gui.CoreTextAreaFactory")
VESK_FACTORY_NAME(coreEditField, "vesk.gui.CoreEditFieldFactory")
VESK_FACTORY_NAME(coreEditArea, "vesk.gui.CoreEditAreaFactory")
VESK_FACTORY_NAME(coreCanvasWindow, "vesk.gui.CoreCanvasWindowFactory")
VESK_FACTORY_NAME(coreImageDisplay, "vesk.gui.CoreImageDisplayFactory")
VESK_FACTORY_NAME(coreTableView, "vesk.gui.CoreTableViewFactory")
VESK_FACTORY_NAME(coreCheckTableView, "vesk.gui.CoreCheckTableViewFactory")
VESK_FACTORY_NAME(coreCheckBox, "vesk.gui.CoreCheckBoxFactory")
VESK_FACTORY_NAME(coreScrollPanel, "vesk.gui.CoreScrollPanelFactory")
VESK_FACTORY_NAME(coreScrollContentPanel, "vesk.gui.CoreScrollContentPanelFactory")
VESK_FACTORY_NAME(coreScrollTopPanel, "vesk.gui.CoreScrollTopPanelFactory")
VESK_FACTORY_NAME(coreDropList, "vesk.gui.CoreDropListFactory")
VESK_FACTORY_NAME(coreProgressBar, "vesk.gui.CoreProgressBarFactory")
VESK_FACTORY_NAME(coreSliderBar, "vesk.gui.CoreSliderBarFactory")
VESK_FACTORY_NAME(coreDateTimePicker, "vesk.gui.CoreDateTimePickerFactory")
VESK_FACTORY_NAME(coreMenuItem, "vesk.gui.CoreMenuItemFactory")
VESK_FACTORY_NAME(coreMenuSeparator, "vesk.gui.CoreMenuSeparatorFactory")
VESK_FACTORY_NAME(coreSubMenu, "vesk.gui.CoreSubMenuFactory")
VESK_FACTORY_NAME(corePopupMenu, "vesk.gui.CorePopupMenuFactory")
VESK_FACTORY_NAME(coreWindowMenu, "vesk.gui.CoreWindowMenuFactory")
VESK_FACTORY_NAME(coreSelectField, "vesk.gui.CoreSelectFieldFactory")
VESK_FACTORY_NAME(coreTabView, "vesk.gui.CoreTabViewFactory")
VESK_FACTORY_NAME(messageBox, "vesk.gui.MessageBoxFactory")
VESK_FACTORY_NAME(folderDialog, "vesk.gui.FolderDialogFactory")
VESK_FACTORY_NAME(fileDialog, "vesk.gui.FileDialogFactory")
#undef VESK_FACTORY_NAME
}  // namespace factory_names

CWindowSystemBase::CWindowSystemBase() : m_factories(create<CPartitionedBucket>()), m_lock(createMutex()) {}

CWindowSystemBase::~CWindowSystemBase() = default;

void CWindowSystemBase::registerCoreWindowFactory(const String& type, IBase* factory) {
    CMutexLock lock(m_lock);
    m_factories->add(type, factory);
}

bool CWindowSystemBase::unregisterCoreWindowFactory(const String& type, IBase* factory) {
    CMutexLock lock(m_lock);
    if (!type.isNull()) return m_factories->remove(type, factory);
    bool removed = false;
    // The remove call stands left of || so that it runs for every name. With the operands swapped,
    // the first hit would short-circuit the rest and leave the factory registered under the later
    // names.
    for (const String& name : m_factories->getNames()) removed = m_factories->remove(name, factory) || removed;
    return removed;
}

// Gives the first entry under the name, or null for a null type and for a name without entries;
// getCoreWindowFactory turns that null into an exception.
P<IBase> CWindowSystemBase::findCoreWindowFactory(const String& type) {
    CMutexLock lock(m_lock);
    if (type.isNull()) return nullptr;
    P<IEnum> all = m_factories->getEnum(type);
    if (!all || !all->hasMore()) return nullptr;
    return all->next();
}

// Takes no lock itself: findCoreWindowFactory holds it for the lookup, and the counted result
// stays valid after it is released. The error text is thus localized and built outside the lock.
P<IBase> CWindowSystemBase::getCoreWindowFactory(const String& type) {
    P<IBase> factory = findCoreWindowFactory(type);
    if (!factory) {
        String text = localize("vesk.gui.CWindowSystemBase.noCoreWindowFactoryOfThisType",
                               "No core window factory of type %TYPE% was found.");
        // A null type has no characters to insert, so an empty text replaces the placeholder.
        throw CNoSuchObjectError(text->replaceAll(String(u"%TYPE%").get(), type.isNull() ? String(u"").get() : type.get()));
    }
    return factory;
}

// Callers can loop without a null check, because a null or unknown type gives an empty
// enumeration. The lock covers only the making of the enumeration, not the caller's walk through
// it.
P<IEnum> CWindowSystemBase::getCoreWindowFactories(const String& type) {
    CMutexLock lock(m_lock);
    P<IEnum> all = type.isNull() ? nullptr : m_factories->getEnum(type);
    if (!all) return create<CEmptyEnum>();
    return all;
}

// The lock stays held for the whole tick, so a long-running worker also delays factory lookups and
// worker changes from other threads.
void CWindowSystemBase::work() {
    CMutexLock lock(m_lock);
    CWorkerManager::work();
}

int32_t CWindowSystemBase::getInterval() {
    CMutexLock lock(m_lock);
    return CWorkerManager::getInterval();
}

void CWindowSystemBase::added(IWorkerManager* manager) {
    CMutexLock lock(m_lock);
    CWorkerManager::added(manager);
}

void CWindowSystemBase::removed(IWorkerManager* manager) {
    CMutexLock lock(m_lock);
    CWorkerManager::removed(manager);
}

void CWindowSystemBase::addFrailWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::addFrailWorker(worker);
}

void CWindowSystemBase::addWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::addWorker(worker);
}

void CWindowSystemBase::removeWorker(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::removeWorker(worker);
}

void CWindowSystemBase::intervalChanged(IWorker* worker) {
    CMutexLock lock(m_lock);
    CWorkerManager::intervalChanged(worker);
}

// ---- DPI

namespace {
// Written without a lock: two threads that scale at once compute the same value.
int64_t g_dpi = -1;

// -1 while the system lists no display (none is open yet).
int64_t readScreenDpi() {
    P<ISystem> system = getGlobal<ISystem>();
    // 96 makes dpiScale return lengths unchanged. Windows itself stretches the output of a program
    // that is not DPI aware, so scaling here as well would enlarge it twice.
    if (!system || !system->isDPIAware()) return 96;
    P<IArray> displays = system->getDisplayInformation();
    if (!displays || displays->getCount() == 0) return -1;
    auto* display = dynamicCast<IDisplayInformation>(displays->get(0));
    P<IDisplaySetting> mode = display ? display->getCurrentSetting() : nullptr;
    int64_t dpi = mode ? mode->getLogPixels() : 0;
    // A display without a usable setting counts as 96, which getScreenDpi caches; only the -1 for
    // an empty display list makes it ask again.
    return dpi > 0 ? dpi : 96;
}
}  // namespace

int64_t getScreenDpi() {
    if (g_dpi >= 0) return g_dpi;
    const int64_t dpi = readScreenDpi();
    // Without a display the standard DPI stands meanwhile; kept, it would leave the display's unused.
    if (dpi < 0) return 96;
    g_dpi = dpi;
    return g_dpi;
}

void resetDpiCache() { g_dpi = -1; }

// The product is formed in 64 bits, so a large length cannot overflow before the division. At 120
// DPI a length of 5 gives 600 / 96 = 6, and -5 gives -6.
int32_t dpiScale(int32_t length) { return int32_t(int64_t(length) * getScreenDpi() / 96); }

}  // namespace vesk::gui
