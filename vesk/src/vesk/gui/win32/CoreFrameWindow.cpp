/*
 * Keeps a top-level wxFrame in step with its frame window: style, stacking, shape, opacity,
 * maximized state and closing. The constructor copies the owner's state; later setters go through
 * wx and in places straight to GTK or GDK. Size and move events first update the maximized flag
 * and the normal rectangle in followPlacement, then pass swallowRectChange, which holds them back
 * while a restore from maximized is under way. A close request asks the listeners, and only if
 * none objects are they told of the close and the frame destroyed. The factory either creates the
 * native frame or wraps an existing one.
 */
#include "vesk/gui/win32/CoreFrameWindow.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>
#include <wx/region.h>
#include <wx/utils.h>

#include <vector>

#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Localize.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/Scan.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/win32/IconFactory.h"

namespace vesk::gui::win32 {

namespace {
// Gives null for a missing window and for a top-level window that is no wxFrame, such as a dialog;
// callers test for it.
wxFrame* asFrame(wxWindow* hwnd) { return dynamic_cast<wxFrame*>(hwnd); }

// The image's alpha as a mask: nonzero alpha is inside.
std::vector<uint8_t> maskBytesOf(IImage* image, CImageSize& size) {
    // The size goes back to the caller even when no bytes do. Negative sides count as 0 in the
    // allocation, so such an image yields an empty mask.
    size = image->getSize();
    std::vector<uint8_t> bytes(size_t(std::max(size.width, 0)) * size_t(std::max(size.height, 0)));
    if (bytes.empty()) return bytes;
    P<IImageScan> scan = image->getScan(formatBGRA32());
    for (int32_t y = 0; y < size.height; ++y) {
        // Rows the scan does not deliver keep their initial 0 and so count as outside.
        if (!scan->nextRow()) break;
        const uint8_t* row = scan->getRow(0);
        // In BGRA order alpha is the fourth byte of a pixel: for x = 2 it is row[11].
        for (int32_t x = 0; x < size.width; ++x) bytes[size_t(y) * size_t(size.width) + size_t(x)] = row[x * 4 + 3];
    }
    return bytes;
}
}  // namespace

// ---- regions

bool CRegionCreator::createRegion(const CMask& mask, wxRegion& region) {
    m_converter.clear();
    m_converter.convert(mask);
    const int32_t count = m_converter.getRectCount();
    // False means that no shape is needed, and region is left untouched. A 10 by 10 mask that
    // converts to the one rectangle 0, 0, 10, 10 ends here.
    if (count == 1 && m_converter.getRect(0) == CRect{0, 0, mask.width, mask.height}) return false;
    region.Clear();
    for (int32_t i = 0; i < count; ++i) {
        const CRect r = m_converter.getRect(i);
        region.Union(wxRect(r.x, r.y, r.width, r.height));
    }
    return true;
}

// ---- the frame core window

CCoreFrameWindow::CCoreFrameWindow(IFrameWindow* frame, IWin32WindowSystem* windowSystem, wxWindow* hwnd,
                                   bool destroyWindowWithObject)
    : CCoreWindow(frame, windowSystem, hwnd, destroyWindowWithObject), m_frameWindow(frame) {
    // Without a frame window there is no state to copy, and the members keep their defaults.
    if (!m_frameWindow) return;
    setResizable(m_frameWindow->isResizable());
    setAlwaysOnTop(m_frameWindow->isAlwaysOnTop());
    m_windowShape = m_frameWindow->getShapeImage();
    applyShape(true);
    setOpacity(m_frameWindow->getOpacity());
    // Once the two differ, the negated flag is the owner's value. On a frame not yet shown this
    // only records the flag, and setVisible maximizes later.
    if (m_frameWindow->isMaximized() != m_maximized) setMaximized(!m_maximized);
    m_destroyAction = m_frameWindow->getCloseAction();
    copyListenerEntries(m_frameWindow->getCloseListeners(), m_frameListeners);
}

CCoreFrameWindow::~CCoreFrameWindow() { m_destroyAction.reset(); }

void CCoreFrameWindow::setResizable(bool resizable) {
    wxFrame* frame = asFrame(getHWND());
    if (!frame) return;
    long style = frame->GetWindowStyleFlag();
    // The maximize box comes back only for frame style 0, the one style that createNativeFrame
    // gives the default decorations. Turning resizing off removes both bits.
    if (resizable)
        style |= wxRESIZE_BORDER | (m_frameWindow && m_frameWindow->getFrameStyle() == 0 ? wxMAXIMIZE_BOX : 0);
    else
        style &= ~long(wxRESIZE_BORDER | wxMAXIMIZE_BOX);
    frame->SetWindowStyleFlag(style);
    if (GtkWidget* widget = frame->GetHandle()) gtk_window_set_resizable(GTK_WINDOW(widget), resizable);
}

void CCoreFrameWindow::setAlwaysOnTop(bool onTop) {
    wxFrame* frame = asFrame(getHWND());
    if (!frame) return;
    long style = frame->GetWindowStyleFlag();
    frame->SetWindowStyleFlag(onTop ? style | wxSTAY_ON_TOP : style & ~long(wxSTAY_ON_TOP));
    if (GtkWidget* widget = frame->GetHandle()) gtk_window_set_keep_above(GTK_WINDOW(widget), onTop);
}

void CCoreFrameWindow::setWindowShape(IImage* shape) {
    m_windowShape = shape;
    applyShape(true);
}

void CCoreFrameWindow::applyShape(bool force) {
    wxFrame* frame = asFrame(getHWND());
    // A foreign frame made without the shaped style cannot take a shape.
    if (!frame || !frame->HasFlag(wxFRAME_SHAPED)) return;
    // Without a shape only a forced call goes on to clear the frame. onSize passes false, so a
    // plain rectangular frame is not cleared and repainted on each resize.
    if (!m_windowShape && !force) return;
    wxRegion region;
    bool shaped = false;
    if (m_windowShape) {
        CImageSize size;
        const std::vector<uint8_t> bytes = maskBytesOf(m_windowShape.get(), size);
        if (size.width > 0 && size.height > 0) {
            CRegionCreator creator;
            // The mask points into bytes, which must outlive this call. If the result is false, or
            // the image is empty, the frame goes through the clearing below.
            shaped = creator.createRegion(CMask{size.width, size.height, bytes.data()}, region);
        }
    }
    if (shaped) {
        frame->SetShape(region);
        // GDK sends a toplevel's shape to its X window only while it repaints the window, and a shape that
        // only takes area away repaints nothing: on a frame already shown it would not arrive.
        frame->Refresh();
        return;
    }
    // wx forgets a shape once it has applied it, so its own clearing does nothing: clear it on the
    // frame's X window and on its drawing window, where wx put it.
    frame->SetShape(wxRegion());
    if (GtkWidget* widget = frame->GetHandle()) {
        if (GdkWindow* window = gtk_widget_get_window(widget)) gdk_window_shape_combine_region(window, nullptr, 0, 0);
    }
    if (GdkWindow* drawing = frame->GTKGetDrawingWindow()) gdk_window_shape_combine_region(drawing, nullptr, 0, 0);
    frame->Refresh();
}

void CCoreFrameWindow::setOpacity(double opacity) {
    // The comparison uses the value as it was passed, before clamping: 1.5 is stored as 1.5
    // although GTK receives 1.
    if (opacity == m_opacity) return;
    // With no window system or no native window the opacity is only recorded.
    if (windowSystem() && getHWND()) {
        // wx takes opacity only before a frame is shown; GTK takes it any time, as one byte of alpha.
        const double alpha = double(uint8_t(std::clamp(opacity, 0.0, 1.0) * 255)) / 255.0;
        // 0.5 becomes the byte 127, so GTK receives 127 / 255, about 0.498.
        if (GtkWidget* widget = getHWND()->GetHandle()) gtk_widget_set_opacity(widget, alpha);
    }
    m_opacity = opacity;
}

void CCoreFrameWindow::centerOnScreen() {
    if (!m_frameWindow) return;
    const CSize size = m_frameWindow->getSize();
    P<IWindowSystem> system = P<IWindowSystem>::share(windowSystem());
    // A frame wrapped by createForWindow is given no window system, so the global one supplies the
    // work area.
    if (!system) system = getGlobal<IWindowSystem>();
    const CRect area = system->getWorkArea();
    // For a work area of 1920 by 1050 starting at 0, 30, a frame of 800 by 600 goes to 560, 255.
    // The area's origin must be added, or panels at the top or left would shift the centre.
    m_frameWindow->setPosition(
        CPoint{(area.width - size.width) / 2 + area.x, (area.height - size.height) / 2 + area.y});
}

void CCoreFrameWindow::setMaximized(bool maximized) {
    if (maximized == m_maximized) return;
    wxFrame* frame = asFrame(getHWND());
    // A hidden frame is not touched; the flag alone is kept for setVisible to act on.
    if (frame && frame->IsShown()) {
        frame->Maximize(maximized);
        // The window manager answers later; the flag follows at once as the frame asked.
    }
    m_maximized = maximized;
}

void CCoreFrameWindow::setRect(const CRect& rect) {
    if (!m_maximized) return CCoreWindow::setRect(rect);
    // Flag, target and retries are set before the frame is restored, because the size and move
    // events that follow are judged by them in swallowRectChange.
    m_geometryChangeInProgress = true;
    m_geometryTarget = rect;
    m_geometryRetries = 3;
    setMaximized(false);
    CCoreWindow::setRect(rect);
}

void CCoreFrameWindow::setVisible(bool visible) {
    wxFrame* frame = asFrame(getHWND());
    if (visible && m_maximized && frame) {
        // setMaximized would return at once here, as the flag is already set, so the frame is
        // maximized directly. The literal true matters too: once the frame is shown,
        // followPlacement may rewrite m_maximized.
        frame->Show(true);
        frame->Maximize(true);
        return;
    }
    CCoreWindow::setVisible(visible);
}

void CCoreFrameWindow::toFront() {
    if (wxWindow* hwnd = getHWND()) hwnd->Raise();
}

// ---- events

void CCoreFrameWindow::followPlacement() {
    wxFrame* frame = asFrame(getHWND());
    if (!frame) return;
    // A hidden frame keeps the flag it was asked for; reading the native state then would lose a
    // request that setVisible has yet to carry out.
    if (frame->IsShown()) m_maximized = frame->IsMaximized();
    // Maximized and iconized rectangles are kept out, so m_normalRect stays the one to restore to.
    if (!m_maximized && !frame->IsIconized()) m_normalRect = getRect();
}

bool CCoreFrameWindow::swallowRectChange() {
    if (!m_geometryChangeInProgress) return false;
    wxFrame* frame = asFrame(getHWND());
    // Reaching the target ends the waiting, though the event that shows it is still swallowed.
    // Otherwise the frame is placed again, at most three times for one setRect; events that arrive
    // while it is still maximized do not use up a try.
    if (getRect() == m_geometryTarget || !frame) {
        m_geometryChangeInProgress = false;
    } else if (!frame->IsMaximized() && m_geometryRetries-- > 0) {
        // The window manager's restore came after our placement: place the frame once more.
        CCoreWindow::setRect(m_geometryTarget);
    }
    return true;
}

bool CCoreFrameWindow::onSize() {
    followPlacement();
    if (getHWND()) {
        // The deferred call uses this after the handler has returned, so it carries a reference
        // that keeps the object alive until then.
        P<IBase> keep = P<IBase>::share(static_cast<IWin32CoreWindow*>(this));
        getHWND()->CallAfter([this, keep] { applyShape(false); });
    }
    // A swallowed change does not reach the base class handler. The flag and normal rectangle are
    // already updated, and the shape is already queued.
    if (swallowRectChange()) return false;
    return CCoreWindow::onSize();
}

bool CCoreFrameWindow::onMove() {
    followPlacement();
    if (swallowRectChange()) return false;
    return CCoreWindow::onMove();
}

bool CCoreFrameWindow::onDestroy() {
    if (m_destroyAction) {
        // The close action is handed to the system and not run in this handler; the base class
        // handling follows either way.
        if (P<ISystem> system = getGlobal<ISystem>()) system->postAction(m_destroyAction.get());
    }
    return CCoreWindow::onDestroy();
}

bool CCoreFrameWindow::handleMessage(wxEvent& event) {
    wxWindow* hwnd = getHWND();
    if (hwnd && event.GetEventObject() == hwnd) {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_CLOSE_WINDOW) {
            auto& close = static_cast<wxCloseEvent&>(event);
            // True means that a listener refused, so this is the branch where the frame stays. The
            // veto is passed to wx only if the event allows one.
            if (requestClose()) {
                if (close.CanVeto()) close.Veto();
                return true;
            }
            // Agreed: the frame goes as the toolkit's own close would take it.
            hwnd->Destroy();
            // wx deletes a destroyed top-level window during idle processing. Waking the idle loop
            // makes that happen without waiting for another event.
            wxWakeUpIdle();
            return true;
        }
        // Only the state is updated here; the event still goes on to the base class.
        if (type == wxEVT_MAXIMIZE) followPlacement();
    }
    return CCoreWindow::handleMessage(event);
}

bool CCoreFrameWindow::closeVetoed() {
    bool vetoed = false;
    IFrameWindow* frame = m_frameWindow;
    // After the first refusal the older listeners are still visited but no longer asked.
    m_frameListeners.notifyNewestFirst([&](IFrameWindowListener* l) {
        if (!vetoed && !l->requestClose(frame)) vetoed = true;
    });
    return vetoed;
}

void CCoreFrameWindow::tellClosed() {
    IFrameWindow* frame = m_frameWindow;
    m_frameListeners.notifyNewestFirst([&](IFrameWindowListener* l) { l->closed(frame); });
}

bool CCoreFrameWindow::requestClose() {
    // The listeners hear closed only after all of them have agreed, so none is told of a close
    // that another then stops.
    if (closeVetoed()) return true;
    tellClosed();
    return false;
}

// ---- creation

wxWindow* ownerNativeWindow(IFrameWindow* frame) {
    // A missing frame, owner or core window gives null, and the new frame is then created without
    // a parent.
    P<IWindow> owner = frame ? frame->getOwner() : nullptr;
    if (!owner) return nullptr;
    P<ICoreWindow> core = owner->getCoreWindow();
    if (!core) return nullptr;
    return castTo<IWin32CoreWindow>(core.get())->getHWND();
}

wxWindow* createNativeFrame(IFrameWindow* frame, wxWindow* parent, IValueList* options, bool skipOptions) {
    // Frame style 0 gets the normal decorations, other styles no border. wxFRAME_SHAPED must be
    // given here, because applyShape ignores a frame without it.
    const long style = (frame->getFrameStyle() == 0 ? wxDEFAULT_FRAME_STYLE : wxBORDER_NONE) | wxCLIP_CHILDREN | wxFRAME_SHAPED;
    auto* native = new wxFrame();
    if (!native->Create(parent, wxID_ANY, wxString(), wxPoint(0, 0), wxSize(0, 0), style)) {
        // Create failed, so there is no native window to take down and the object is deleted
        // directly.
        delete native;
        throw CError(localize(u"vesk.gui.win32.CreateWindowError", u"Error creating window."));
    }
    if (!skipOptions && options) {
        if (P<IURI> icon = options->getURI(u"iconURI", nullptr)) {
            wxIconBundle icons;
            // Each size that loads joins the bundle and a failed one is skipped. If neither loads,
            // SetIcons is not called.
            for (auto load : {&vesk::win32::loadLargeIcon, &vesk::win32::loadSmallIcon}) {
                const vesk::win32::IconHandle handle = load(*icon, vesk::win32::kLoadShared);
                if (handle) icons.AddIcon(vesk::win32::toWxIcon(handle));
            }
            if (!icons.IsEmpty()) native->SetIcons(icons);
        }
        // "menuURI": menus are no resources here, so nothing loads and the frame goes without.
    }
    return native;
}

namespace {
P<ICoreFrameWindow> makeFrameCore(IWindow* window, IWin32WindowSystem* system, wxWindow* parent, IValueList* options,
                                  bool flag) {
    auto* frame = castTo<IFrameWindow>(static_cast<IBase*>(window));
    wxWindow* hwnd = createNativeFrame(frame, parent, options, flag);
    try {
        return create<CCoreFrameWindow>(frame, system, hwnd, true);
    } catch (...) {
        // The core object takes over the frame only once it is constructed; if that throws, the
        // frame has to be destroyed here.
        hwnd->Destroy();
        throw;
    }
}
}  // namespace

P<ICoreFrameWindow> CCoreFrameWindowFactory::create(IWindow* window, IValueList* options, bool flag) {
    auto* frame = castTo<IFrameWindow>(static_cast<IBase*>(window));
    return makeFrameCore(window, m_system, ownerNativeWindow(frame), options, flag);
}

P<ICoreFrameWindow> CCoreFrameWindowFactory::createOwned(IWindow* window, intptr_t ownerHandle) {
    // The handle is a wxWindow pointer in integer form, and 0 means no parent. There are no
    // options, so no icon is loaded.
    return makeFrameCore(window, m_system, reinterpret_cast<wxWindow*>(ownerHandle), nullptr, true);
}

P<ICoreFrameWindow> CCoreFrameWindowFactory::createForWindow(intptr_t hwnd, IWindow* window) {
    auto* native = reinterpret_cast<wxWindow*>(hwnd);
    // Checked before anything is wrapped: a null handle or a child window raises the argument
    // error.
    if (!native || !native->IsTopLevel()) throw CInvalidArgError(u"hwnd", u"createForWindow", this);
    auto* frame = castTo<IFrameWindow>(static_cast<IBase*>(window));
    // The false leaves the native frame to its creator: it is not destroyed together with the core
    // object.
    return vesk::create<CCoreFrameWindow>(frame, nullptr, native, false);
}

}  // namespace vesk::gui::win32
