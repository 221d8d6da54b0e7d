// The window system: the registry of core-window factories by type name and the worker manager that
// the platform ticks on the GUI thread, with the platform operations every window system supplies.
#pragma once

#include <cstdint>

#include "vesk/Enum.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Mutex.h"
#include "vesk/Object.h"
#include "vesk/String.h"
#include "vesk/Version.h"
#include "vesk/Worker.h"
#include "vesk/gui/Draw.h"
#include "vesk/gui/DragDrop.h"
#include "vesk/gui/Layout.h"

namespace vesk::gui {

// The type names under which the native toolkit registers its factories.
namespace factory_names {
const String& coreFrameWindow();
const String& coreModalFrameWindow();
const String& coreButton();
const String& coreImageButton();
const String& coreTextField();
const String& coreTextArea();
const String& coreEditField();
const String& coreEditArea();
const String& coreCanvasWindow();
const String& coreImageDisplay();
const String& coreTableView();
const String& coreCheckTableView();
const String& coreCheckBox();
const String& coreScrollPanel();
const String& coreScrollContentPanel();
const String& coreScrollTopPanel();
const String& coreDropList();
const String& coreProgressBar();
const String& coreSliderBar();
const String& coreDateTimePicker();
const String& coreMenuItem();
const String& coreMenuSeparator();
const String& coreSubMenu();
const String& corePopupMenu();
const String& coreWindowMenu();
const String& coreSelectField();
const String& coreTabView();
const String& messageBox();
const String& folderDialog();
const String& fileDialog();
}  // namespace factory_names

class IMouseCursor : public virtual IBase {};

// Stock cursor kinds of getMouseCursor.
enum : int32_t {
    kCursorArrow = 0,
    kCursorWait = 1,
    kCursorCross = 2,
    kCursorSizeAll = 3,
    kCursorSizeWE = 4,
    kCursorSizeNS = 5,
    kCursorSizeNWSE = 6,
    kCursorSizeNESW = 7,
    kCursorMove = 8,
    kCursorMoveWE = 9,
    kCursorMoveNS = 10,
    kCursorHand = 11,
    kCursorKindCount = 12
};

class IWindowSystem : public virtual IWorkerManager {
public:
    // A name may hold several factories; lookups give the one registered first.
    virtual void registerCoreWindowFactory(const String& type, IBase* factory) = 0;
    // A null type removes the factory from every name.
    virtual bool unregisterCoreWindowFactory(const String& type, IBase* factory) = 0;
    // Raises CNoSuchObjectError when the name has no factory.
    virtual P<IBase> getCoreWindowFactory(const String& type) = 0;
    virtual P<IBase> findCoreWindowFactory(const String& type) = 0;
    // In the order of registration.
    virtual P<IEnum> getCoreWindowFactories(const String& type) = 0;

    // The platform's part.
    virtual P<IMouseCursor> getMouseCursor(int32_t kind) = 0;
    virtual P<IFont> getDefaultFont() = 0;
    virtual P<IDragDropOperation> createDragDropOperation(IBase* data, int32_t button, int32_t effects) = 0;
    virtual CSize getScreenSize() = 0;
    // Screen coordinates.
    virtual CPoint getCursorPosition() = 0;
    virtual CRect getWorkArea() = 0;
    virtual void resetMessageWindow(bool recreate) = 0;
    // A transparent black image to draw on.
    virtual P<IImageDraw> createImageDraw(const CSize& size) = 0;
};

// The platform-independent half: every registry and worker operation runs under one re-entrant lock.
class CWindowSystemBase : public CWorkerManager, public virtual IWindowSystem {
public:
    CWindowSystemBase();
    ~CWindowSystemBase() override;

    void registerCoreWindowFactory(const String& type, IBase* factory) override;
    bool unregisterCoreWindowFactory(const String& type, IBase* factory) override;
    P<IBase> getCoreWindowFactory(const String& type) override;
    P<IBase> findCoreWindowFactory(const String& type) override;
    P<IEnum> getCoreWindowFactories(const String& type) override;

    void work() override;
    int32_t getInterval() override;
    void added(IWorkerManager* manager) override;
    void removed(IWorkerManager* manager) override;
    void addFrailWorker(IWorker* worker) override;
    void addWorker(IWorker* worker) override;
    void removeWorker(IWorker* worker) override;
    void intervalChanged(IWorker* worker) override;

protected:
    const P<IMutex>& getLock() const { return m_lock; }

private:
    P<CPartitionedBucket> m_factories;
    P<IMutex> m_lock;
};

// A length in pixels at 96 DPI scaled to the screen's DPI, truncated toward zero. The DPI is read once a
// display is open; before that lengths stay at 96 DPI.
int32_t dpiScale(int32_t length);
// The DPI dpiScale uses.
int64_t getScreenDpi();
// Tests only: forgets the cached DPI so that the next scaling reads it again.
void resetDpiCache();

}  // namespace vesk::gui

VESK_DECLARE_GLOBAL(vesk::gui::IWindowSystem)
