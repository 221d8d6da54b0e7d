// User-placed alignment lines of the editor, made from the view's rulers.
#pragma once

#include "graphics/GraphicBase.h"

namespace graphics::components {

class CGuideLine : public vesk::CObject {
public:
    // 1 a line of the horizontal ruler (vertical line), 0 of the vertical ruler (horizontal line).
    virtual int getOrientation() const = 0;
    // 0 editor, 1 about to be removed, 2 preview and hovered ruler.
    virtual void paint(const CPaintContext& context, int state) = 0;
    virtual vesk::P<CGuideLine> clone() const = 0;

    CPointD getPoint() const { return m_point; }
    void setPoint(const CPointD& point) { m_point = point; }

protected:
    void paintLine(const CPaintContext& context, int state, bool vertical) const;

private:
    CPointD m_point;
};

class CGuideLineHorizontal : public CGuideLine {
public:
    int getOrientation() const override { return 1; }
    void paint(const CPaintContext& context, int state) override { paintLine(context, state, true); }
    vesk::P<CGuideLine> clone() const override;
};

class CGuideLineVertical : public CGuideLine {
public:
    int getOrientation() const override { return 0; }
    void paint(const CPaintContext& context, int state) override { paintLine(context, state, false); }
    vesk::P<CGuideLine> clone() const override;
};

// 0 vertical ruler, 1 horizontal ruler, else null.
vesk::P<CGuideLine> createGuideLine(int orientation);

}  // namespace graphics::components
