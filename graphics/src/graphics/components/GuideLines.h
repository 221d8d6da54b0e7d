// Adding and removing guide lines as undoable steps, and the controller that previews, snaps and
// places them while the pointer is over a ruler.
#pragma once

#include "graphics/components/Drag.h"
#include "graphics/components/GuideLine.h"

namespace graphics::components {

// Pairs two undoable guide line operations with the controller that issues them. An operation
// holds a counted reference to its line, so undo and redo work on the same object instead of a
// copy. The controller returns its operations straight from onButtonDown and goes on running until
// the pointer leaves the window.
class COperationAddGuideline : public COperationEditor {
public:
    COperationAddGuideline(const wxString& name, const vesk::P<CGuideLine>& line) : COperationEditor(name), m_line(line) {}
    bool execute() override;
    void undo() override;
    vesk::P<CGuideLine> getLine() const { return m_line; }

private:
    vesk::P<CGuideLine> m_line;
};

class COperationRemoveGuideline : public COperationEditor {
public:
    COperationRemoveGuideline(const wxString& name, const vesk::P<CGuideLine>& line)
        : COperationEditor(name), m_line(line) {}
    bool execute() override;
    // Appends the line at the end again.
    void undo() override;
    vesk::P<CGuideLine> getLine() const { return m_line; }

private:
    // Keeps the line alive between execute and undo, when the editor may hold no reference to it.
    vesk::P<CGuideLine> m_line;
};

class CGuideLineDragController : public CDragController {
public:
    CGuideLineDragController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x, int y,
                             const CMatrixD& view, int orientation);

    bool step(int x, int y, const CMatrixD& view) override;
    // Nothing is left to commit when the interaction ends, since each click has already produced
    // its operation.
    vesk::P<COperation> createOperation() override { return nullptr; }
    void begin() override {}
    // The preview belongs to the controller and is not put into the editor, so there is nothing to
    // roll back.
    void cancel() override {}
    void revert() override {}
    void onLeaveWindow(bool& end) override { end = true; }
    vesk::P<COperation> onButtonDown(int x, int y, bool& end) override;
    wxString getPointerHint() override;
    void paint(const CPaintContext& context) override;
    int getCursor() override { return 6; }
    bool paintsDraggedAsImage() override { return false; }
    bool showsMarginArrows() override { return false; }
    virtual int getOrientation() const { return m_orientation; }

    vesk::P<CGuideLine> getPreview() const { return m_preview; }
    vesk::P<CGuideLine> getHovered() const { return m_hovered; }
    const DragResults& getResults() const { return m_results; }

private:
    int m_orientation;
    vesk::P<CGuideLine> m_preview;
    // Null unless the last step snapped to an existing guide line; then it is that line itself,
    // not a copy.
    vesk::P<CGuideLine> m_hovered;
    DragResults m_results;
};

}  // namespace graphics::components
