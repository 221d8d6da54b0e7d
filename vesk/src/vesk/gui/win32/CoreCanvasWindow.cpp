/*
 * Paints a child window through a painter object and passes keys on to its windowless children. A
 * paint event builds a drawing target over the damaged box, prepared with the background colour,
 * and paintInto runs the painter and the virtual children on it, directly or through a buffer
 * borrowed from the window system. Painter and buffering flag are read from the owner at
 * construction and can be replaced later by the setters. Keys are offered to the virtual children
 * first and fall back to the base window.
 */
#include "vesk/gui/win32/CoreCanvasWindow.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "vesk/Exception.h"
#include "vesk/win32/Keyboard.h"
#include "vesk/gui/win32/DCDraw.h"
#include "vesk/gui/win32/WindowSystem.h"

namespace vesk::gui::win32 {

namespace {
// Red goes into the lowest byte, blue into the third: red 16, green 32, blue 48 gives 0x302010.
uint32_t toColorRef(const wxColour& c) { return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16); }
}  // namespace

void destroyNativeWindow(wxWindow* hwnd) {
    // wx windows are ended through Destroy, not delete. Null is accepted and ignored.
    if (hwnd) hwnd->Destroy();
}

wxWindow* createChildWindow(IWindow* window, long style) {
    P<IWindow> parent = window ? window->getParent() : nullptr;
    // Both checks come before the window is made, so a failure leaves nothing to tidy up.
    if (!parent) throw CInvalidArgError(u"a window without parent", u"createChildWindow");
    P<ICoreWindow> parentCore = parent->getCoreWindow();
    auto* native = castTo<IWin32CoreWindow>(parentCore.get());
    if (!native || !native->getHWND()) throw CInvalidArgError(u"a parent without native window", u"createChildWindow");
    auto* hwnd = new wxWindow(native->getHWND(), native->allocateChildId(), wxPoint(0, 0), wxSize(0, 0), style);
    // A new wx child starts out shown, so a widget that is invisible at this moment has to be
    // hidden explicitly.
    if (!window->isVisible()) hwnd->Hide();
    return hwnd;
}

CCoreCanvasWindow::CCoreCanvasWindow(ICanvasWindow* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_canvas(owner) {
    m_doubleBuffered = owner->getSkipBackgroundErase();
    m_painter = owner->getPainter();
    m_virtualParent = create<CVirtualWindowParent>(castTo<ICanvasWindow>(static_cast<IBase*>(owner)));
    hwnd->SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CCoreCanvasWindow::~CCoreCanvasWindow() {
    m_virtualParent.reset();
    m_painter.reset();
}

void CCoreCanvasWindow::setPainter(IBase* painter) { m_painter.set(painter, true); }
void CCoreCanvasWindow::setPainterObserved(IBase* painter) { m_painter.set(painter, false); }

P<IBase> CCoreCanvasWindow::queryExtensionCounted(const std::type_info& type) {
    // Both types give the same object; any other type gives null.
    if (type == typeid(IVirtualWindowParent) || type == typeid(CVirtualWindowParent))
        return P<IBase>::share(static_cast<IVirtualWindowParent*>(m_virtualParent.get()));
    return nullptr;
}

bool CCoreCanvasWindow::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_PAINT && getHWND() && event.GetEventObject() == getHWND()) {
        paint();
        // The event ends here and the base class does not see it, since the surface is already
        // complete.
        return true;
    }
    return CCoreWindow::handleMessage(event);
}

bool CCoreCanvasWindow::onEraseBackground(wxEraseEvent& event) {
    // Reports the erase as done, because the buffer is copied over the area anyway and erasing
    // first would flicker.
    if (m_doubleBuffered) return true;
    return CCoreWindow::onEraseBackground(event);
}

uint32_t CCoreCanvasWindow::backgroundColour() {
    CColor own;
    if (getBackgroundColor(own)) return own.getValue();
    return toColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

void CCoreCanvasWindow::paintInto(IDraw* draw, bool hasChildren) {
    auto* painter = dynamicCast<ICanvasWindowPainter>(m_painter.get());
    auto* painterEx = dynamicCast<ICanvasWindowPainterEx>(m_painter.get());
    P<CDoubleBuffer> buffer;
    IDraw* target = draw;
    // Without a window system there is no pool to borrow from, and the drawing goes straight to
    // the given target.
    if (m_doubleBuffered && windowSystem()) {
        buffer = windowSystem()->getDoubleBuffer(getHWND(), draw);
        target = buffer.get();
    }
    const uint32_t background = backgroundColour();
    // Reached when only virtual children are to be drawn: nobody else would fill the area behind
    // them.
    if (!painter && !painterEx) {
        target->setColour(background);
        target->fillRect(target->getClipRect());
    }
    CColor foreground;
    // Colour and font are set before the painter runs, so it can draw text without choosing
    // either.
    target->setColour(getForegroundColor(foreground)
                          ? foreground.getValue()
                          : toColorRef(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT)));
    if (P<IFont> font = getFont()) target->setFont(font.get());
    if (hasChildren) {
        // The painter may change colour, font or clip; restoring the state keeps that from
        // reaching the virtual children. A painter with the extended interface is called twice,
        // below and above the children.
        P<IDrawState> state = target->saveState();
        if (painter) painter->paint(m_canvas, target);
        if (painterEx) painterEx->paint(m_canvas, target, kPaintBeforeVirtualChildren);
        target->restoreState(state.get());
        m_virtualParent->paint(target);
        if (painterEx) painterEx->paint(m_canvas, target, kPaintAfterVirtualChildren);
    } else {
        if (painter) painter->paint(m_canvas, target);
        if (painterEx) painterEx->paint(m_canvas, target, kPaintNoVirtualChildren);
    }
    if (buffer) {
        // The buffer goes back to the pool only after its content has reached the real target.
        buffer->copyTo(draw);
        windowSystem()->releaseDoubleBuffer(buffer.get());
    }
}

void CCoreCanvasWindow::paint() {
    wxWindow* hwnd = getHWND();
    // The wxPaintDC is needed for each paint event, so it is made before the early return for an
    // empty update region.
    wxPaintDC dc(hwnd);
    const wxRect box = hwnd->GetUpdateRegion().GetBox();
    if (box.width <= 0 || box.height <= 0) return;
    // Starts as the background, as the system's erase would leave it.
    auto draw = create<CDCDraw>(&dc, CRect{box.x, box.y, box.width, box.height}, backgroundColour());
    // Declared last, so it is destroyed first, while the draw object and the device context still
    // exist.
    const CDCDrawDetacher detacher(draw.get());
    const bool hasChildren = m_virtualParent->hasChildren();
    // With neither painter nor virtual children the plain background is all that appears.
    if (m_painter || hasChildren) paintInto(draw.get(), hasChildren);
    draw->flush();
}

bool CCoreCanvasWindow::onKey(int32_t wxKey, bool isDown, int32_t repeatCount, bool shift) {
    // Events with a repeat count other than 1 skip the virtual children and go to the base class.
    if (m_virtualParent->hasChildren() && repeatCount == 1) {
        P<IKeyboardManager> manager = getGlobal<IKeyboardManager>();
        auto* keyboard = castTo<vesk::win32::IWin32KeyboardManager>(manager.get());
        const int32_t code = keyboard ? keyboard->getKeyCodeFromWxKey(wxKey) : 0;
        // Code 0 means no usable key code, and the key is left to the base class, as is one the
        // children do not take.
        if (code != 0) {
            auto event = create<CKeyEvent>(ownerAsSource().get(), isDown ? 0 : 1, code);
            if (m_virtualParent->dispatchKeyEvent(event.get())) return true;
        }
    }
    return CCoreWindow::onKey(wxKey, isDown, repeatCount, shift);
}

P<ICoreCanvasWindow> CCoreCanvasWindowFactory::create(IWindow* window, IValueList*, bool) {
    // wxWANTS_CHARS lets Tab, Enter and the arrow keys arrive here instead of being used for
    // dialog navigation; wxCLIP_CHILDREN keeps painting off real child windows.
    return createChildCoreWindow<CCoreCanvasWindow, ICanvasWindow>(
        window, m_system, wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE | wxCLIP_CHILDREN);
}

}  // namespace vesk::gui::win32
