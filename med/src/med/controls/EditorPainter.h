// A painter layer of a graphic editor that hands each paint of the layer to a listener, with the
// identifier its owner gave it, so one listener can draw several layers.
#pragma once

#include "graphics/components/View.h"
#include "vesk/Object.h"

namespace med {

class IEditorPainterListener {
public:
    virtual ~IEditorPainterListener() = default;
    // Listeners with one layer draw it here.
    virtual void paint(const graphics::CPaintContext&) {}
    virtual void paintLayer(int /*identifier*/, graphics::components::IView*, const graphics::CPaintContext& context) {
        paint(context);
    }
};

class CEditorPainter : public vesk::CObject, public virtual graphics::components::IPainter {
public:
    // Callers use 1 for a layer above the document and -1 for one behind it.
    explicit CEditorPainter(IEditorPainterListener* listener, int identifier = 1)
        : m_listener(listener), m_identifier(identifier) {}
    void paint(graphics::components::IView* view, const graphics::CPaintContext& context) override {
        if (m_listener) m_listener->paintLayer(m_identifier, view, context);
    }
    // The listener may go before the editor does.
    void setListener(IEditorPainterListener* listener) { m_listener = listener; }
    int getIdentifier() const { return m_identifier; }

private:
    IEditorPainterListener* m_listener;
    int m_identifier;
};

}  // namespace med
