// What every mouse gesture of the editor shares: the drag state with its alignment candidates and snap
// queries, the controller base driven by the editor, and the keyboard state the controllers read.
#pragma once

#include <wx/string.h>

#include <utility>
#include <vector>

#include "graphics/GraphicContainer.h"
#include "graphics/components/GraphicControls.h"
#include "graphics/components/GuideLine.h"
#include "graphics/components/Operation.h"

namespace graphics::components {

// The modifier keys as they are now; the controllers ask at every step, not the mouse event.
class IKeyState : public virtual vesk::IBase {
public:
    // WXK_ALT, WXK_CONTROL or WXK_SHIFT.
    virtual bool isKeyDown(int key) = 0;
    // wxMOD_ALT, wxMOD_CONTROL and wxMOD_SHIFT of the keys down, in one look.
    virtual int getModifiers() {
        return (isKeyDown(WXK_ALT) ? wxMOD_ALT : 0) | (isKeyDown(WXK_CONTROL) ? wxMOD_CONTROL : 0) |
               (isKeyDown(WXK_SHIFT) ? wxMOD_SHIFT : 0);
    }
};

// Asks the window system (wxGetKeyState; the modifiers in one pointer query).
vesk::P<IKeyState> getSystemKeyState();

// Candidate kinds: X kinds are vertical lines at point.x, Y kinds horizontal lines at point.y.
enum DragKind : int {
    kElementEdgeX = 0x0001,
    kElementEdgeY = 0x0002,
    kControlCentreX = 0x0010,
    kControlCentreY = 0x0020,
    kControlEdgeX = 0x0040,
    kControlEdgeY = 0x0080,
    kElementCentreX = 0x0100,
    kElementCentreY = 0x0200,
    kContentCentreX = 0x0400,
    kContentCentreY = 0x0800,
    kContentEdgeX = 0x1000,
    kContentEdgeY = 0x2000,
    kGuideLineX = 0x4000,
    kGuideLineY = 0x8000,
    kMaskAllEdges = 0x30C3,
    kMaskCentres = 0x0C30,
    kMaskElementCentres = 0x0300,
    kMaskGuideLines = 0xC000,
    kMaskEdgesX = 0x1041,
    kMaskEdgesY = 0x2082,
    kMaskX = 0x5551,
};

inline bool isXKind(int type) { return (type & kMaskX) != 0; }

class CDragInfo : public vesk::CObject {
public:
    CPointD point;
    int type = 4;
    vesk::P<CGraphicBase> element;
    vesk::P<CGuideLine> guideLine;
};

class CDragResult : public vesk::CObject {
public:
    CPointD candidatePoint;
    CPointD projectedPoint;
    int type = 1;
    vesk::P<CGraphicBase> element;
    vesk::P<CGuideLine> guideLine;

    // The red feedback line; the centre and guide-line kinds paint nothing.
    void paint(const CPaintContext& context) const;
};

using DragResults = std::vector<vesk::P<CDragResult>>;

class CDragInfos : public vesk::CObject {
public:
    virtual void clearDraggedElements();
    virtual void addDraggedElement(const vesk::P<CGraphicBase>& element);
    virtual void addGuideLine(const vesk::P<CGuideLine>& line);
    virtual void removeGuideLine(CGuideLine* line);

    void setDocument(const vesk::P<CGraphicContainer>& document) { m_document = document; }
    void setTargetControls(CGraphicContainer* controls) {
        m_targetControls = controls;
        m_candidatesValid = false;
    }
    void setIncludeSelected(bool on) {
        m_includeSelected = on;
        m_candidatesValid = false;
    }
    vesk::P<CGraphicContainer> getDocument() const { return m_document; }
    int getDraggedCount() const { return int(m_dragged.size()); }
    vesk::P<CGraphicBase> getDraggedElement(int i) const { return m_dragged.at(size_t(i)); }
    int getGuideLineCount() const { return int(m_guideLines.size()); }
    vesk::P<CGuideLine> getGuideLine(int i) const { return m_guideLines.at(size_t(i)); }
    CRectD getBoundingRect() const { return m_boundingRect; }
    double getCommonRotation() const { return m_commonRotation; }
    bool isOffRightAngle() const { return CGraphicBase::wholeDegrees(m_commonRotation) % 90 != 0; }

    int getCandidateCount();
    vesk::P<CDragInfo> getCandidate(int i);
    bool hasCandidateOfType(int mask);
    // dx, dy: the corrections to add; 0 on an axis where nothing snaps.
    bool alignPoint(int mask, const CPointD& point, double threshold, double& dx, double& dy, DragResults& results);
    // The top-left, bottom-right and centre, sharing the nearest offset per axis.
    bool alignRect(int mask, const CRectD& rect, double threshold, double& dx, double& dy, DragResults& results);

private:
    // A snapped candidate by its place, with the point projected onto it.
    struct Snap {
        int candidate;
        CPointD projected;
    };
    struct Axis {
        double best = 0;
        double correction = 0;
        std::vector<Snap> snaps;
    };
    // A candidate's coordinate on its axis, its place and its kind.
    struct Sorted {
        double at;
        int index;
        int type;
        bool operator<(const Sorted& o) const { return at < o.at || (at == o.at && index < o.index); }
    };
    void rebuildCandidates();
    void addCandidate(const CPointD& point, int type, const vesk::P<CGraphicBase>& element);
    bool search(int mask, const CPointD& p, Axis& x, Axis& y);
    bool consider(const Sorted& c, bool x, double at, double across, Axis& axis);
    bool searchAxis(int mask, const std::vector<Sorted>& sorted, bool x, const CPointD& p, Axis& axis);
    bool align(int mask, const CPointD* points, int count, double threshold, double& dx, double& dy,
               DragResults& results);

    std::vector<vesk::P<CGraphicBase>> m_dragged;
    std::vector<vesk::P<CGuideLine>> m_guideLines;
    std::vector<vesk::P<CDragInfo>> m_candidates;
    // The X and the Y kinds by their coordinate.
    std::vector<Sorted> m_byX, m_byY;
    std::vector<int> m_near;
    // Kept between the steps of a gesture, which then allocate only their results.
    Axis m_axisX, m_axisY;
    DragResults m_spare;
    vesk::P<CGraphicContainer> m_document;
    double m_commonRotation = 0;
    bool m_candidatesValid = false;
    bool m_includeSelected = false;
    CRectD m_boundingRect;
    CGraphicContainer* m_targetControls = nullptr;
};

vesk::P<CDragInfos> createDragInfos();

// Snap distance: 4 device pixels at the view's mean zoom.
inline double snapThreshold(const CMatrixD& view) {
    const double s = view.getScaleX() + view.getScaleY();
    return s != 0 ? 8 / s : 0;
}

class CDragController : public vesk::CObject {
public:
    CDragController(const vesk::P<CGraphicBase>& starter, const vesk::P<CDragInfos>& dragInfos, int x, int y,
                    const CMatrixD& view);

    virtual bool step(int x, int y, const CMatrixD& view) = 0;
    virtual bool layoutControls() { return true; }
    virtual vesk::P<COperation> createOperation() = 0;
    virtual void begin() = 0;
    virtual void cancel() = 0;
    virtual void revert() = 0;
    virtual void onLeaveWindow(bool& end) { end = false; }
    virtual vesk::P<COperation> onButtonDown(int x, int y, bool& end) {
        end = false;
        return nullptr;
    }
    virtual wxString getPointerHint() { return wxString(); }
    virtual void paint(const CPaintContext& context) {}
    // A wx stock cursor number, -1 the arrow.
    virtual int getCursor() { return -1; }
    virtual bool paintsDraggedAsImage() = 0;
    virtual bool usesSnapshot() { return m_snapshotMode != 0; }
    virtual int getSnapshotMode() { return m_snapshotMode; }
    virtual void setSnapshotMode(int mode) { m_snapshotMode = mode; }
    virtual bool getModifiersEnabled() { return m_modifiersEnabled; }
    virtual void setModifiersEnabled(bool on) { m_modifiersEnabled = on; }
    virtual wxString getModifierHint() { return wxString(); }
    virtual bool paintsOverRulers() { return false; }
    virtual bool showsMarginArrows() { return true; }

    void setBounds(const CRectD& rect) {
        m_bounds = rect;
        m_hasBounds = true;
    }
    vesk::P<CDragInfos> getDragInfos() const { return m_dragInfos; }
    vesk::P<CGraphicBase> getStarter() const { return m_starter; }
    CPointD getStartPoint() const { return m_startPoint; }
    wxPoint getLastPointer() const { return m_lastPointer; }
    void setKeyState(const vesk::P<IKeyState>& keys) { m_keys = keys ? keys : getSystemKeyState(); }

protected:
    // Holds one look at the modifiers while a step, paint or hint runs: each look at the window
    // system is a round trip to the X server, and a step asks several times.
    class CKeySnapshot {
    public:
        explicit CKeySnapshot(CDragController& owner) : m_owner(owner), m_outer(owner.m_keysNow) {
            if (m_outer < 0) owner.m_keysNow = owner.m_keys->getModifiers();
        }
        ~CKeySnapshot() { m_owner.m_keysNow = m_outer; }
        CKeySnapshot(const CKeySnapshot&) = delete;
        CKeySnapshot& operator=(const CKeySnapshot&) = delete;

    private:
        CDragController& m_owner;
        int m_outer;
    };
    int modifiers() { return m_keysNow >= 0 ? m_keysNow : m_keys->getModifiers(); }
    bool altDown() { return (modifiers() & wxMOD_ALT) != 0; }
    bool controlDown() { return (modifiers() & wxMOD_CONTROL) != 0; }
    bool shiftDown() { return (modifiers() & wxMOD_SHIFT) != 0; }
    static CPointD toDocument(const CMatrixD& view, int x, int y);
    // A red frame of width 3 around each result's element that is not the background.
    static void paintResultElements(const CPaintContext& context, const DragResults& results);

    vesk::P<CGraphicBase> m_starter;
    wxPoint m_lastPointer{0, 0};
    CPointD m_startPoint;
    vesk::P<CDragInfos> m_dragInfos;
    CRectD m_bounds;
    bool m_hasBounds = false;
    bool m_modifiersEnabled = true;
    int m_snapshotMode = 1;
    vesk::P<IKeyState> m_keys;
    int m_keysNow = -1;  // the snapshot's modifiers, -1 outside one
};

// "%ALTKEY%", "%CONTROLKEY%" and "%SHIFTKEY%" become the skin's key pictures.
wxString replaceKeyPlaceholders(const wxString& text);

}  // namespace graphics::components
