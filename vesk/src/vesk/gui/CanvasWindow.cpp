#include "vesk/gui/CanvasWindow.h"

#include "vesk/Exception.h"

namespace vesk::gui {

CCanvasWindow::CCanvasWindow(IWindow* parent, ILayoutGroup* group, IBase* layoutData, IValueList* values,
                             IWindowSystem* system)
    : CWindow(values, system) {
    initialize(String(u""), parent, group, layoutData);
}

CCanvasWindow::~CCanvasWindow() {
    m_painter.reset();
    // The core canvas window goes with the generic part, while this object still is a canvas.
    if (!isWindowDisposed()) dispose();
    m_coreCanvas.reset();
}

void CCanvasWindow::setSkipBackgroundErase(bool skip) {
    if (skip == m_skipErase) return;
    if (m_coreCanvas) m_coreCanvas->setDoubleBuffered(skip);
    m_skipErase = skip;
}

void CCanvasWindow::setPainter(IBase* painter) {
    if (m_coreCanvas) m_coreCanvas->setPainter(painter);
    m_painter.set(painter, true);
}

void CCanvasWindow::setPainterUncounted(IBase* painter) {
    if (m_coreCanvas) m_coreCanvas->setPainterObserved(painter);
    m_painter.set(painter, false);
}

void CCanvasWindow::makeCoreWindow() {
    P<IWindowSystem> system = getActiveWindowSystem();
    if (!system) system = getGlobal<IWindowSystem>();
    P<IBase> factory = system->getCoreWindowFactory(factory_names::coreCanvasWindow());
    auto* canvasFactory = castTo<ICoreCanvasWindowFactory>(factory.get());
    IValueList* values = storedValues().get();
    P<ICoreCanvasWindow> core = canvasFactory->create(this, values, values == nullptr);
    m_coreCanvas = core;
    setCore(core);
}

void CCanvasWindow::releaseCore() {
    CWindow::releaseCore();
    m_coreCanvas.reset();
}

}  // namespace vesk::gui
