// Editing an element in the dialog of its kind, and the Edit and Properties commands. The text, table,
// shape and move/resize dialogs come with the element dialogs; until then they act as cancelled.
#include "graphics/AnimationImage.h"
#include "graphics/components/Editor.h"

namespace graphics::components {

// Routes the Edit and Properties commands to the editing of the one selected element. editElement
// asks runEditDialog for an operation, executes it and then notifies; null at any point means no
// change.
void CEditor::bindEditCommands() {
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!m_readOnly) editElement();
    }, kEdit);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (!m_readOnly) editMoveResize();
    }, 5257);
}

// The listener may take over: with handled set, its result is final, even a null one. Otherwise
// the element's kind selects the method, and kinds not listed give null.
vesk::P<COperation> CEditor::runEditDialog(CGraphicElement* element) {
    if (!element) return nullptr;
    if (m_listener) {
        bool handled = false;
        auto op = m_listener->onEditElement(element, handled);
        if (handled) return op;
    }
    switch (element->getType()) {
    case GT_IMAGE: return editImageElement(dynamic_cast<CGraphicImage*>(element));
    case GT_TEXT:
    case GT_TEXT_CIRCLE: return editTextElement(dynamic_cast<CGraphicText*>(element));
    case GT_TABLE: return editTableElement(dynamic_cast<CGraphicTable*>(element));
    case GT_SHAPE: return editShapeElement(dynamic_cast<CGraphicShape*>(element));
    case GT_ANIMATION: return editAnimationElement(dynamic_cast<animation::CGraphicAnimationImage*>(element));
    default: return nullptr;
    }
}

// For editElement a null result means there is nothing to execute, so it returns before any
// notification.
vesk::P<COperation> CEditor::editTextElement(CGraphicText*) { return nullptr; }
vesk::P<COperation> CEditor::editTableElement(CGraphicTable*) { return nullptr; }
vesk::P<COperation> CEditor::editShapeElement(CGraphicShape*) { return nullptr; }

void CEditor::editElement() {
    if (m_selection.size() != 1) return;
    const auto op = runEditDialog(m_selection.front().get());
    if (!op) return;
    if (auto* element = dynamic_cast<COperationElement*>(op.get())) addSelectionToOperation(element);
    // A failed execution ends here, without notification.
    if (!executeOperation(op)) return;
    notifyContentChanged();
    updateHandlePositions();
}

void CEditor::editMoveResize() {}

}  // namespace graphics::components
