// Drag and drop on wx: the drag source runs a wxDropSource over the foundation data, telling its
// listeners the effect while the drag runs and when it ends; the drop target is a wxDropTarget of one
// core window that turns wx's calls into drag-drop target events and picks the effect from the keys
// held, the source's effects and the effects its listener accepts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <wx/dnd.h>

#include "vesk/FrailArray.h"
#include "vesk/Mutex.h"
#include "vesk/gui/DragDrop.h"
#include "vesk/gui/WindowEvents.h"

namespace vesk::gui::win32 {

// Exactly one effect of 1, 2 or 4 stays; any other value is none.
int32_t singleEffect(int32_t effect);
// The effect a target takes: Ctrl+Shift asks for link, Ctrl for copy; without keys move before copy
// before link; each only when both the source and the target have it.
int32_t chooseDropEffect(bool control, bool shift, int32_t sourceEffects, int32_t acceptedEffects);

class CDragDropOperation : public CObject, public virtual IDragDropOperation {
public:
    // button: 0 left, 1 right, 2 middle.
    CDragDropOperation(IMultiFormatData* data, int32_t button, int32_t allowedEffects);
    ~CDragDropOperation() override;

    void start() override;
    bool isStarted() override { return m_started; }
    bool isFinished() override;
    P<IMultiFormatData> getData() override;
    int32_t getAllowedEffects() override { return m_allowedEffects; }
    int32_t getEffect() override;
    void setAssociatedObject(IBase* object) override { m_associated = object; }
    P<IBase> getAssociatedObject() override { return m_associated; }
    void addDragDropListener(IDragDropListener* listener) override;
    void addDragDropListenerCounted(IDragDropListener* listener) override;
    void removeDragDropListener(IDragDropListener* listener) override;

    // The toolkit's feedback while the drag runs.
    void giveFeedback(int32_t effect);
    int32_t getButton() const { return m_button; }
    // The drag this process runs now, or null.
    static CDragDropOperation* running();
    // Its data as the toolkit offers it.
    wxDataObject* getDataObject() const { return m_dataObject; }

private:
    bool m_started = false;
    bool m_finished = false;
    int32_t m_effect = 0;
    int32_t m_button;
    int32_t m_allowedEffects;
    P<IBase> m_data;
    P<IBase> m_associated;
    TFrailArray<IDragDropListener> m_listeners;
    P<IMutex> m_lock;
    wxDataObject* m_dataObject = nullptr;
};

// The drop target of one core window; the window owns it.
class CDropTarget : public wxDropTarget {
public:
    CDropTarget(IBase* window, wxWindow* hwnd, IDropTargetListener* listener, bool counted);
    ~CDropTarget() override;

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;

    bool hasCurrentEvent() const { return bool(m_event); }

private:
    // The effect for the current event, stored in it.
    int32_t chooseEffect();
    std::string offeredTarget();

    IBase* m_window;
    PFrail<IDropTargetListener> m_listener;
    P<CDragDropTargetEvent> m_event;
    // A leave told later, unless a drop follows it.
    struct PendingLeave {
        bool dropped = false;
        bool told = false;
    };
    P<CDragDropTargetEvent> m_leftEvent;
    std::shared_ptr<PendingLeave> m_pendingLeave;
    bool m_foreign = false;
    int32_t m_sourceEffects = 0;
};

}  // namespace vesk::gui::win32
