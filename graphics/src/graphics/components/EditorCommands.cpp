// The editor's commands that rework the selection: delete, reorder, group, rotate and mirror, with
// the rules that enable them.
#include <cmath>
#include <functional>

#include "graphics/AnimationImage.h"
#include "graphics/Clipboard.h"
#include "graphics/ImageElement.h"
#include "graphics/TextElement.h"
#include "graphics/WxText.h"
#include "graphics/components/Editor.h"

namespace graphics::components {

namespace {

// Ids whose commands change the page: a read-only editor ignores them whether a key or a host's
// menu sends them.
bool changesPage(int id) {
    // A command added to the table in bindCommands that changes the page must be listed here too,
    // or a read-only editor would still run it. Group and ungroup are bound by bare numbers there,
    // so the handler tests those two itself.
    switch (id) {
    case CEditor::kUndo: case CEditor::kRedo: case CEditor::kDelete: case CEditor::kToFront:
    case CEditor::kToBack: case CEditor::kRotateLeft: case CEditor::kRotateRight: case CEditor::kMirrorX:
    case CEditor::kMirrorY: case CEditor::kCut: case CEditor::kDuplicate: case CEditor::kPaste:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Each table row yields two handlers for its id: one that runs the command and one that answers wx
// when it asks whether the menu entry is enabled. The commands with dialogs and the acquire
// commands are bound by the two calls at the end.
void CEditor::bindCommands() {
    const std::pair<int, std::function<void()>> commands[] = {
        {kSelectAll, [this] { selectAll(); }},
        {kUndo, [this] { undo(); }},
        {kRedo, [this] { redo(); }},
        {kDelete, [this] { deleteSelection(); }},
        {kCut, [this] { cutSelection(); }},
        {kCopy, [this] { copySelection(); }},
        {kDuplicate, [this] { duplicateSelection(); }},
        {kPaste, [this] { pasteFromClipboard(); }},
        {kPlay, [this] { playSelected(true); }},
        {kStop, [this] { playSelected(false); }},
        {kToFront, [this] { moveSelectionToFront(true); }},
        {kToBack, [this] { moveSelectionToFront(false); }},
        {kRotateLeft, [this] { rotateSelectionQuarter(true); }},
        {kRotateRight, [this] { rotateSelectionQuarter(false); }},
        {kMirrorX, [this] { mirrorSelection(false); }},
        {kMirrorY, [this] { mirrorSelection(true); }},
        {5254, [this] { groupSelection(); }},
        {5256, [this] { ungroupSelection(); }},
    };
    // The table is local and gone once this method returns, so the handler keeps its own copies of
    // id and run.
    for (const auto& [id, run] : commands)
        Bind(wxEVT_MENU, [this, id = id, run = run](wxCommandEvent&) {
            // The handler doesn't ask isCommandEnabled, so read-only has to be tested again here.
            // For 5254 and 5256 this is the test that counts, since isCommandEnabled has no rule
            // for them and answers true. Copy, select all, play and stop pass in a read-only
            // editor.
            if (m_readOnly && (changesPage(id) || id == 5254 || id == 5256)) return;
            run();
        }, id);
    for (const auto& [id, run] : commands)
        Bind(wxEVT_UPDATE_UI, [this, id = id](wxUpdateUIEvent& event) {
            // The context menu's Delete stays enabled, also with nothing selected.
            const bool contextDelete =
                id == kDelete && m_shownContextMenu && event.GetEventObject() == m_shownContextMenu;
            // The exception concerns the entry's look alone: a read-only editor still drops the
            // click in the menu handler above.
            event.Enable(contextDelete || isCommandEnabled(id));
        }, id);
    bindDialogCommands();
    bindAcquireCommands();
}

// The answer is worked out from the current state at each call and nothing is cached, so no caller
// has to announce a change. The acquire commands also use it as the guard before they run, which
// means that loosening a rule here can change what runs and not just what looks enabled.
bool CEditor::isCommandEnabled(int id) {
    const auto doc = getDocument();
    const bool editable = !m_readOnly;
    const bool selected = !m_selection.empty();
    switch (id) {
    case kSelectAll: return editable && doc && doc->getCount() > 0;
    case kUndo: return editable && doc && m_history->canUndo();
    case kRedo: return editable && doc && m_history->canRedo();
    case kEdit: return editable && m_selection.size() == 1;
    case kClear: case kDelete: case kCut: case kCopy: case kDuplicate: case kZoomElement: return editable && selected;
    case kEditBackground: case kAddText: case kAddShape: case kAddTextCircle: case kAddTable: case kAddImage:
    case kAddAnimation: case kAcquireImage: case kAcquireBackground:
        return editable && bool(doc);
    case kClearBackground: return editable && doc && doc->hasElementWithTag("background");
    // With all elements selected there is no other element to pass, so 3 of 3 disables both
    // commands while 2 of 3 enables them.
    case kToFront: case kToBack: return editable && selected && doc && int(m_selection.size()) < doc->getCount();
    case kRotateLeft: case kRotateRight: return editable && selected && canRotateSelection();
    case kMirrorX: case kMirrorY: return editable && selected && canMirrorSelection();
    // One pasteable format is enough, matching pasteFromClipboard, which takes whichever it finds.
    case kPaste: {
        const auto clipboard = CClipboard::getInstance();
        return editable && doc && clipboard &&
               (clipboard->canPasteBitmap() || clipboard->canPasteText() || clipboard->canPasteDocument());
    }
    // Read-only doesn't matter here, as playing leaves the page alone. The last comparison makes
    // the two commands exclusive: while the animation plays, true equals (id == kStop) for Stop
    // only; while it stands still, false equals it for Play only.
    case kPlay: case kStop: {
        if (m_selection.size() != 1) return false;
        auto* player = vesk::dynamicCast<animation::IAnimationElement>(m_selection.front().get());
        if (!player || !player->hasAnimation()) return false;
        return player->isAnimationPlaying() == (id == kStop);
    }
    default: return true;
    }
}

void CEditor::playSelected(bool play) {
    // The first selected element, whatever else is selected beside it.
    if (m_selection.empty()) return;
    // The cast gives null for an element that is not an animation. Both tests are repeated from
    // isCommandEnabled because the menu handler calls this method without asking it.
    auto* player = vesk::dynamicCast<animation::IAnimationElement>(m_selection.front().get());
    if (!player || !player->hasAnimation()) return;
    if (play) player->startAnimation();
    else player->stopAnimation();
    Refresh(false);
}

void CEditor::refreshAfterChange(bool updateHandles) {
    if (updateHandles) updateHandlePositions();
    // False tells wx not to erase the background before the repaint.
    Refresh(false);
}

// The selection is cleared only after the operation went through. If it is refused, the elements
// are still on the page and must stay selected.
void CEditor::deleteSelection() {
    auto op = vesk::create<COperationDeleteElement>(getDocument(),
                                                    localizeWx("graphics.CEditor.DelteElement", "Delete Element"));
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    clearSelection(true);
    notifyStructureChanged();
}

// Walks diagonally from start until no element of the document has its centre there. With centres
// at (35, 35) and (45, 45), start (35, 35) and step 10 give (55, 55). Only centres are compared,
// so the result may still lie on top of a larger element. The step must not be zero, or a taken
// start would never be left.
CPointD CEditor::findFreePosition(const CPointD& start, double step) {
    CPointD p = start;
    const auto doc = getDocument();
    if (!doc) return p;
    for (bool taken = true; taken;) {
        taken = false;
        for (int i = 0; i < doc->getCount() && !taken; ++i) {
            const CPointD c = doc->getElement(i)->getCenter();
            taken = std::fabs(c.x - p.x) < 0.001 && std::fabs(c.y - p.y) < 0.001;
        }
        // The scan starts again from the first element after each step, because one already passed
        // may be centred on the new point.
        if (taken) p = CPointD(p.x + step, p.y + step);
    }
    return p;
}

void CEditor::copySelection() {
    auto copy = vesk::create<CGraphicDocument>();
    // The elements go in by order of selection, which need not be their order on the page.
    for (const auto& e : m_selection) copy->addElement(e);
    if (const auto clipboard = CClipboard::getInstance()) clipboard->copyDocument(*copy);
}

// Repeats the steps of deleteSelection instead of calling it, so that the operation carries the
// name of the cut.
void CEditor::cutSelection() {
    copySelection();
    auto op =
        vesk::create<COperationDeleteElement>(getDocument(), localizeWx("graphics.CEditor.CutElement", "Cut Element"));
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    clearSelection(true);
    notifyStructureChanged();
}

void CEditor::duplicateSelection() {
    const auto doc = getDocument();
    if (!doc || m_selection.empty()) return;
    auto op = vesk::create<COperationNewElement>(doc, localizeWx("graphics.CEditor.Duplicate", "Duplicate"));
    // Through the clipboard format: the copies share nothing with the originals, resources included.
    auto selected = vesk::create<CGraphicDocument>();
    for (const auto& e : m_selection) selected->addElement(e);
    CDataObjectGraphicDocument data;
    writeGraphicDocumentData(data, *selected);
    auto copies = vesk::create<CGraphicDocument>();
    // Nothing has been executed yet, so leaving here changes neither the page nor the history.
    if (!readGraphicDocumentData(data, *copies) || copies->isEmpty()) return;
    const CPointD c = copies->getBoundingBox().getCenter();
    // The copies are placed as one block by the centre of their common box: a box centred at (100,
    // 100) goes to (110, 110), or further along the diagonal if an element is centred there. As
    // the copies become the selection, duplicating again continues from them.
    const CPointD target = findFreePosition(CPointD(c.x + 10, c.y + 10), 10);
    copies->transform(CMatrixD::translation(target.x - c.x, target.y - c.y));
    for (int i = 0; i < copies->getCount(); ++i) op->addElement(copies->getElement(i));
    if (!executeOperation(op)) return;
    clearSelection(false);
    for (int i = 0; i < op->getElementCount(); ++i) addToSelection(op->getElement(i), false);
    // The elements were added without touching the handles, so these are built once for the whole
    // new selection.
    updateSelectionHandles();
    notifyStructureChanged();
    notifySelectionChanged();
    Refresh(false);
}

void CEditor::pasteFromClipboard() {
    const auto doc = getDocument();
    const auto clipboard = CClipboard::getInstance();
    if (!doc || !clipboard) return;
    const bool hasDocument = clipboard->canPasteDocument();
    const bool hasBitmap = clipboard->canPasteBitmap();
    const bool hasText = clipboard->canPasteText();
    if (!hasDocument && !hasBitmap && !hasText) return;
    auto op = vesk::create<COperationNewElement>(
        doc, localizeWx("graphics.CEditor.PasteFromClipboard", "Paste from clipboard"));
    const CRectD box = doc->getContentBox();
    // When this yields no document, the bitmap and text branch below gets its turn.
    vesk::P<CGraphicDocument> pasted = hasDocument ? clipboard->pasteDocument() : nullptr;
    if (pasted) {
        const CPointD c = pasted->getBoundingBox().getCenter();
        // Left and top edges count as inside, right and bottom ones as outside.
        const bool inside = c.x >= box.x && c.x < box.x + box.width && c.y >= box.y && c.y < box.y + box.height;
        // A document centred on the page keeps its coordinates, even over the elements it was
        // copied from. With a box of 200 by 100 at the origin, a centre of (200, 50) is already
        // outside and the content moves to (35, 35) or the next free point.
        if (!inside) {
            const CPointD target = findFreePosition(CPointD(35, 35), 10);
            pasted->transform(CMatrixD::translation(target.x - c.x, target.y - c.y));
        }
        for (int i = 0; i < pasted->getCount(); ++i) op->addElement(pasted->getElement(i));
    } else {
        // The starting size is 30 percent of the content box, so 60 by 30 on a box of 200 by 100.
        // The image then has its size adapted to the bitmap, while the text keeps this one here.
        const double w = 0.3 * box.width, h = 0.3 * box.height;
        if (hasBitmap) {
            const wxBitmap bitmap = clipboard->pasteBitmap();
            if (bitmap.IsOk()) {
                auto image = vesk::create<CGraphicImage>();
                image->setSize(w, h);
                const CPointD at = findFreePosition(CPointD(35, 35), 10);
                image->setCenter(at.x, at.y);
                image->setBitmap(bitmap);
                image->fitSizeToBitmap();
                op->addElement(image);
            }
        }
        if (hasText) {
            auto text = vesk::create<CGraphicText>();
            if (m_textFactory) text->setRichTextBufferFactory(m_textFactory);
            text->setSize(w, h);
            const CPointD at = findFreePosition(CPointD(35, 35), 10);
            text->setCenter(at.x, at.y);
            text->setText(clipboard->pasteText(), false);
            op->addElement(text);
        }
    }
    // An operation without elements is never executed, so a failed paste adds no empty step to the
    // history, and the old selection survives.
    if (op->getElementCount() == 0 || !executeOperation(op)) return;
    clearSelection(false);
    for (int i = 0; i < op->getElementCount(); ++i) addToSelection(op->getElement(i), false);
    updateSelectionHandles();
    notifyStructureChanged();
    notifySelectionChanged();
    Refresh(false);
}

void CEditor::moveSelectionToFront(bool front) {
    const wxString name = front ? localizeWx("graphics.CEditor.ChangeZOrderSelectionFront", "Selection to front")
                                : localizeWx("graphics.CEditor.ChangeZOrderSelectionBack", "Selection to back");
    auto op = vesk::create<COperationFrontBack>(getDocument(), name, front);
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    Refresh(false);
    notifyStructureChanged();
}

void CEditor::groupSelection() {
    auto op = vesk::create<COperationGroupElements>(getDocument(),
                                                    localizeWx("graphics.CEditor.GroupElements", "Group Elements"));
    addSelectionToOperation(op.get());
    if (!executeOperation(op)) return;
    Refresh(false);
    notifyStructureChanged();
}

void CEditor::ungroupSelection() {
    auto op = vesk::create<COperationUngroupElements>(
        getDocument(), localizeWx("graphics.CEditor.UngroupElements", "Ungroup Elements"));
    addSelectionToOperation(op.get());
    // Only the groups common to the selection are asked for, and the ids are collected before the
    // operation runs.
    for (int id : getSelectionGroups(true)) op->addGroupId(id);
    if (!executeOperation(op)) return;
    Refresh(false);
    notifyStructureChanged();
}

// Turns the selection as one body about the centre of its rectangle. The rotate operation does the
// turning, and one move per element carries its centre around. For 180 degrees about (100, 100),
// an element centred at (150, 100) lands at (50, 100), an offset of (-100, 0). The stack makes it
// one step for the listener and for undo.
void CEditor::rotateSelection(double degrees) {
    if (m_selection.empty()) return;
    auto stack = vesk::create<COperationStackElement>(getDocument(), localizeWx("graphics.CEditor.Rotate", "Rotate"));
    addSelectionToOperation(stack.get());
    const CPointD c = getSelectionRect().getCenter();
    // Row vectors: the left factor applies first.
    const CMatrixD m = CMatrixD::product(
        CMatrixD::product(CMatrixD::translation(-c.x, -c.y), CMatrixD::rotation(degrees * CGraphicBase::kDegToRad)),
        CMatrixD::translation(c.x, c.y));
    stack->add(vesk::create<COperationRotate>(getDocument(), wxString(), degrees), true);
    for (const auto& e : m_selection) {
        const CPointD p = e->getCenter();
        const CPointD q = CMatrixD::transformPoint(m, p);
        auto move = vesk::create<COperationMove>(getDocument(), wxString());
        move->addElement(e);
        // The offsets are computed from the positions before anything is executed, so the matrix
        // must not be applied to centres already moved.
        move->setOffset(CPointD(q.x - p.x, q.y - p.y));
        stack->add(move, false);
    }
    if (!executeOperation(stack)) return;
    Refresh(false);
    notifyModified();
    updateHandlePositions();
}

void CEditor::rotateSelectionQuarter(bool left) {
    const double d = left ? -90 : 90;
    const double a = makeDragInfos()->getCommonRotation();
    // A positive common rotation a is first brought back to the multiple of 90 below it, then the
    // quarter is added. At 30 degrees, turning right gives 0 - 30 + 90 = 60 and ends at 90; at 100
    // degrees, turning left gives 90 - 100 - 90 = -100 and ends at 0. For zero or a negative value
    // the plain quarter is used.
    rotateSelection(a > 0 ? std::trunc(a / 90) * 90 - a + d : d);
}

void CEditor::mirrorSelection(bool horizontal) {
    if (m_selection.empty()) return;
    const wxString name = horizontal ? localizeWx("graphics.CEditor.MirrorY", "Flip horizontal")
                                     : localizeWx("graphics.CEditor.MirrorX", "Flip vertical");
    // Flag 1 stands for the left-right flip and flag 0 for the top-bottom one. The command
    // kMirrorX passes false and so flips top to bottom.
    const int flag = horizontal ? 1 : 0;
    const CPointD c = getSelectionRect().getCenter();
    const CMatrixD m = CMatrixD::product(
        CMatrixD::product(CMatrixD::translation(-c.x, -c.y),
                          horizontal ? CMatrixD::scaling(-1, 1) : CMatrixD::scaling(1, -1)),
        CMatrixD::translation(c.x, c.y));
    auto stack = vesk::create<COperationStackElement>(getDocument(), name);
    addSelectionToOperation(stack.get());
    for (const auto& e : m_selection) {
        const CPointD p = e->getCenter();
        const CPointD q = CMatrixD::transformPoint(m, p);
        auto move = vesk::create<COperationMove>(getDocument(), wxString());
        move->addElement(e);
        // The centre is reflected about the middle of the selection: with the middle at x = 100,
        // an element at 130 goes to 70, an offset of -60. A single selected element whose centre
        // is that middle stays in place.
        move->setOffset(CPointD(q.x - p.x, q.y - p.y));
        stack->add(move, false);
        auto mirror = vesk::create<COperationMirror>(getDocument(), wxString());
        mirror->addElement(e);
        // The flag is toggled, not set, so mirroring an element that is already mirrored turns it
        // back.
        mirror->setMirror(flag, e->getFlag(flag) ? 0 : 1);
        stack->add(mirror, false);
    }
    if (!executeOperation(stack)) return;
    Refresh(false);
}

}  // namespace graphics::components
