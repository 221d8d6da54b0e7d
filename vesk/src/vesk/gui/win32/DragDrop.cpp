/*
 * Runs both ends of drag and drop on top of wx and GTK. A drag started here blocks inside the
 * toolkit's drag loop while its feedback is translated and passed to listeners, and the finished
 * effect is told at the end. The drop target turns the toolkit's enter, over, leave, drop and data
 * callbacks into listener calls that share one event object per visit. Both ends meet in a
 * file-wide pointer to the running operation: when it is set, the target reads the data directly,
 * and otherwise it knows just the target names until the data callback fetches the bytes.
 */
#include "vesk/gui/win32/DragDrop.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <functional>
#include <memory>
#include <vector>

#include "vesk/Exception.h"
#include "vesk/Localize.h"
#include "vesk/win32/DataObject.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::gui::win32 {

namespace {
// Not owned. Set by start() just around the toolkit's drag loop and null at other times, so a null
// here tells the drop target that the drag comes from elsewhere.
CDragDropOperation* g_running = nullptr;

// Cancel, error and none all become no effect.
int32_t fromWx(wxDragResult result) {
    switch (result) {
        case wxDragCopy: return kDropEffectCopy;
        case wxDragMove: return kDropEffectMove;
        case wxDragLink: return kDropEffectLink;
        default: return kDropEffectNone;
    }
}

// Expects a single effect; a combination such as copy|move falls to none.
wxDragResult toWx(int32_t effect) {
    switch (effect) {
        case kDropEffectCopy: return wxDragCopy;
        case kDropEffectMove: return wxDragMove;
        case kDropEffectLink: return wxDragLink;
        default: return wxDragNone;
    }
}

// The source's effects of another program's drag, as its drag context offers them.
int32_t effectsOf(GdkDragContext* context) {
    // Without a context, copy is assumed.
    if (!context) return kDropEffectCopy;
    const GdkDragAction actions = gdk_drag_context_get_actions(context);
    // A context offering copy and move gives both bits; GDK actions other than these three are
    // dropped.
    return ((actions & GDK_ACTION_COPY) ? kDropEffectCopy : 0) | ((actions & GDK_ACTION_MOVE) ? kDropEffectMove : 0) |
           ((actions & GDK_ACTION_LINK) ? kDropEffectLink : 0);
}

std::vector<std::string> targetsOf(GdkDragContext* context) {
    std::vector<std::string> out;
    if (!context) return out;
    for (GList* t = gdk_drag_context_list_targets(context); t; t = t->next) {
        // The list belongs to the context and is not freed here, but each name returned by
        // gdk_atom_name is a new string that must be.
        gchar* name = gdk_atom_name(GDK_POINTER_TO_ATOM(t->data));
        out.emplace_back(name ? name : "");
        g_free(name);
    }
    return out;
}

// What another program offers, read at the drop: the one target that was fetched.
class CDropOffer : public vesk::win32::IDataOffer {
public:
    CDropOffer(std::string target, std::string bytes) : m_target(std::move(target)), m_bytes(std::move(bytes)) {}
    std::vector<std::string> getTargets() override { return {m_target}; }
    bool getData(const std::string& target, size_t limit, std::string& out) override {
        // A payload over the limit is refused whole rather than cut short, and out is left
        // untouched.
        if (target != m_target || m_bytes.size() > limit) return false;
        out = m_bytes;
        return true;
    }

private:
    std::string m_target, m_bytes;
};

// Before the drop only the target names are known.
class CNamesOffer : public vesk::win32::IDataOffer {
public:
    explicit CNamesOffer(std::vector<std::string> targets) : m_targets(std::move(targets)) {}
    std::vector<std::string> getTargets() override { return m_targets; }
    // Fails for every target, because the bytes cannot be had before the drop.
    bool getData(const std::string&, size_t, std::string&) override { return false; }

private:
    std::vector<std::string> m_targets;
};

// Receives the one target asked for at the drop. It takes whatever the drag offers, so that wx asks
// for the target this side reads best.
class CReceivedData : public wxDataObject {
public:
    // The target to ask for, from the drag's offer at the moment wx asks.
    std::function<std::string()> pick;
    // Written by SetData() when the payload arrives and read by the drop target's OnData().
    std::string target;
    std::string bytes;
    // The format is worked out anew on each question, so it follows the drag that is over the
    // window now. pick must be installed before wx asks, since calling an empty std::function
    // throws.
    wxDataFormat GetPreferredFormat(Direction) const override { return wxDataFormat(wxString(pick())); }
    // wx asks with either direction; both mean what this object takes.
    size_t GetFormatCount(Direction) const override { return pick().empty() ? 0 : 1; }
    void GetAllFormats(wxDataFormat* formats, Direction dir) const override {
        // wx sizes the array by GetFormatCount(), so nothing may be written when the count is 0.
        if (GetFormatCount(dir)) formats[0] = wxDataFormat(wxString(pick()));
    }
    bool IsSupportedFormat(const wxDataFormat& format, Direction) const override {
        const std::string wanted = pick();
        return !wanted.empty() && format.GetId().ToStdString() == wanted;
    }
    // This object only receives, so it offers no data of its own.
    size_t GetDataSize(const wxDataFormat&) const override { return 0; }
    bool GetDataHere(const wxDataFormat&, void*) const override { return false; }
    bool SetData(const wxDataFormat& format, size_t len, const void* buf) override {
        // The size is checked before copying, so an oversized payload costs no second buffer.
        if (len > vesk::win32::CDataObjectToMultiFormatData::kMaxPayload) return false;
        target = format.GetId().ToStdString();
        bytes.assign(static_cast<const char*>(buf), len);
        return true;
    }
};

class CSource : public wxDropSource {
public:
    CSource(wxDataObject& data, wxWindow* window, CDragDropOperation& operation)
        : wxDropSource(data, window), m_operation(operation) {}
    bool GiveFeedback(wxDragResult effect) override {
        // wx calls this repeatedly while its drag loop runs, so listeners hear of the effect
        // during start().
        m_operation.giveFeedback(fromWx(effect));
        return false;  // the toolkit's own cursors
    }

private:
    // A plain reference is enough because the source lives on the stack of start(), which holds
    // the operation.
    CDragDropOperation& m_operation;
};
}  // namespace

// Lets through exactly one of copy, move or link; a combination such as copy|move becomes 0.
int32_t singleEffect(int32_t effect) {
    return effect == kDropEffectCopy || effect == kDropEffectMove || effect == kDropEffectLink ? effect : 0;
}

// With copy and move on both sides, no key gives move and Control gives copy. Control with Shift
// asks for link and falls back to copy when link is not shared. Shift alone changes nothing. If
// Control's wishes cannot be met, the plain order of move, copy, link applies. A source offering
// copy to a target accepting move shares nothing and gives none.
int32_t chooseDropEffect(bool control, bool shift, int32_t sourceEffects, int32_t acceptedEffects) {
    const int32_t both = sourceEffects & acceptedEffects;
    if (control) {
        if (shift && (both & kDropEffectLink)) return kDropEffectLink;
        if (both & kDropEffectCopy) return kDropEffectCopy;
    }
    if (both & kDropEffectMove) return kDropEffectMove;
    if (both & kDropEffectCopy) return kDropEffectCopy;
    if (both & kDropEffectLink) return kDropEffectLink;
    return kDropEffectNone;
}

// ---- the drag source

CDragDropOperation::CDragDropOperation(IMultiFormatData* data, int32_t button, int32_t allowedEffects)
    : m_button(button), m_allowedEffects(allowedEffects), m_data(P<IBase>::share(data)), m_lock(createMutex()) {}

// The data object is made in start() and owned here through a plain pointer; it is null if the
// drag never began.
CDragDropOperation::~CDragDropOperation() { delete m_dataObject; }

CDragDropOperation* CDragDropOperation::running() { return g_running; }

P<IMultiFormatData> CDragDropOperation::getData() { return P<IMultiFormatData>::share(dynamicCast<IMultiFormatData>(m_data.get())); }

bool CDragDropOperation::isFinished() {
    // The lock pairs with the one in start(), which writes the effect and the finished flag
    // together.
    CMutexLock lock(m_lock);
    return m_finished;
}

int32_t CDragDropOperation::getEffect() {
    CMutexLock lock(m_lock);
    return m_effect;
}

void CDragDropOperation::addDragDropListener(IDragDropListener* listener) {
    CMutexLock lock(m_lock);
    m_listeners.addFrail(listener);
}

void CDragDropOperation::addDragDropListenerCounted(IDragDropListener* listener) {
    CMutexLock lock(m_lock);
    m_listeners.add(listener);
}

void CDragDropOperation::removeDragDropListener(IDragDropListener* listener) {
    CMutexLock lock(m_lock);
    m_listeners.remove(listener);
}

// The effect is stored under the lock, but listeners are called after its release, so they can
// call getEffect() or change the listener list without this call holding the mutex.
void CDragDropOperation::giveFeedback(int32_t effect) {
    {
        CMutexLock lock(m_lock);
        m_effect = singleEffect(effect);
        if (m_listeners.getCount() == 0) return;
    }
    m_listeners.notifyNewestFirst([this](IDragDropListener* l) { l->onDragDropFeedback(this); });
}

// Blocks until the drag is over. An operation can be started once.
void CDragDropOperation::start() {
    if (m_started)
        throw CError(localize(u"vesk.gui.win32.CDragDropOperation.alreadyBegun",
                              u"The drag & drop operation has already begun."));
    // Set before anything else can fail, so a drag that threw cannot be started again either.
    m_started = true;
    // Callbacks run during the drag may release the last outside reference; this one keeps the
    // object alive until the finished listeners have been told.
    P<IBase> keep = P<IBase>::share(static_cast<IDragDropOperation*>(this));
    // Made before the drag because a drop target in this process reads it through running().
    m_dataObject = new vesk::win32::CMultiFormatDataToDataObject(getData());
    // The toolkit's drag takes the pointer itself: a window's capture would stand in its way.
    wxWindow* window = wxWindow::GetCapture();
    // The window holding the capture is preferred as the source; otherwise it is the one under the
    // pointer.
    if (!window) window = wxFindWindowAtPoint(wxGetMousePosition());
    // The toolkit offers copy, and move when it is allowed; it cannot offer link.
    const int flags = (m_allowedEffects & kDropEffectMove) ? wxDrag_AllowMove : wxDrag_CopyOnly;
    wxDragResult result = wxDragNone;
    // Without a window under the pointer there is nothing to drag from.
    if (window) {
        CSource source(*m_dataObject, window, *this);
        // Published only for the length of DoDragDrop() and cleared on the exception path too. If
        // it stayed set, later drags from other programs would be taken for this one.
        g_running = this;
        try {
            result = source.DoDragDrop(flags);
        } catch (...) {
            g_running = nullptr;
            throw;
        }
        g_running = nullptr;
    }
    {
        CMutexLock lock(m_lock);
        // Without a window the result is still none here, so the operation ends with effect 0 and
        // listeners are told all the same.
        m_effect = singleEffect(fromWx(result));
        // Set before the notification, so a listener that asks isFinished() gets true.
        m_finished = true;
    }
    m_listeners.notifyNewestFirst([this](IDragDropListener* l) { l->onDragDropFinished(this); });
}

// ---- the drop target

CDropTarget::CDropTarget(IBase* window, wxWindow* hwnd, IDropTargetListener* listener, bool counted)
    : wxDropTarget(new CReceivedData()), m_window(window), m_listener(listener, counted) {
    // wx puts its format questions to the data object, while the drag context is known to the
    // target; this callback joins the two.
    static_cast<CReceivedData*>(GetDataObject())->pick = [this] { return offeredTarget(); };
}

CDropTarget::~CDropTarget() { m_event.reset(); }

// The outer loop runs over our preferences, so the source's own order does not matter: a URI list
// wins over a Mozilla URL even when listed last. An empty result makes the data object report no
// formats.
std::string CDropTarget::offeredTarget() {
    const std::vector<std::string> targets = targetsOf(m_dragContext);
    for (const char* best : {vesk::win32::kUriListTarget, vesk::win32::kMozUrlTarget})
        for (const std::string& t : targets)
            if (t == best) return t;
    // Another process's object blocks are read too, and refused by the reader.
    for (const std::string& t : targets)
        if (t.rfind(vesk::win32::kObjectPtrPrefix, 0) == 0) return t;
    // The rfind call at position 0 tests whether the name begins with the prefix.
    return std::string();
}

// Needs m_event to be set. The modifier keys are read on each call, so pressing Control in
// mid-drag changes the effect at the next move. A listener that is gone accepts nothing, which
// gives none.
int32_t CDropTarget::chooseEffect() {
    IDropTargetListener* listener = m_listener.get();
    const int32_t accepted = listener ? listener->getAcceptedEffects(m_event.get()) : 0;
    const int32_t effect =
        chooseDropEffect(wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT), m_sourceEffects, accepted);
    m_event->setEffect(effect);
    return effect;
}

// The effect wx suggests is ignored in favour of our own choice. Exceptions are caught and
// reported here, as in the other callbacks, because they must not unwind through the toolkit's C
// code.
wxDragResult CDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult) {
    try {
        CDragDropOperation* own = CDragDropOperation::running();
        // Remembered for OnData(), which fetches a payload only for a foreign drag.
        m_foreign = own == nullptr;
        P<IBase> data;
        if (own && own->getDataObject()) {
            // A drag of this process gives its data at once.
            vesk::win32::CWxDataObjectOffer offer(*own->getDataObject());
            data = create<vesk::win32::CDataObjectToMultiFormatData>(offer);
            m_sourceEffects = own->getAllowedEffects();
        } else {
            CNamesOffer offer(targetsOf(m_dragContext));
            data = create<vesk::win32::CDataObjectToMultiFormatData>(offer);
            m_sourceEffects = effectsOf(m_dragContext);
        }
        // This event serves the whole visit, from enter to leave or drop. It has to exist before
        // chooseEffect(), which passes it to the listener and writes the effect into it.
        m_event = create<CDragDropTargetEvent>(m_window, data.get(), CPoint{x, y}, 0);
        const int32_t effect = chooseEffect();
        if (IDropTargetListener* listener = m_listener.get()) listener->onDragEnter(m_event.get());
        // Returns the effect chosen before the listener ran, so a change the listener makes to the
        // event does not reach wx.
        return toWx(effect);
    } catch (...) {
        vesk::win32::reportCallbackError("drop target enter", std::current_exception());
        return wxDragNone;
    }
}

wxDragResult CDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult) {
    // Without an event no visit is under way, and the move is answered with none.
    if (!m_event) return wxDragNone;
    try {
        m_event->setPosition(CPoint{x, y});
        const int32_t effect = chooseEffect();
        if (IDropTargetListener* listener = m_listener.get()) listener->onDragOver(m_event.get());
        return toWx(effect);
    } catch (...) {
        vesk::win32::reportCallbackError("drop target over", std::current_exception());
        return wxDragNone;
    }
}

void CDropTarget::OnLeave() {
    if (!m_event) return;
    // The toolkit says leave just before a drop too: the leave counts only when no drop follows it.
    P<CDragDropTargetEvent> event = m_event;
    // The queued call works on copies and never on this target, which may be destroyed before the
    // call runs.
    PFrail<IDropTargetListener> listener = m_listener;
    // Shared by the queued call and OnDrop(): whichever comes first marks it, and the other then
    // knows how the visit ended.
    auto pending = std::make_shared<PendingLeave>();
    m_pendingLeave = pending;
    wxTheApp->CallAfter([event, listener, pending] {
        if (pending->dropped) return;
        pending->told = true;
        try {
            if (IDropTargetListener* l = listener.get()) l->onDragLeave(event.get());
        } catch (...) {
            vesk::win32::reportCallbackError("drop target leave", std::current_exception());
        }
    });
    // Kept aside so that OnDrop() can take the visit up again; clearing m_event makes moves and
    // further leaves do nothing meanwhile.
    m_leftEvent = m_event;
    m_event.reset();
}

bool CDropTarget::OnDrop(wxCoord, wxCoord) {
    // In the usual order of leave, then drop, the queued leave has not run yet: it is called off
    // and the event restored. Once the listener has been told of the leave, the event stays empty
    // and the drop is refused.
    if (!m_event && m_leftEvent && m_pendingLeave && !m_pendingLeave->told) {
        m_pendingLeave->dropped = true;
        m_event = m_leftEvent;
    }
    // The saved visit is good for one drop, so it is forgotten whether or not it was used.
    m_leftEvent.reset();
    m_pendingLeave.reset();
    // False vetoes the drop.
    return bool(m_event);
}

wxDragResult CDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult) {
    if (!m_event) return wxDragNone;
    // Taken out of the member first, so the visit counts as over even if reading the payload
    // throws.
    P<CDragDropTargetEvent> event = std::move(m_event);
    try {
        // A drag of this process already has its data from OnEnter(). If the fetch fails, the
        // event keeps the data built from the names alone.
        if (m_foreign && GetData()) {
            // Another program's payload arrives now, before the drop is told.
            auto* received = static_cast<CReceivedData*>(GetDataObject());
            CDropOffer offer(received->target, received->bytes);
            event->setData(create<vesk::win32::CDataObjectToMultiFormatData>(offer).get());
        }
        event->setPosition(CPoint{x, y});
        // Put back for a moment because chooseEffect() works on the member.
        m_event = event;
        const int32_t effect = chooseEffect();
        // Cleared before the listener runs: a handler that opens a modal dialog lets new drag
        // callbacks in, and they must not find the finished visit.
        m_event.reset();
        if (IDropTargetListener* listener = m_listener.get()) listener->onDrop(event.get());
        return toWx(effect);
    } catch (...) {
        m_event.reset();
        vesk::win32::reportCallbackError("drop target drop", std::current_exception());
        return wxDragNone;
    }
}

}  // namespace vesk::gui::win32
