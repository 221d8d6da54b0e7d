// A painter layer of a graphic editor that hands each paint of the layer to a listener.
#pragma once

#include "graphics/components/View.h"
#include "vesk/Object.h"

namespace med {

class IEditorPainterListener {
public:
    virtual ~IEditorPainterListener() = default;
    virtual void paint(const graphics::CPaintContext& context) = 0;
};

class CEditorPainter : public vesk::CObject, public virtual graphics::components::IPainter {
public:
    explicit CEditorPainter(IEditorPainterListener* listener) : m_listener(listener) {}
    void paint(graphics::components::IView*, const graphics::CPaintContext& context) override {
        if (m_listener) m_listener->paint(context);
    }
    // The listener may go before the editor does.
    void setListener(IEditorPainterListener* listener) { m_listener = listener; }

private:
    IEditorPainterListener* m_listener;
};

}  // namespace med
