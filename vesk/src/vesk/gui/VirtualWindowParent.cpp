/*
 * Runs areas inside one host window that paint and take input without native windows of their own.
 * It listens on the host, finds the child concerned and hands it a new pointer event with the
 * child's window as source and the child's coordinates. m_entries is ordered from back to front,
 * so painting walks it forwards and hit tests walk it backwards. applyEvents counts the entries
 * that want an event kind and adds or removes the host listener as that count leaves or reaches
 * zero. Hovering is fed by host moves and by a timer, while a drag stays with the child it began
 * on.
 */
#include "vesk/gui/VirtualWindowParent.h"

#include <algorithm>

#include "vesk/Exception.h"

namespace vesk::gui {

namespace {
// Milliseconds between two looks at a resting pointer.
constexpr int32_t kHoverInterval = 500;
}  // namespace

// The host is held as a raw pointer and the destructor still calls it, so the host must outlive
// this object.
CVirtualWindowParent::CVirtualWindowParent(IBase* host) : m_host(castTo<IWindow>(host)) {
    if (!m_host) throw CInvalidArgError(u"host", u"CVirtualWindowParent::CVirtualWindowParent");
}

CVirtualWindowParent::~CVirtualWindowParent() {
    m_host->removeMouseMoveListener(this);
    m_host->removeMouseButtonListener(this);
    m_host->removeMouseCrossListener(this);
    m_host->removeMouseDragListener(this);
    m_host->removeWindowFocusListener(this);
    // The accept flag was changed only while some child wanted file drops; otherwise
    // m_savedAcceptFiles holds nothing that belongs to the host.
    if (m_counters[4] > 0) {
        m_host->removeFileDropListener(this);
        m_host->setAcceptFiles(m_savedAcceptFiles);
    }
    for (Entry* e : m_entries) delete e;
    m_entries.clear();
    releaseHoverTimer();
}

CVirtualWindowParent::Entry* CVirtualWindowParent::find(IVirtualChild* handler) {
    const int32_t i = indexOf(handler);
    return i < 0 ? nullptr : m_entries[size_t(i)];
}

int32_t CVirtualWindowParent::indexOf(IVirtualChild* handler) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i]->handler == handler) return int32_t(i);
    return -1;
}

// A child at (30, 20) sees the host point (35, 50) as (5, 30). Points outside the child come out
// negative or beyond its size, as happens during a drag.
CPoint CVirtualWindowParent::toChild(const CPoint& point, Entry* entry) {
    const CPoint at = entry->window->getPosition();
    return CPoint{point.x - at.x, point.y - at.y};
}

// ---- registration

void CVirtualWindowParent::addVirtualChild(IWindow* window, IVirtualChild* handler, int32_t events) {
    if (!window || !handler) return;
    Entry* entry = find(handler);
    // Same handler and same window: the place in the order stays and just the event flags change.
    if (entry && entry->window == window) return applyEvents(*entry, events);
    if (entry) {
        // The entry object is reused for the new window, so m_focused, m_hovered and m_dragged
        // stay valid and its old flags still match the counters.
        m_entries.erase(m_entries.begin() + indexOf(handler));
    } else {
        entry = new Entry();
    }
    // Below the nearest child in front of the new one that has an entry; on top when none.
    int32_t place = -1;
    // The walk goes from front to back and stops at the new window, so the last match is the
    // nearest child in front. With entries [A, B] and the windows B, new, A from the front, place
    // becomes 1 and the list [A, new, B].
    for (P<IEnum> front = m_host->getChildrenInZOrderEditable(); front->hasMore();) {
        auto* child = dynamicCast<IWindow>(front->next().get());
        if (child == window) break;
        for (size_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i]->window == child) place = int32_t(i);
    }
    if (place >= 0)
        m_entries.insert(m_entries.begin() + place, entry);
    else
        m_entries.push_back(entry);
    entry->window = window;
    entry->handler = handler;
    applyEvents(*entry, events);
}

// Compares old and new flags bit by bit, so a call with unchanged flags touches neither counters
// nor host. m_counters is indexed by bit number: kVirtualFileDrops, 0x10, is counted in
// m_counters[4].
void CVirtualWindowParent::applyEvents(Entry& entry, int32_t events) {
    const int32_t old = entry.events;
    entry.events = events;
    for (int bit = 0; bit < 6; ++bit) {
        const int32_t mask = 1 << bit;
        const bool was = (old & mask) != 0, now = (events & mask) != 0;
        if (was == now) continue;
        if (now) {
            if (++m_counters[bit] != 1) continue;
            switch (mask) {
                case kVirtualMouseMoves:
                    // Moves and crossings share one host move listener, since enter and leave are
                    // worked out from moves. Going from 0 to 0x5, bit 0 adds it and bit 2 then
                    // finds m_counters[0] at 1 and does not add it twice.
                    if (m_counters[2] == 0) m_host->addMouseMoveListener(this);
                    break;
                case kVirtualMouseButtons: m_host->addMouseButtonListener(this); break;
                case kVirtualMouseCross:
                    m_host->addMouseCrossListener(this);
                    if (m_counters[0] == 0) m_host->addMouseMoveListener(this);
                    break;
                case kVirtualDrags: m_host->addMouseDragListener(this); break;
                case kVirtualFileDrops:
                    m_host->addFileDropListener(this);
                    // The host's own setting is read before it is overwritten, so that it can be
                    // put back when the last child stops taking drops.
                    m_savedAcceptFiles = m_host->isAcceptingFiles();
                    m_host->setAcceptFiles(true);
                    break;
                case kVirtualFocus: m_host->addWindowFocusListener(this); break;
            }
        } else {
            if (--m_counters[bit] != 0) continue;
            switch (mask) {
                case kVirtualMouseMoves:
                    // The mirror of adding: going from 0x5 to 0, bit 0 leaves the move listener
                    // because m_counters[2] is still 1, and bit 2 removes it.
                    if (m_counters[2] == 0) m_host->removeMouseMoveListener(this);
                    break;
                case kVirtualMouseButtons: m_host->removeMouseButtonListener(this); break;
                case kVirtualMouseCross:
                    m_host->removeMouseCrossListener(this);
                    if (m_counters[0] == 0) m_host->removeMouseMoveListener(this);
                    releaseHoverTimer();
                    break;
                case kVirtualDrags: m_host->removeMouseDragListener(this); break;
                case kVirtualFileDrops:
                    m_host->removeFileDropListener(this);
                    m_host->setAcceptFiles(m_savedAcceptFiles);
                    break;
                case kVirtualFocus: m_host->removeWindowFocusListener(this); break;
            }
        }
    }
}

void CVirtualWindowParent::removeVirtualChild(IVirtualChild* handler) {
    const int32_t i = indexOf(handler);
    if (i < 0) return;
    Entry* entry = m_entries[size_t(i)];
    // Clearing the flags first gives back this entry's share of the counters; deleting it without
    // that would leave host listeners registered for a child that is gone.
    applyEvents(*entry, 0);
    // The three pointers refer to entries without owning them and must be cleared before the
    // delete. The handler gets no leave, focus or drag-end call from here.
    if (m_focused == entry) m_focused = nullptr;
    if (m_hovered == entry) m_hovered = nullptr;
    if (m_dragged == entry) m_dragged = nullptr;
    m_entries.erase(m_entries.begin() + indexOf(handler));
    delete entry;
}

void CVirtualWindowParent::setVirtualChildEvents(IVirtualChild* handler, int32_t events) {
    if (Entry* entry = find(handler)) applyEvents(*entry, events);
}

void CVirtualWindowParent::focusVirtualChild(IVirtualChild* handler) {
    Entry* entry = find(handler);
    if (!entry || entry == m_focused) return;
    // The host needs the real focus just for the first child; moving between children stays inside
    // this class.
    if (!m_focused) m_host->setFocus();
    Entry* previous = m_focused;
    // Set before the handlers are called, so a handler that asks for the same focus again returns
    // early. The old child hears of its loss before the new one hears of its gain.
    m_focused = entry;
    if (previous && (previous->events & kVirtualFocus)) previous->handler->onFocusChanged(false);
    if (entry->events & kVirtualFocus) entry->handler->onFocusChanged(true);
}

void CVirtualWindowParent::setCursor(IMouseCursor* cursor) {
    if (m_host->getMouseCursor().get() != cursor) m_host->setMouseCursor(cursor);
}

void CVirtualWindowParent::setToolTip(const String& text) {
    if (m_host->getToolTip() != text) m_host->setToolTip(text);
}

// Turns child coordinates into host coordinates: in a child at (30, 20), the rect (5, 5, 10, 10)
// becomes (35, 25, 10, 10). False means the handler has no entry, and out is left alone.
bool CVirtualWindowParent::getVirtualChildRect(IVirtualChild* handler, const CRect* rect, CRect& out) {
    Entry* entry = find(handler);
    if (!entry) return false;
    if (rect) {
        const CPoint at = entry->window->getPosition();
        out = CRect{rect->x + at.x, rect->y + at.y, rect->width, rect->height};
    } else {
        out = entry->window->getRect();
    }
    return true;
}

void CVirtualWindowParent::repaintVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) {
    CRect area;
    if (getVirtualChildRect(handler, rect, area)) m_host->repaint(&area, flag);
}

void CVirtualWindowParent::invalidateVirtualChild(IVirtualChild* handler, const CRect* rect, bool flag) {
    CRect area;
    if (getVirtualChildRect(handler, rect, area)) m_host->invalidate(&area, flag);
}

// Updates the whole host, as the child has no window of its own to update.
void CVirtualWindowParent::updateVirtualChild(IVirtualChild* handler) {
    if (find(handler)) m_host->update();
}

void CVirtualWindowParent::bringVirtualChildToFront(IVirtualChild* handler) {
    const int32_t i = indexOf(handler);
    if (i < 0) return;
    Entry* entry = m_entries[size_t(i)];
    // The end of the list is the top. The host's own z-order list is not changed here.
    m_entries.erase(m_entries.begin() + i);
    m_entries.push_back(entry);
    invalidateVirtualChild(handler, nullptr, true);
}

void CVirtualWindowParent::invalidateVirtualAreas(IVirtualChild* handler, const CRect& first, const CRect& second) {
    if (!find(handler)) return;
    m_host->invalidate(&first, true);
    m_host->invalidate(&second, true);
}

CSize CVirtualWindowParent::getTextExtent(const String& text, IFont* font, int32_t options) {
    return m_host->getTextExtent(text, font, options);
}

void CVirtualWindowParent::reset() {
    m_focused = m_hovered = m_dragged = nullptr;
    std::fill(std::begin(m_counters), std::end(m_counters), 0);
}

// ---- painting and keys

void CVirtualWindowParent::paint(IDraw* draw) {
    if (!draw) return;
    const CRect clip = draw->getClipRect();
    P<IDrawState> state = draw->saveState();
    // A copy: a child's painting may change the list.
    const std::vector<Entry*> entries = m_entries;
    for (Entry* entry : entries) {
        // The entry may have been deleted by an earlier child's painting; its address is looked up
        // in the live list before it is followed.
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) continue;
        const CRect rect = entry->window->getRect();
        if (!entry->window->isVisible() || !rect.overlaps(clip) || rect.width <= 0 || rect.height <= 0) continue;
        // The clip comes before the translation because rect is in host coordinates. For a child
        // at (30, 20), its own (0, 0) then lands there.
        draw->clip(rect);
        draw->translate(rect.x, rect.y);
        try {
            entry->handler->paint(draw);
        } catch (...) {
            // Without this, an exception would leave the caller's context clipped and shifted to
            // the child.
            draw->restoreState(state.get());
            throw;
        }
        draw->restoreState(state.get());
    }
}

// Goes by the windows' own focus state and not by m_focused. True means a focused child was found,
// whatever its handler answered.
bool CVirtualWindowParent::dispatchKeyEvent(IKeyEvent* event) {
    for (size_t i = m_entries.size(); i-- > 0;) {
        Entry* entry = m_entries[i];
        if (entry->window->hasFocus()) {
            entry->handler->onKeyEvent(event);
            return true;
        }
    }
    return false;
}

// ---- pointer

CVirtualWindowParent::Entry* CVirtualWindowParent::hit(const CPoint& point) {
    for (size_t i = m_entries.size(); i-- > 0;) {
        Entry* entry = m_entries[i];
        // hitTest takes the point in host coordinates, so it is not converted here.
        if (entry->window->isVisible() && entry->handler->hitTest(point)) return entry;
    }
    return nullptr;
}

void CVirtualWindowParent::cross(Entry* entry, int32_t left) {
    if (!entry || !(entry->events & kVirtualMouseCross)) return;
    auto event = create<CMouseCrossEvent>(source(entry), left);
    entry->handler->onMouseCross(event.get());
}

void CVirtualWindowParent::pointerAt(const CPoint& point) {
    Entry* entry = hit(point);
    if (!entry) {
        // m_hovered is cleared before the leave event, so a handler that causes another pointer
        // check does not get a second one.
        Entry* old = m_hovered;
        m_hovered = nullptr;
        cross(old, 1);
        releaseHoverTimer();
        return;
    }
    if (entry != m_hovered) {
        Entry* old = m_hovered;
        m_hovered = entry;
        cross(old, 1);
        cross(entry, 0);
        // An enter or leave handler may have removed the child, which deletes its entry, so just
        // the address is compared here.
        if (std::find(m_entries.begin(), m_entries.end(), entry) == m_entries.end()) return;
    }
    if (entry->events & kVirtualMouseMoves) {
        auto move = create<CMouseMoveEvent>(source(entry), toChild(point, entry));
        entry->handler->onMouseMove(move.get());
    }
    // Looked up once more, since the move handler may have removed the child too.
    if (std::find(m_entries.begin(), m_entries.end(), entry) != m_entries.end() &&
        (entry->events & kVirtualMouseCross))
        ensureHoverTimer();
}

void CVirtualWindowParent::onMouseMove(IMouseMoveEvent* event) { pointerAt(event->getPosition()); }

void CVirtualWindowParent::ensureHoverTimer() {
    if (m_hoverTimer) return;
    m_hoverTimer = getGlobal<ITimerManager>()->createTimer();
    m_hoverTimer->setInterval(kHoverInterval);
    m_hoverTimer->getCallbacks().pushFront(this, &CVirtualWindowParent::hoverCheck, false);
    m_hoverTimer->startRepeating();
}

void CVirtualWindowParent::releaseHoverTimer() {
    if (!m_hoverTimer) return;
    // Emptied before the timer is stopped, so the member is already null during the calls; the
    // local reference keeps the timer until the end, also when this runs inside its own callback.
    P<ITimer> timer = std::move(m_hoverTimer);
    timer->stop();
    timer->getCallbacks().removeAll(static_cast<const IBase*>(this));
}

// Finds children that moved, appeared or vanished under a resting pointer, when the host gets no
// move event. A child that takes moves gets one on these ticks as well.
void CVirtualWindowParent::hoverCheck(ITimer*) {
    P<IWindowSystem> system = m_host->getActiveWindowSystem();
    if (!system) system = getGlobal<IWindowSystem>();
    const CPoint pointer = system->getCursorPosition();
    const CRect screen = m_host->getScreenRect();
    // The right and bottom edges are outside: for a host at x 100 and 50 wide, 149 counts and 150
    // does not. Pointer x 120 is passed on as 20.
    if (pointer.x >= screen.x && pointer.y >= screen.y && pointer.x < screen.x + screen.width &&
        pointer.y < screen.y + screen.height)
        pointerAt(CPoint{pointer.x - screen.x, pointer.y - screen.y});
}

void CVirtualWindowParent::onMouseButton(IMouseButtonEvent* event) {
    Entry* entry = hit(event->getPosition());
    // When the topmost child does not take buttons the event is dropped and not offered to the
    // children below it.
    if (!entry || !(entry->events & kVirtualMouseButtons)) return;
    auto button = create<CMouseButtonEvent>(source(entry), event->getAction(), event->getButton(),
                                            toChild(event->getPosition(), entry));
    entry->handler->onMouseButton(button.get());
}

void CVirtualWindowParent::onMouseCross(IMouseCrossEvent* event) {
    // Entering the host needs no work, as the first move finds the child. Leaving must be handled
    // here, because hoverCheck ignores a pointer outside the host.
    if (!event->hasLeft()) return;
    releaseHoverTimer();
    Entry* old = m_hovered;
    m_hovered = nullptr;
    cross(old, 1);
}

void CVirtualWindowParent::onDragStarted(IMouseDragEvent* event) {
    Entry* entry = hit(event->getPosition());
    if (!entry || !(entry->events & kVirtualDrags)) return;
    // Later drag events go to this entry without a hit test, so the child keeps the drag when the
    // pointer leaves it.
    m_dragged = entry;
    auto drag = create<CMouseDragEvent>(source(entry), toChild(event->getStartPosition(), entry),
                                        toChild(event->getPosition(), entry), event->getButton());
    entry->handler->onDragStarted(drag.get());
}

void CVirtualWindowParent::onDragMoved(IMouseDragEvent* event) {
    if (!m_dragged) return;
    auto drag = create<CMouseDragEvent>(source(m_dragged), toChild(event->getStartPosition(), m_dragged),
                                        toChild(event->getPosition(), m_dragged), event->getButton());
    m_dragged->handler->onDragMoved(drag.get());
}

void CVirtualWindowParent::onDragEnded(IMouseDragEvent* event, bool cancelled) {
    Entry* entry = m_dragged;
    if (!entry) return;
    // Cleared before the handler runs, so the drag is already over if the handler removes the
    // child.
    m_dragged = nullptr;
    auto drag = create<CMouseDragEvent>(source(entry), toChild(event->getStartPosition(), entry),
                                        toChild(event->getPosition(), entry), event->getButton());
    entry->handler->onDragEnded(drag.get(), cancelled);
}

void CVirtualWindowParent::onFileDrop(IFileDropEvent* event) {
    Entry* entry = hit(event->getPosition());
    if (!entry || !(entry->events & kVirtualFileDrops)) return;
    auto drop = create<CFileDropEvent>(source(entry), toChild(event->getPosition(), entry));
    // Files that are not IURI objects are left out of the child's event.
    for (P<IEnum> files = event->getFiles(); files->hasMore();)
        if (auto* uri = dynamicCast<IURI>(files->next().get())) drop->addFile(uri);
    entry->handler->onFileDrop(drop.get());
}

void CVirtualWindowParent::onFocusChanged(IWindow*) {
    // Gaining focus changes nothing here; focusVirtualChild picks the child. On loss, the child is
    // forgotten even when it does not want focus events.
    if (m_host->hasFocus()) return;
    Entry* entry = m_focused;
    m_focused = nullptr;
    if (entry && (entry->events & kVirtualFocus)) entry->handler->onFocusChanged(false);
}

}  // namespace vesk::gui
