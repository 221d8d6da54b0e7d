// The gestures on the selection: moving with snapping, the rubber band, resizing by the handles and
// rotating about the selection's centre.
#pragma once

#include "graphics/components/Drag.h"
#include "graphics/components/ElementOperations.h"

namespace graphics::components {

// Declares four mouse gestures on one step, paint and createOperation interface, each built from a
// starter, the drag infos, the press point and the view matrix. The move, resize and rotate
// controllers hold start values in members, and their cancel simply runs revert. The selecting
// controller keeps a band and the selection it began with instead, and its createOperation yields
// null. Handles in DragHandles.cpp create the other three when a drag starts on them.
class CDragMoveController : public CDragController {
public:
    CDragMoveController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x, int y,
                        const CMatrixD& view);

    bool step(int x, int y, const CMatrixD& view) override;
    // Null while the offset stays within 0.01 of zero.
    vesk::P<COperation> createOperation() override;
    void begin() override;
    void cancel() override { revert(); }
    void revert() override;
    void paint(const CPaintContext& context) override;
    wxString getModifierHint() override;
    int getCursor() override { return 6; }
    bool paintsDraggedAsImage() override { return true; }

    const DragResults& getResults() const { return m_results; }
    // The candidate mask of the last step, 0 when none was searched.
    int getLastMask() const { return m_lastMask; }

private:
    vesk::P<COperationMove> m_moveOperation;
    std::vector<CPointD> m_startCentres;
    CRectD m_startRect;
    DragResults m_results;
    CPointD m_lastMouse;
    int m_lastMask = 0;
};

// Its begin, cancel and revert are empty and it hands out no operation, so whatever step does to
// the selection is not undone by cancelling through this class.
class CDragSelectController : public CDragController {
public:
    CDragSelectController(IEditor* editor, const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos,
                          int x, int y, const CMatrixD& view);

    bool step(int x, int y, const CMatrixD& view) override;
    vesk::P<COperation> createOperation() override { return nullptr; }
    void begin() override {}
    void cancel() override {}
    void revert() override {}
    void paint(const CPaintContext& context) override;
    int getCursor() override { return 6; }
    bool paintsDraggedAsImage() override { return false; }
    CRectD getBand() const { return m_band; }

private:
    CRectD m_band;
    std::vector<vesk::P<CGraphicElement>> m_initialSelection;
    // A raw pointer that holds no reference, unlike the vesk::P members, so the editor has to
    // outlive the gesture.
    IEditor* m_editor;
};

class CDragResizeController : public CDragController {
public:
    // The kind is the number of the handle that was pressed: 0 to 3 for corners, 5 to 8 for sides.
    // CGraphicHandleMoveResize sends 4, the centre, to CDragMoveController instead.
    CDragResizeController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x, int y,
                          const CMatrixD& view, int kind);

    bool step(int x, int y, const CMatrixD& view) override;
    vesk::P<COperation> createOperation() override;
    void begin() override;
    void cancel() override { revert(); }
    void revert() override;
    void paint(const CPaintContext& context) override;
    int getCursor() override;
    wxString getModifierHint() override;
    bool paintsDraggedAsImage() override { return false; }
    const DragResults& getResults() const { return m_results; }

private:
    std::vector<CPointD> m_startCentres;
    std::vector<CPointD> m_startPositions;
    std::vector<CPointD> m_startBoundingSizes;
    std::vector<CPointD> m_finalCentres;
    std::vector<CPointD> m_finalSizes;
    DragResults m_results;
    // There is no default here, so the constructor has to set it before getCursor or step can rely
    // on it.
    int m_kind;
    CRectD m_startRect;
};

class CDragRotateController : public CDragController {
public:
    CDragRotateController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x, int y,
                          const CMatrixD& view);

    bool step(int x, int y, const CMatrixD& view) override;
    bool layoutControls() override;
    vesk::P<COperation> createOperation() override;
    void begin() override;
    void cancel() override { revert(); }
    void revert() override;
    void paint(const CPaintContext& context) override;
    wxString getModifierHint() override;
    int getCursor() override { return 6; }
    bool paintsDraggedAsImage() override { return false; }

    double getCurrentAngle() const { return m_currentAngle; }
    double getSnappedAngle() const { return m_snappedAngle; }

private:
    std::vector<double> m_startRotations;
    std::vector<CPointD> m_startCentres;
    double m_startRotation;
    // This angle and m_currentAngle start at -1, and their getters return that until a value is
    // stored, so a caller asking early must not take it for a measured rotation.
    double m_snappedAngle = -1;
    double m_snapStep = -1;
    double m_currentAngle = -1;
    double m_radius;
};

}  // namespace graphics::components
