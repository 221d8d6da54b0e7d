#include "vesk/gui/win32/CoreModalFrameWindow.h"

#include <wx/app.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/win32/System.h"

namespace vesk::gui::win32 {

CCoreModalFrameWindow::CCoreModalFrameWindow(IModalFrameWindow* modal, IWin32WindowSystem* windowSystem,
                                             wxWindow* hwnd, bool destroyWindowWithObject)
    : CCoreFrameWindow(modal, windowSystem, hwnd, destroyWindowWithObject), m_modalWindow(modal) {
    if (!m_modalWindow) return;
    m_ownerWindow = m_modalWindow->getOwner();
    m_defaultResult = m_modalWindow->getDefaultResult();
}

CCoreModalFrameWindow::~CCoreModalFrameWindow() { m_ownerWindow.reset(); }

int32_t CCoreModalFrameWindow::runModalLoop() {
    P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreWindow*>(this));
    const bool outermost = m_loopDepth == 0;
    // Only the first level takes the owner and gives it back: a nested level leaves it to the outer one.
    if (outermost) {
        m_ownerDisabled = false;
        if (m_ownerWindow) {
            m_ownerDisabled = m_ownerWindow->isEnabled();
            m_ownerWindow->setEnabled(false);
        }
        m_loopDone = false;
    }
    if (getHWND()) {
        toFront();
        setFocus();
    }
    ++m_loopDepth;
    try {
        // The pump step free of the system lock: a nested level runs inside a message of the outer one.
        while (!m_loopDone) vesk::win32::CSystem::pumpMessage();
    } catch (...) {
        --m_loopDepth;
        if (outermost) giveOwnerBack(true);
        throw;
    }
    --m_loopDepth;
    if (outermost) giveOwnerBack(true);
    return m_resultCode;
}

void CCoreModalFrameWindow::giveOwnerBack(bool raise) {
    if (!m_ownerDisabled || !m_ownerWindow) return;
    m_ownerDisabled = false;
    m_ownerWindow->setEnabled(true);
    if (raise)
        if (P<ICoreWindow> core = m_ownerWindow->getCoreWindow()) core->toFront();
    m_ownerWindow->setFocus();
}

void CCoreModalFrameWindow::endModal(int32_t result) {
    m_resultCode = result;
    m_loopDone = true;
    // The pump step waiting in the toolkit's loop returns.
    wxWakeUpIdle();
}

void CCoreModalFrameWindow::setVisible(bool visible) {
    if (!visible && m_ownerDisabled && m_ownerWindow) {
        m_ownerWindow->setEnabled(true);
        m_ownerWindow->setFocus();
    }
    CCoreFrameWindow::setVisible(visible);
}

bool CCoreModalFrameWindow::requestClose() {
    if (closeVetoed()) return true;
    if (m_ownerDisabled && m_ownerWindow) {
        m_ownerWindow->setEnabled(true);
        m_ownerWindow->setFocus();
    }
    tellClosed();
    if (!m_loopDone) {
        if (m_modalWindow)
            m_modalWindow->endModal(m_defaultResult);
        else
            endModal(m_defaultResult);
    }
    return false;
}

bool CCoreModalFrameWindow::onDestroy() {
    // A window that goes while its loop runs ends every level with the default result.
    if (m_loopDepth > 0 && !m_loopDone) endModal(m_defaultResult);
    return CCoreFrameWindow::onDestroy();
}

P<ICoreModalFrameWindow> CCoreModalFrameWindowFactory::create(IWindow* window, IValueList* options, bool flag) {
    auto* modal = castTo<IModalFrameWindow>(static_cast<IBase*>(window));
    wxWindow* hwnd = createNativeFrame(modal, ownerNativeWindow(modal), options, flag);
    try {
        return vesk::create<CCoreModalFrameWindow>(modal, m_system, hwnd, true);
    } catch (...) {
        hwnd->Destroy();
        throw;
    }
}

}  // namespace vesk::gui::win32
