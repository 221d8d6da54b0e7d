/*
 * Hosts foundation windows inside a wxWindow that other code created. CWrappedWindow builds its
 * core window during construction, then reads position, size, visibility and enabled state back
 * from it. The core window listens for the foreign window's destroy event and drops its pointer
 * then, so either of the two may go first.
 */
#include "vesk/gui/win32/WrappedWindow.h"

#include <wx/event.h>
#include <wx/window.h>

#include "vesk/Exception.h"

namespace vesk::gui::win32 {

CCoreWrappedWindow::CCoreWrappedWindow(IWindow* owner, wxWindow* hwnd) : CCoreWindow(owner, hwnd), m_foreign(hwnd) {
    if (m_foreign) m_foreign->Bind(wxEVT_DESTROY, &CCoreWrappedWindow::onForeignDestroy, this);
}

CCoreWrappedWindow::~CCoreWrappedWindow() {
    if (m_foreign) m_foreign->Unbind(wxEVT_DESTROY, &CCoreWrappedWindow::onForeignDestroy, this);
}

void CCoreWrappedWindow::onForeignDestroy(wxWindowDestroyEvent& event) {
    event.Skip();
    // Children's destroy events pass by here too.
    if (event.GetEventObject() != m_foreign) return;
    // Unbinding comes before the pointer is cleared, since the destructor skips its own Unbind
    // once m_foreign is null.
    m_foreign->Unbind(wxEVT_DESTROY, &CCoreWrappedWindow::onForeignDestroy, this);
    m_foreign = nullptr;
    detachFromWindow();
}

void CCoreWrappedWindow::toFront() {
    if (m_foreign) {
        m_foreign->Raise();
        if (wxWindow* top = wxGetTopLevelParent(m_foreign)) top->Raise();
    }
}

CWrappedWindow::CWrappedWindow(wxWindow* hwnd, IValueList* values, IWindowSystem* system)
    : CWindow(values, system), m_hwnd(hwnd) {
    if (!m_hwnd) throw CInvalidArgError(u"hwnd", u"CWrappedWindow::CWrappedWindow");
    adoptWindowSystem(system ? system : getGlobal<IWindowSystem>().get());
    // Virtual dispatch during construction stops at this class, so a subclass's override of
    // makeCoreWindow is not reached here.
    makeCoreWindow();
    P<ICoreWindow> core = getCoreWindow();
    const CRect rect = core->getRect();
    CLayoutGroup::setPosition(CPoint{rect.x, rect.y});
    CLayoutGroup::setSize(core->getSize());
    setVisible(core->isVisible());
    setEnabled(core->isEnabled());
}

CWrappedWindow::~CWrappedWindow() {
    if (!isWindowDisposed()) dispose();
}

void CWrappedWindow::makeCoreWindow() { setCore(create<CCoreWrappedWindow>(this, m_hwnd)); }

P<CWrappedWindow> makeWrappedWindow(wxWindow* hwnd) { return create<CWrappedWindow>(hwnd, nullptr, nullptr); }

}  // namespace vesk::gui::win32
