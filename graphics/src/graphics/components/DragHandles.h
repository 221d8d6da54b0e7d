// The selection handles: move/resize squares, the rotate knob and the play/stop button of an
// animated element.
#pragma once

#include "graphics/AnimationImage.h"
#include "graphics/components/Drag.h"

namespace graphics::components {

class CGraphicHandle : public CGraphicControl {
public:
    // Null when a press on the handle starts no gesture.
    virtual vesk::P<CDragController> createDragController(const vesk::P<CDragInfos>& dragInfos, int x, int y,
                                                          const CMatrixD& view) {
        return nullptr;
    }
    // Places the handle on the selection.
    virtual void layout(const CPaintContext& context, const vesk::P<CDragInfos>& dragInfos) {}

    bool hitTest(double x, double y, const CPaintContext& context) override;

protected:
    // 8 draggable, 0x40 clickable.
    explicit CGraphicHandle(int behaviour);
    virtual double hitSize() const { return 8; }
    void setHandlePenAndBrush(wxDC& dc) const;
};

class CGraphicHandleMoveResize : public CGraphicHandle {
public:
    CGraphicHandleMoveResize() : CGraphicHandle(0x08) {}
    // Numbered like the nine-point frame: corners 0-3, the centre 4, the sides 5-8.
    void setKind(int kind) { m_kind = kind; }
    int getKind() const { return m_kind; }

    int getControlKind() const override { return 1; }
    int getCursor() const override;
    wxString getHint() const override;
    vesk::P<CDragController> createDragController(const vesk::P<CDragInfos>& dragInfos, int x, int y,
                                                  const CMatrixD& view) override;
    void paint(const CPaintContext& context) override;

private:
    int m_kind = 4;
};

class CGraphicHandleRotate : public CGraphicHandle {
public:
    CGraphicHandleRotate() : CGraphicHandle(0x08) {}
    void setAnchor(const CPointD& anchor) {
        m_anchor = anchor;
        m_hasAnchor = true;
    }

    int getControlKind() const override { return 0; }
    int getCursor() const override { return 6; }
    wxString getHint() const override;
    vesk::P<CDragController> createDragController(const vesk::P<CDragInfos>& dragInfos, int x, int y,
                                                  const CMatrixD& view) override;
    void paint(const CPaintContext& context) override;

private:
    CPointD m_anchor;
    bool m_hasAnchor = false;
};

class CGraphicHandleAnimation : public CGraphicHandle {
public:
    explicit CGraphicHandleAnimation(const vesk::P<animation::IAnimationElement>& player)
        : CGraphicHandle(0x40), m_player(player) {}

    int getControlKind() const override { return 0; }
    int getCursor() const override { return 6; }
    wxString getHint() const override;
    // The source window, when there is one, is repainted.
    void onClick(wxObject* source) override;
    void layout(const CPaintContext& context, const vesk::P<CDragInfos>& dragInfos) override;
    void paint(const CPaintContext& context) override;

protected:
    double hitSize() const override { return 60; }

private:
    vesk::P<animation::IAnimationElement> m_player;
};

}  // namespace graphics::components
