/*
 * Runs the editing side of the view: a selection, its handles, mouse drags, undo history and
 * notices to owners. An edit goes through executeOperation(), where a listener may veto it before
 * it reaches the history; a finished drag ends there too. The selection is held twice, as
 * m_selection and as style bit 02 on the elements, and the methods here keep both in step. Handles
 * are rebuilt by updateSelectionHandles() and only moved by updateHandlePositions(). Nothing but
 * setDocument() and the destructor tests m_initialised, so initEditor() must have run before other
 * calls.
 */
#include "graphics/components/Editor.h"

#include <wx/dcmemory.h>

#include <cmath>
#include <map>

#include "graphics/AnimationImage.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"

namespace graphics::components {

namespace {

// The mask may hold several bits, and one matching bit on one element is enough. An empty list
// gives false, so a caller that negates the result allows the action on an empty selection.
bool anyHasFlag(const std::vector<vesk::P<CGraphicElement>>& elements, int flag) {
    for (const auto& e : elements)
        if (e->getFlags() & flag) return true;
    return false;
}

// Gives null also for an element that has the animation interface but no animation at the moment,
// so callers need just one test.
animation::IAnimationElement* animationWithPlayer(CGraphicElement* element) {
    auto* player = vesk::dynamicCast<animation::IAnimationElement>(element);
    return player && player->hasAnimation() ? player : nullptr;
}

}  // namespace

// First half of wxWidgets' two-step creation: the window and the editor's state come only with
// Create().
CEditor::CEditor() = default;

CEditor::CEditor(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
                 vesk::P<vesk::gui::IBaseSkinProvider> scrollBarSkin, long style)
    : CView(parent, id, position, size, std::move(scrollBarSkin), style) {
    initEditor();
}

// When the base window can't be created, initEditor() is not run and the destructor then has
// nothing to undo.
bool CEditor::Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size) {
    if (!CView::Create(parent, id, position, size)) return false;
    initEditor();
    return true;
}

// The timer sends its events to this window and wxWidgets does not allow a window to die while it
// holds the mouse capture, so both are given up here.
CEditor::~CEditor() {
    if (!m_initialised) return;
    stopAnimations();
    if (m_autoScrollTimer) m_autoScrollTimer->Stop();
    if (HasCapture()) ReleaseMouse();
}

// Shared by the creating constructor and Create(). It resets the listener, so one set before this
// call is lost.
void CEditor::initEditor() {
    m_listener = nullptr;
    m_labelFont = *wxNORMAL_FONT;
    m_labelColour = wxColour(128, 128, 128);
    // Without a global skin manager at this moment the text factory is left as it was.
    if (const auto& skins = vesk::getGlobal<CSkinManager>())
        m_textFactory = vesk::P<ICreateRichTextBufferFactory>(skins);
    for (double& a : m_autoScroll) a = 0;
    m_autoScrollTimer = std::make_unique<wxTimer>(this, kAutoScrollTimer);
    // The mask turns on bits 0 to 24 and bit 30. Bit 0x80000, which updateSelectionHandles() asks
    // for before it makes a rotate handle, is among them.
    addFeatureFlags(0x41FFFFFF);
    setCaptionVisible(true);
    m_readOnly = m_inClick = m_dragPictureValid = m_boundingRectActive = false;
    m_paintMode = 1;
    SetToolTip(wxString());
    for (auto* hub : {&m_contentChangedHub, &m_historyChangedHub, &m_selectionChangedHub, &m_structureChangedHub,
                      &m_modifiedHub, &m_elementInsertedHub, &m_controlActivatedHub})
        *hub = vesk::create<CCustomEventHub>();
    setCanvasStyle(CColourFill(wxColour(218, 235, 253), wxColour(173, 206, 237), 1));
    m_history = createOperationHistory();
    m_dragController = nullptr;

    m_keyState = getSystemKeyState();
    bindCommands();
    bindPointerEvents();
    // Set last: until here setDocument() passes straight to the view, since the history and the
    // hubs it would use may not exist yet.
    m_initialised = true;
}

void CEditor::setReadOnly(bool on) {
    // Compared before the member is written. An owner's update handler that calls back with the
    // same value then finds no change, and the update does not go up to the top window again.
    const bool changed = m_readOnly != on;
    m_readOnly = on;
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
    // The owner's menu bar and tool bar carry the editor's commands: they change at once too. Owners set
    // the state from their own update handlers, so only a change goes up to them.
    if (wxWindow* top = wxGetTopLevelParent(this); changed && top && top != this) top->UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

// ---- notifications ----

void CEditor::dispatchOn(const vesk::P<CCustomEventHub>& hub, int id, CGraphicElement* element) {
    CNotifyEvent event(id, element, nullptr);
    if (hub) hub->dispatch(event);
}

void CEditor::notifyContentChanged() { dispatchOn(m_contentChangedHub); }
void CEditor::notifyStructureChanged() { dispatchOn(m_structureChangedHub); }
void CEditor::notifyHistoryChanged() { dispatchOn(m_historyChangedHub); }
void CEditor::notifyModified() { dispatchOn(m_modifiedHub); }
void CEditor::notifyControlActivated(const vesk::P<CGraphicControl>& control, int id) {
    dispatchOn(m_controlActivatedHub, id, control.get());
}
// Hub subscribers hear of the change before the listener does. The methods that change the
// selection, apart from selectAll(), do not call this themselves; their callers do it once the
// whole change is made.
void CEditor::notifySelectionChanged() {
    dispatchOn(m_selectionChangedHub);
    if (m_listener) m_listener->onSelectionChanged();
}
void CEditor::notifyElementInserted(CGraphicElement* element) {
    dispatchOn(m_elementInsertedHub, 0, element);
    if (m_listener) m_listener->onElementInserted(element);
}

// ---- running changes ----

namespace {

// Whether the operation gives a text new content.
bool changesText(COperation* operation) {
    // Looks through nested stacks, so a text change at any depth counts. A null operation gives
    // false, as the casts fail.
    if (dynamic_cast<COperationSetRichTextBuffer*>(operation)) return true;
    if (auto* stack = dynamic_cast<COperationStackElement*>(operation))
        for (int i = 0; i < stack->getOperationCount(); ++i)
            if (changesText(stack->getOperation(i).get())) return true;
    return false;
}

// The texts the operation resizes, its stacks' included.
void collectResizedTexts(COperation* operation, std::vector<vesk::P<CGraphicElement>>& texts) {
    // A text resized by two operations of a stack is listed twice; the list is in the order of the
    // operations.
    if (auto* resize = dynamic_cast<COperationResize*>(operation))
        for (int i = 0; i < resize->getElementCount(); ++i)
            if (dynamic_cast<CGraphicText*>(resize->getElement(i).get())) texts.push_back(resize->getElement(i));
    if (auto* stack = dynamic_cast<COperationStackElement*>(operation))
        for (int i = 0; i < stack->getOperationCount(); ++i) collectResizedTexts(stack->getOperation(i).get(), texts);
}

}  // namespace

// Returns whether the history took the operation. The listener's veto comes first, before the
// operation is given the editor or is extended. The two flags passed to the listener tell the
// cases apart: false, false for a new operation; true, false for undo; false, true for redo.
bool CEditor::executeOperation(const vesk::P<COperation>& operation) {
    if (!operation) return false;
    if (m_listener && !m_listener->canExecute(operation.get(), false, false)) return false;
    if (auto* withEditor = dynamic_cast<COperationEditor*>(operation.get())) withEditor->setEditor(this);
    auto* stack = dynamic_cast<COperationStackElement*>(operation.get());
    // Only a stack can take the extra step, so a text change that arrives as a bare operation gets
    // no growth. The growth has to join before the history receives the stack.
    if (m_textGrowthArea && stack && changesText(stack) && getDocument())
        // The boxes grow with the new text in the same step: one undo takes both back.
        stack->add(vesk::create<COperationGrowTexts>(
                       getDocument(), wxString(), getRulerParam() ? getRulerParam()->mode : 0, getZoom(),
                       *m_textGrowthArea, m_textGrowthSkip.get(),
                       [this](const CGraphicElement& element) { return keepsOwnSize(element); }),
                   false);
    const bool added = m_history->add(operation.get());
    if (added) {
        // A text the user has resized is remembered as having its own size, unless it already
        // counts as such. This waits for the history's answer, so a refused resize leaves no mark.
        std::vector<vesk::P<CGraphicElement>> resized;
        collectResizedTexts(operation.get(), resized);
        for (const auto& text : resized)
            if (!keepsOwnSize(*text)) m_ownSizedTexts.push_back(text);
    }
    // Operations that are not element operations skip these notices. The selection is cleared
    // last, after the subscribers have heard of the change.
    if (added)
        if (auto* element = dynamic_cast<COperationElement*>(operation.get())) {
            notifyModified();
            notifyHistoryChanged();
            if (element->clearsSelection()) clearSelection(true);
        }
    // Called whatever the history answered; only the return value of this method tells whether the
    // operation was added.
    if (m_listener) m_listener->onExecuted(operation.get(), false, false);
    Refresh(false);
    return added;
}

bool CEditor::undo() {
    if (!m_history->canUndo()) return false;
    // Fetched before the history steps back, because afterwards the same call would name another
    // operation. The pointer also keeps it alive for onExecuted().
    const vesk::P<COperation> operation = m_history->getUndoOperation();
    if (m_listener && !m_listener->canExecute(operation.get(), true, false)) return false;
    m_history->undo();
    if (m_listener) m_listener->onExecuted(operation.get(), true, false);
    Refresh(false);
    // The step may have taken away or replaced selected elements, so the selection is dropped
    // rather than carried over.
    clearSelection(true);
    notifyHistoryChanged();
    notifyStructureChanged();
    notifySelectionChanged();
    notifyModified();
    return true;
}

bool CEditor::redo() {
    if (!m_history->canRedo()) return false;
    const vesk::P<COperation> operation = m_history->getRedoOperation();
    if (m_listener && !m_listener->canExecute(operation.get(), false, true)) return false;
    // Unlike undo(), the history's result is kept and returned, but the refresh and the notices
    // follow in both cases.
    const bool done = m_history->redo();
    if (m_listener) m_listener->onExecuted(operation.get(), false, true);
    Refresh(false);
    clearSelection(true);
    notifyHistoryChanged();
    notifyStructureChanged();
    notifySelectionChanged();
    notifyModified();
    return done;
}

// ---- selection ----

void CEditor::stopAnimations() {
    // Covers only the edited document's own elements, not those of other layers. Without a
    // document there is nothing to stop.
    const auto doc = getDocument();
    if (!doc) return;
    for (int i = 0; i < doc->getCount(); ++i)
        if (auto* player = vesk::dynamicCast<animation::IAnimationElement>(doc->getElement(i).get()))
            if (player->isAnimationPlaying()) player->stopAnimation();
}

// Null and already selected elements change nothing, though running animations stop even then.
// Pass false for updateHandles when adding several, then rebuild the handles once at the end.
void CEditor::addToSelection(const vesk::P<CGraphicElement>& element, bool updateHandles) {
    stopAnimations();
    if (!element) return;
    for (const auto& e : m_selection)
        if (e == element) return;
    m_selection.push_back(element);
    element->setStyleBit02(true);
    if (updateHandles) updateSelectionHandles();
    Refresh(false);
}

// Groups are matched against the given element only, not onward through the elements found. With A
// in group 1, B in 1 and 2, and C in 2, adding A selects A and B but not C.
void CEditor::addToSelectionWithGroup(const vesk::P<CGraphicElement>& element, bool updateHandles) {
    addToSelection(element, false);
    const auto doc = getDocument();
    if (element && element->hasAnyGroup() && doc)
        for (int i = 0; i < doc->getCount(); ++i) {
            const auto other = doc->getElement(i);
            if (other != element && other->sharesGroupWith(*element)) addToSelection(other, false);
        }
    if (updateHandles) updateSelectionHandles();
    Refresh(false);
}

void CEditor::clearSelection(bool updateHandles) {
    stopAnimations();
    // The bits go before the list is emptied, as the list is the way to reach the elements that
    // carry them.
    for (const auto& e : m_selection) e->setStyleBit02(false);
    m_selection.clear();
    if (updateHandles) updateSelectionHandles();
    Refresh(false);
}

// Takes the new list without null entries and repeats, and touches only what differs. From A, B to
// the list B, null, C, B: A loses its bit, the selection becomes B, C, and C gains its bit.
// Animations are not stopped as such.
void CEditor::setSelection(const std::vector<vesk::P<CGraphicElement>>& list, bool updateHandles) {
    bool changed = false;
    for (const auto& e : m_selection)
        if (std::find(list.begin(), list.end(), e) == list.end()) {
            e->setStyleBit02(false);
            changed = true;
        }
    m_selection.clear();
    for (const auto& e : list)
        if (e && std::find(m_selection.begin(), m_selection.end(), e) == m_selection.end()) m_selection.push_back(e);
    // The bit still tells who was selected before, since the list has just been refilled. This
    // works only while bit and list agree.
    for (const auto& e : m_selection)
        if (!e->isStyleBit02Set()) {
            e->setStyleBit02(true);
            changed = true;
        }
    // The same elements in another order end here: the new order is kept, but no handles are
    // rebuilt.
    if (!changed) return;
    if (updateHandles) updateSelectionHandles();
    Refresh(false);
}

void CEditor::selectAll() {
    clearSelection(false);
    if (const auto doc = getDocument())
        for (int i = 0; i < doc->getCount(); ++i) addToSelection(doc->getElement(i), false);
    // One rebuild for all elements, instead of one for each element added.
    updateSelectionHandles();
    notifySelectionChanged();
}

void CEditor::addSelectionToOperation(COperationElement* operation) {
    if (!operation) return;
    for (const auto& e : m_selection) operation->addElement(e);
}

CRectD CEditor::getSelectionRect() const {
    if (m_selection.empty()) return CRectD(0, 0, 0, 0);
    // Starts from the first element, not from an empty rectangle, so the result does not depend on
    // how a union treats an empty one.
    CRectD r = m_selection.front()->getBoundingRect();
    for (size_t i = 1; i < m_selection.size(); ++i) r.unite(m_selection[i]->getBoundingRect());
    return r;
}

// Flag 0x400 on one element bars mirroring for the whole selection, as 0x200 does for rotation. An
// empty selection passes both tests.
bool CEditor::canMirrorSelection() const { return !anyHasFlag(m_selection, 0x400); }
bool CEditor::canRotateSelection() const { return !anyHasFlag(m_selection, 0x200); }

// The ids come back ascending and without repeats, from the map's keys. For elements in groups 1,
// 2 and 2, 3 the result is 1, 2, 3, or just 2 with commonOnly.
std::vector<int> CEditor::getSelectionGroups(bool commonOnly) const {
    std::map<int, bool> groups;
    for (const auto& e : m_selection)
        for (int g : e->getGroups()) groups[g] = true;
    if (commonOnly)
        for (const auto& e : m_selection)
            for (auto& [g, keep] : groups)
                if (!e->isInGroup(g)) keep = false;
    std::vector<int> ids;
    for (const auto& [g, keep] : groups)
        if (keep) ids.push_back(g);
    return ids;
}

// ---- handles ----

void CEditor::addHandleLayer() { addControlsLayer(1, m_handleContainer, false); }

// Makes the handles anew from the selection. Slots 0 to 3 are the corners, 4 the centre and 5 to 8
// the rest of the frame. A slot without a handle is null, so readers of m_handles must test it.
// The container is made once and then reused, so its layer stays valid.
void CEditor::updateSelectionHandles() {
    if (!m_handleContainer) {
        m_handleContainer = vesk::create<CGraphicControls>();
        addHandleLayer();
    }
    m_handleContainer->clear();
    m_animationHandles.clear();
    m_rotateHandle = nullptr;
    animation::IAnimationElement* player =
        m_selection.size() == 1 ? animationWithPlayer(m_selection.front().get()) : nullptr;
    // A single animated element gets its animation handle in place of the centre one.
    const bool noCentre = player != nullptr;
    // Either flag on one element removes handles 5 to 8 for the whole selection. A single animated
    // element with flag 0x8 thus keeps 0 to 3 and its animation handle.
    const bool cornersOnly = anyHasFlag(m_selection, 0x8) || anyHasFlag(m_selection, 0x800);
    for (int i = 0; i < 9; ++i) {
        if (i == 4 && noCentre) {
            m_handles[4] = nullptr;
            continue;
        }
        if (m_selection.empty()) {
            m_handles[size_t(i)] = nullptr;
            continue;
        }
        if (cornersOnly && i > 4) {
            m_handles[size_t(i)] = nullptr;
            continue;
        }
        auto handle = vesk::create<CGraphicHandleMoveResize>();
        handle->setKind(i);
        m_handles[size_t(i)] = handle;
        m_handleContainer->addElement(handle);
    }
    if (hasFeature(0x80000) && !m_selection.empty() && !anyHasFlag(m_selection, 0x200)) {
        m_rotateHandle = vesk::create<CGraphicHandleRotate>();
        m_handleContainer->addElement(m_rotateHandle);
    }
    if (player) {
        auto handle = vesk::create<CGraphicHandleAnimation>(
            vesk::P<animation::IAnimationElement>::share(player));
        m_animationHandles.push_back(handle);
        m_handleContainer->addElement(handle);
    }
    updateHandlePositions();
}

// Moves the existing handles to the selection's present place. It creates none, so after a change
// of the selection updateSelectionHandles() has to run instead, and that ends here.
void CEditor::updateHandlePositions() {
    if (m_selection.empty()) {
        setHighlightRange(CRectD());
    } else {
        const auto d = makeDragInfos();
        const CRectD r = d->getBoundingRect();
        const double a = d->getCommonRotation();
        const CNinePointFrame frame(r.x, r.y, r.width, r.height);
        const bool offRight = d->isOffRightAngle();
        for (int i = 0; i < 9; ++i) {
            const auto& h = m_handles[size_t(i)];
            if (!h) continue;
            // At an angle that is not a multiple of 90 degrees only the corners and the centre are
            // shown.
            h->setVisible(!offRight || i <= 4);
            const CPointD p = frame.getPoint(i);
            h->setCenter(p.x, p.y);
        }
        setHighlightRange(r);
        if (m_rotateHandle) {
            // The distance from the centre is 0.6 of half the diagonal of a square on the shorter
            // side. For 100 by 200 that is 0.6 * 100 * 1.414 / 2, about 42.4, so the handle stays
            // inside the frame. At rotation 0 it lies to the right of the centre.
            const double m = std::min(r.width, r.height);
            const double radius = 0.6 * m * std::sqrt(2.0) / 2;
            const CPointD c = r.getCenter();
            const double rad = a * CGraphicBase::kDegToRad;
            m_rotateHandle->setCenter(c.x + std::cos(rad) * radius, c.y + std::sin(rad) * radius);
            m_rotateHandle->setAnchor(c);
            m_rotateHandle->setVisible(true);
        }
        if (m_dragController) m_dragController->layoutControls();
        const wxSize client = GetClientSize();
        // Nothing is painted here: the context only gives the animation handles the view's
        // mapping, for the whole client area.
        CPaintContext context(nullptr, nullptr);
        context.targetRect = CRectD(0, 0, client.x, client.y);
        context.updateRect = context.targetRect;
        preparePaintContext(context);
        for (const auto& h : m_animationHandles) h->layout(context, d);
        return;
    }
    if (m_dragController) m_dragController->layoutControls();
}

// ---- guide lines ----

void CEditor::addGuideLine(const vesk::P<CGuideLine>& line) {
    m_guideLines.push_back(line);
    Refresh(false);
}

// Compares by identity; a line that is not in the list is ignored. The erase makes the iterator
// invalid, so the method returns at once.
void CEditor::removeGuideLine(CGuideLine* line) {
    for (auto it = m_guideLines.begin(); it != m_guideLines.end(); ++it)
        if (it->get() == line) {
            m_guideLines.erase(it);
            Refresh(false);
            return;
        }
}

// ---- drags ----

vesk::P<CDragInfos> CEditor::makeDragInfos() {
    // Gathers the selection and guide lines as they are now. Later changes to either need a new
    // object, which is why updateHandlePositions() asks for one each time.
    auto infos = createDragInfos();
    infos->setDocument(getDocument());
    infos->setTargetControls(m_pageControls.get());
    for (const auto& e : m_selection) infos->addDraggedElement(e);
    for (const auto& l : m_guideLines) infos->addGuideLine(l);
    return infos;
}

void CEditor::beginDrag(const vesk::P<CDragController>& controller) {
    // Only one drag runs at a time: a running one is cancelled, not completed.
    if (m_dragController) endDrag(true);
    m_autoScrollTimer->Start(100);
    SetFocus();
    if (!HasCapture()) CaptureMouse();
    m_dragController = controller;
    if (m_dragController) {
        // Keys and bounds are set before begin(), so the controller starts with the limits already
        // in force.
        m_dragController->setKeyState(m_keyState);
        if (m_boundingRectActive) m_dragController->setBounds(m_boundingRect);
        m_dragController->begin();
        m_dragController->layoutControls();
        setCaptionText(m_dragController->getModifierHint());
    }
    Refresh(false);
    if (m_listener) m_listener->onDragStarted();
    for (auto& layer : getLayers())
        if (layer.hideWhileDragging) layer.visible = false;
}

// Ends a drag by cancelling it or by turning it into an operation. Without a controller it still
// stops the timer, frees the mouse and restores the layers.
void CEditor::endDrag(bool cancel) {
    m_autoScrollTimer->Stop();
    for (double& a : m_autoScroll) a = 0;
    setCaptionText(wxString());
    if (HasCapture()) ReleaseMouse();
    if (m_dragController) {
        // Held across the steps: the controller may end the drag again from its callbacks.
        const vesk::P<CDragController> controller = m_dragController;
        if (cancel) {
            controller->cancel();
        } else {
            // The drag's own changes are taken back first, so the result is made through the
            // history and can be undone. If the listener vetoes the operation, the elements stay
            // where they were before the drag.
            controller->revert();
            if (const auto operation = controller->createOperation()) executeOperation(operation);
        }
    }
    // Cleared before the handles are laid out, or updateHandlePositions() would still lay out the
    // finished drag's controls.
    m_dragController = nullptr;
    dropDragPictures();
    updateHandlePositions();
    Refresh(false);
    for (auto& layer : getLayers())
        if (layer.hideWhileDragging) layer.visible = true;
}

// Sides count 0 left, 1 top, 2 right, 3 bottom; another value gives an empty rectangle. A missing
// picture gives one of zero size at the middle of that edge.
CRectD CEditor::getMarginArrowRect(int side) {
    static const char* const kNames[] = {"arrows_left.png", "arrows_top.png", "arrows_right.png", "arrows_bottom.png"};
    if (side < 0 || side > 3) return CRectD(0, 0, 0, 0);
    const auto& skins = vesk::getGlobal<CSkinManager>();
    wxBitmap* bitmap = skins ? skins->getBitmap(kNames[side], true) : nullptr;
    const double w = bitmap && bitmap->IsOk() ? bitmap->GetWidth() : 0;
    const double h = bitmap && bitmap->IsOk() ? bitmap->GetHeight() : 0;
    CRectD area = getDrawingRect(false);
    // A shown caption takes 22 off the height, so the arrows centre on the rest and the bottom one
    // sits above it. With an area of 400 by 322 at 0, 0 and a 20 by 40 picture, side 2 lies at x
    // 380, y (300 - 40) / 2 = 130.
    if (isCaptionVisible() && !getCaptionText().empty()) area.height -= 22;
    switch (side) {
    case 0: return CRectD(area.x, area.y + (area.height - h) / 2, w, h);
    case 1: return CRectD(area.x + (area.width - w) / 2, area.y, w, h);
    case 2: return CRectD(area.x + area.width - w, area.y + (area.height - h) / 2, w, h);
    default: return CRectD(area.x + (area.width - w) / 2, area.y + area.height - h, w, h);
    }
}

// ---- background and composites ----

void CEditor::collectBackgroundElements(COperationElement* operation) {
    // An element belongs to the background by the tag "background" or by a tag equal to the name
    // of a page control. Unnamed controls match nothing.
    const auto doc = getDocument();
    if (!operation || !doc) return;
    for (int i = 0; i < doc->getCount(); ++i)
        if (doc->getElement(i)->hasTag("background")) operation->addElement(doc->getElement(i));
    if (!m_pageControls) return;
    for (int c = 0; c < m_pageControls->getCount(); ++c) {
        const wxString name = m_pageControls->getElement(c)->getName();
        if (name.empty()) continue;
        for (int i = 0; i < doc->getCount(); ++i)
            if (doc->getElement(i)->hasTag(name)) operation->addElement(doc->getElement(i));
    }
}

// Joins the visible layers below level 0 with the edited document. The layers' elements are added
// first and so come before the document's own.
vesk::P<CGraphicContainer> CEditor::makeCompositeDocument(bool withoutSelected) {
    vesk::P<CGraphicContainer> composite = vesk::create<CGraphicDocument>();
    for (const auto& layer : getLayers()) {
        if (!layer.visible || layer.level >= 0 || !layer.maskedDocument) continue;
        const auto& doc = layer.maskedDocument;
        for (int i = 0; i < doc->getCount(); ++i) composite->addElement(doc->getElement(i));
    }
    const auto edited = getDocument();
    if (edited) {
        // The box comes from the edited document alone, so elements of the lower layers do not
        // widen it. Its bounding box stands in when no content box is set.
        composite->setContentBox(edited->hasContentBox() ? edited->getContentBox() : edited->getBoundingBox());
        for (int i = 0; i < edited->getCount(); ++i) composite->addElement(edited->getElement(i));
    }
    // Runs from the end, as a removal shifts only the later elements, which have been visited
    // already.
    if (withoutSelected)
        for (int i = composite->getCount() - 1; i >= 0; --i)
            if (composite->getElement(i)->isStyleBit02Set()) composite->removeElement(composite->getElement(i));
    return composite;
}

// ---- overrides of the view ----

void CEditor::removeAllLayers() {
    CView::removeAllLayers();
    // The base call drops the handle layer with the others, while the container lives on; without
    // this the handles would no longer be shown.
    if (m_handleContainer) addHandleLayer();
}

void CEditor::clear() {
    CView::clear();
    clearHistory();
    if (m_handleContainer) addHandleLayer();
}

void CEditor::setDocument(const vesk::P<CGraphicContainer>& document) {
    if (!m_initialised) {
        CView::setDocument(document);
        return;
    }
    // Both are cleared while the old document is still in place, so that its animations stop and
    // its elements lose their selection bit.
    clearHistory();
    clearSelection(true);
    CView::setDocument(document);
    // The new elements may still carry the bit from an earlier selection. As m_selection is empty
    // now, a leftover bit would make setSelection() take them for selected.
    if (document)
        for (int i = 0; i < document->getCount(); ++i) document->getElement(i)->setStyleBit02(false);
    notifyHistoryChanged();
    notifySelectionChanged();
    updateSelectionHandles();
    updateHandlePositions();
}

void CEditor::addAccelerators(std::vector<AcceleratorEntry>& entries) {
    CView::addAccelerators(entries);
    const auto ruler = getRulerParam();
    // F5 is left out only when a ruler is present in mode 1; without a ruler it is added.
    if (!ruler || ruler->mode != 1) entries.push_back({wxMOD_NONE, WXK_F5, kZoomElement});
    const AcceleratorEntry keys[] = {
        {wxMOD_NONE, WXK_DELETE, kDelete},    {wxMOD_CONTROL, 'Z', kUndo},       {wxMOD_CONTROL, 'Y', kRedo},
        {wxMOD_CONTROL, 'X', kCut},           {wxMOD_CONTROL, 'C', kCopy},       {wxMOD_CONTROL, 'V', kPaste},
        {wxMOD_CONTROL, 'D', kDuplicate},     {wxMOD_CONTROL, 'A', kSelectAll},  {wxMOD_CONTROL, 'E', kEdit},
        {wxMOD_CONTROL, 'F', kToFront},       {wxMOD_CONTROL, 'B', kToBack},     {wxMOD_CONTROL, 'L', kRotateLeft},
        {wxMOD_CONTROL, 'R', kRotateRight},   {wxMOD_CONTROL, 'Q', kMirrorX},    {wxMOD_CONTROL, 'W', kMirrorY},
        {wxMOD_CONTROL, 'T', kAddText},       {wxMOD_CONTROL, 'I', kAddImage},
    };
    for (const auto& k : keys) entries.push_back(k);
}

wxString CEditor::getCommandLabel(int id, const wxString& accelerator) {
    wxString label;
    switch (id) {
    case kSelectAll: label = localizeWx("graphics.CEditor.SelectAll", "Select all"); break;
    case kUndo: label = localizeWx("graphics.CEditor.Undo", "Undo"); break;
    case kRedo: label = localizeWx("graphics.CEditor.Redo", "Redo"); break;
    case kEdit: label = localizeWx("graphics.CEditor.Edit", "Edit"); break;
    case kClear: label = localizeWx("graphics.CEditor.Clear", "Clear"); break;
    case kEditBackground: label = localizeWx("graphics.CEditor.EditBackground", "&Load Background"); break;
    case kClearBackground: label = localizeWx("graphics.CEditor.ClearBackground", "&Clear Background"); break;
    case kDelete: label = localizeWx("graphics.CEditor.Delete", "Delete"); break;
    case kCut: label = localizeWx("graphics.CEditor.Cut", "Cut"); break;
    case kCopy: label = localizeWx("graphics.CEditor.Copy", "Copy"); break;
    case kPaste: label = localizeWx("graphics.CEditor.Paste", "Paste"); break;
    case kDuplicate: label = localizeWx("graphics.CEditor.Duplicate", "Duplicate"); break;
    case kToFront: label = localizeWx("graphics.CEditor.ToFront", "Send to front"); break;
    case kToBack: label = localizeWx("graphics.CEditor.ToBack", "Send to back"); break;
    case kAddText: label = localizeWx("graphics.CEditor.AddText", "Text"); break;
    case kAddShape: label = localizeWx("graphics.CEditor.AddShape", "Shape"); break;
    case kAddTextCircle: label = localizeWx("graphics.CEditor.AddTextCircle", "Circular Text"); break;
    case kAddTable: label = localizeWx("graphics.GraphicElementType.Table", "Table"); break;
    case kRotateLeft: label = localizeWx("graphics.CEditor.RotateLeft", "Rotate Left"); break;
    case kMirrorX: label = localizeWx("graphics.CEditor.MirrorX", "Flip vertical"); break;
    case kMirrorY: label = localizeWx("graphics.CEditor.MirrorY", "Flip horizontal"); break;
    case kRotateRight: label = localizeWx("graphics.CEditor.RotateRight", "Rotate Right"); break;
    case kAddImage: label = localizeWx("graphics.CEditor.AddImage", "Image"); break;
    case kAddAnimation: label = localizeWx("graphics.CEditor.AddAnimation", "Animation"); break;
    case kMirrorForSelection: label = localizeWx("graphics.CEditor.MirrorForSelection", "Create reflection"); break;
    case kZoomElement: label = localizeWx("graphics.CEditor.ZoomElement", "Zoom selection"); break;
    case kPlay: label = localizeWx("graphics.CEditor.Play", "Play"); break;
    case kStop: label = localizeWx("graphics.CEditor.Stop", "Stop"); break;
    case kAcquireImage: label = localizeWx("graphics.CEditor.AcquireImage", "Acquire Image"); break;
    case kAcquireBackground: label = localizeWx("graphics.CEditor.AcquireBackground", "Acquire Background"); break;
    // Unknown ids go to the view together with the accelerator, so the shortcut is not appended
    // here a second time.
    default: return CView::getCommandLabel(id, accelerator);
    }
    // wxWidgets menus take the text after the tab as the shortcut: "Undo" with "Ctrl+Z" is shown
    // in two columns. An empty accelerator leaves the plain label, which suits buttons and tool
    // tips.
    if (!accelerator.empty()) label += "\t" + accelerator;
    return label;
}

}  // namespace graphics::components
