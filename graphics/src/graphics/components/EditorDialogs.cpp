// The editor's element dialogs: typed position and size, and the dialog of each element kind, each
// accepted dialog turned into one undoable step.
#include <wx/app.h>

#include "graphics/AnimationImage.h"
#include "graphics/ImageElement.h"
#include "graphics/Shape.h"
#include "graphics/Table.h"
#include "graphics/TextElement.h"
#include "graphics/WxText.h"
#include "graphics/SimpleElements.h"
#include "graphics/components/EditShapeDialog.h"
#include "graphics/components/EditTableDialog.h"
#include "graphics/components/EditTextDialog.h"
#include "graphics/components/Editor.h"
#include "graphics/components/MoveResizeDialog.h"

namespace graphics::components {

// Opens the dialog that suits the selected element and turns an accepted result into undoable
// operations. The kEdit command runs through editElement and runEditDialog to the method for the
// element's kind, which returns an operation, or null when nothing is to change. These methods let
// the user work on a copy or a separate buffer, so the edited content reaches the element only
// when editElement executes the result. editMoveResize instead builds and executes its own stack
// from a typed rectangle. Notifications and handle updates wait until executeOperation has
// succeeded.
void CEditor::bindDialogCommands() {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!m_readOnly) editElement();
    }, kEdit);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!m_readOnly) editMoveResize();
    }, kMoveResize);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(isCommandEnabled(kEdit)); }, kEdit);
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) { event.Enable(!m_readOnly && !m_selection.empty()); },
         kMoveResize);
}

// Maps the old selection rectangle onto the typed one and carries each element along in
// proportion, by a move of its centre and a change of its size.
void CEditor::editMoveResize() {
    if (m_selection.empty()) return;
    const CRectD r = getSelectionRect();
    // The dialog edits this copy in place; r must keep the old values, as both the ratio and the
    // offsets are measured against it.
    CRectD edited = r;
    bool ok = false;
    {
        CMoveResizeDialog dialog(this);
        // Without ruler parameters mode 0 is used, as in the other dialogs that take a mode.
        ok = dialog.editRect(getRulerParam() ? getRulerParam()->mode : 0, edited);
    }
    if (!ok) return;
    // A side of no extent has nothing to scale from: it keeps its size on that axis.
    const CPointD s(r.width != 0 ? edited.width / r.width : 1, r.height != 0 ? edited.height / r.height : 1);
    auto stack = vesk::create<COperationStackElement>(getDocument(),
                                                      localizeWx("graphics.CEditor.MoveOrResize", "Move or Resize"));
    for (const auto& e : m_selection) {
        const CPointD c = e->getCenter();
        // The centre keeps its relative place. With r = (10, 10, 100, 50) and edited = (20, 10,
        // 200, 50), s is (2, 1); a centre at (60, 35) goes to (20 + 50 * 2, 10 + 25) = (120, 35),
        // an offset of (60, 0). An element 40 wide gets a width delta of 40 * 2 - 40 = 40.
        const CPointD moved(edited.x + (c.x - r.x) * s.x, edited.y + (c.y - r.y) * s.y);
        const CPointD b = e->getBoundingSize();
        auto move = vesk::create<COperationMove>(getDocument(), wxString());
        move->addElement(e);
        move->setOffset(CPointD(moved.x - c.x, moved.y - c.y));
        // All moves and resizes go into one stack, so a single undo takes back the change for the
        // whole selection.
        stack->add(move, false);
        auto resize = vesk::create<COperationResize>(getDocument(), wxString(), 1);
        resize->addElement(e);
        resize->setDelta(CPointD(b.x * s.x - b.x, b.y * s.y - b.y));
        stack->add(resize, false);
    }
    if (!executeOperation(stack)) return;
    Refresh(false);
    notifyModified();
    updateHandlePositions();
}

void CEditor::editElement() {
    // The dialogs handle one element, so an empty or multiple selection is ignored.
    if (m_selection.size() != 1) return;
    vesk::P<COperation> op = runEditDialog(m_selection.front().get());
    if (!op) return;
    // An operation that works on elements is given the selection here; a listener may also return
    // one of another type, which is executed as it is.
    if (auto* elements = dynamic_cast<COperationElement*>(op.get())) addSelectionToOperation(elements);
    if (!executeOperation(op)) return;
    notifyContentChanged();
    updateHandlePositions();
}

// The listener goes first. Once it sets handled, its result stands even when null, which ends the
// edit without a change and without a built-in dialog. fillInDialog also calls this for new
// elements that are not in the document yet, so the element need not be selected.
vesk::P<COperation> CEditor::runEditDialog(CGraphicElement* element) {
    if (!element) return nullptr;
    if (m_listener) {
        bool handled = false;
        vesk::P<COperation> op = m_listener->onEditElement(element, handled);
        if (handled) return op;
    }
    switch (element->getType()) {
    case GT_IMAGE: return editImageElement(dynamic_cast<CGraphicImage*>(element));
    case GT_TEXT: case GT_TEXT_CIRCLE: return editTextElement(vesk::castTo<CGraphicText>(element));
    case GT_TABLE: return editTableElement(vesk::castTo<CGraphicTable>(element));
    case GT_SHAPE: return editShapeElement(vesk::castTo<CGraphicShape>(element));
    case GT_ANIMATION: return editAnimationElement(dynamic_cast<animation::CGraphicAnimationImage*>(element));
    // A kind without a dialog gives the same null as a cancelled one.
    default: return nullptr;
    }
}

vesk::P<COperation> CEditor::editShapeElement(CGraphicShape* shape) {
    // The reference keeps the element alive while the dialog runs its event loop, in which other
    // code may drop it.
    const auto held = vesk::P<CGraphicElement>::share(shape);
    auto* dialog = new CEditShapeDialog(held, wxGetTopLevelParent(this), this);
    auto copy = vesk::create<CGraphicShape>();
    // The dialog changes this copy, so cancelling leaves the shape as it was. On acceptance the
    // whole state goes back through COperationAssignElement.
    copy->assignFrom(*shape);
    const bool ok = dialog->editShape(copy);
    // Done on both outcomes, before the result is looked at. Destroy is the wxWidgets way to end a
    // heap-allocated top-level window, as events for it may still be queued.
    dialog->Destroy();
    if (!ok) return nullptr;
    auto stack = vesk::create<COperationStackElement>(getDocument(),
                                                      localizeWx("graphics.CGraphicText.ChangeShape", "Change shape"));
    auto modified = vesk::create<COperationSetModified>(getDocument(), wxString(), true);
    modified->addElement(held);
    stack->add(modified, false);
    auto assign = vesk::create<COperationAssignElement>(getDocument(), wxString(), copy);
    assign->addElement(held);
    stack->add(assign, false);
    return stack;
}

vesk::P<COperation> CEditor::editTextElement(CGraphicText* text) {
    const auto held = vesk::P<CGraphicElement>::share(text);
    if (wxRichTextBuffer* own = text->getRichTextBuffer()) {
        wxRichTextAttr start;
        // The style at the first character becomes the buffer's basic style before the factory is
        // handed this buffer below. If position 0 has no style to give, the basic style stays.
        if (own->GetStyle(0, start)) own->SetBasicStyle(start);
    }
    const vesk::P<ICreateRichTextBufferFactory> factory =
        m_textFactory ? m_textFactory : getDefaultRichTextBufferFactory();
    int options = hasFeature(0x40000000) ? CEditTextDialog::kSelectionOnly : 0;
    // The choice to save the style as default is offered only if the factory can store it, and
    // that is tested again after the dialog.
    if (factory && factory->canStoreBasicStyle()) options |= CEditTextDialog::kOfferSaveAsDefault;
    auto* dialog = new CEditTextDialog(this, wxGetTopLevelParent(this), wxDEFAULT_FRAME_STYLE, true, true, text, options);
    // The dialog edits a buffer of its own, which this method owns. Without a factory, or when it
    // returns none, editing starts from an empty buffer.
    std::unique_ptr<wxRichTextBuffer> working(factory ? factory->createBuffer(text->getRichTextBuffer()) : nullptr);
    if (!working) working = std::make_unique<wxRichTextBuffer>();
    auto* circle = dynamic_cast<CGraphicTextCircle*>(text);
    if (circle) dialog->setCircleType(circle->getCircleType());
    if (!dialog->edit(*working)) {
        dialog->Destroy();
        return nullptr;
    }
    if (factory && factory->canStoreBasicStyle() && dialog->isSaveAsDefaultChecked()) {
        wxRichTextAttr style;
        dialog->getStyleAtStart(style);
        factory->storeBasicStyle(style);
    }
    auto stack = vesk::create<COperationStackElement>(getDocument(),
                                                      localizeWx("graphics.CGraphicText.ChangeText", "Change Text"));
    auto modified = vesk::create<COperationSetModified>(getDocument(), wxString(), true);
    modified->addElement(held);
    stack->add(modified, false);
    auto buffer = vesk::create<COperationSetRichTextBuffer>(getDocument(), wxString());
    buffer->setFactory(factory);
    buffer->setBuffer(working.get());
    buffer->addElement(held);
    stack->add(buffer, false);
    // circle is null for plain text, and an unchanged type adds no operation.
    if (circle && dialog->getCircleType() != circle->getCircleType()) {
        auto type = vesk::create<COperationSetCircleType>(getDocument(), wxString());
        type->setCircleType(dialog->getCircleType());
        type->addElement(held);
        stack->add(type, false);
    }
    // The dialog is still asked for its style and circle type above, so it goes only now; the
    // cancelled path destroys it separately.
    dialog->Destroy();
    return stack;
}

vesk::P<COperation> CEditor::editTableElement(CGraphicTable* table) {
    const auto held = vesk::P<CGraphicElement>::share(table);
    auto* dialog = new CEditTableDialog(getRulerParam() ? getRulerParam()->mode : 0, wxGetTopLevelParent(this));
    // The dialog gets a composite of the page and the table's element as its backdrop, before it
    // is opened.
    dialog->setBackdrop(makeCompositeDocument(false), held);
    auto copy = vesk::create<CGraphicTable>();
    // As with shapes, the user edits a copy, and only an accepted one is assigned back to the
    // table.
    copy->assignFrom(*table);
    const bool ok = dialog->edit(copy);
    dialog->Destroy();
    if (!ok) return nullptr;
    auto stack = vesk::create<COperationStackElement>(getDocument(),
                                                      localizeWx("graphics.CGraphicTable.ChangeTable", "Change Table"));
    auto assign = vesk::create<COperationAssignElement>(getDocument(), wxString(), copy);
    assign->addElement(held);
    stack->add(assign, false);
    auto modified = vesk::create<COperationSetModified>(getDocument(), wxString(), true);
    modified->addElement(held);
    stack->add(modified, false);
    return stack;
}

}  // namespace graphics::components
