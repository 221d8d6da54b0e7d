/*
 * Shows one image centred on a flat background, at its own size or scaled to the window with its
 * aspect kept. The constructor copies the owner's settings; the setters later replace them without
 * causing a repaint. Layout asks for a preferred size and may have a proposed size cut to the
 * image, and painting runs the same size calculation again to place the picture.
 */
#include "vesk/gui/win32/CoreImageDisplay.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include "vesk/gui/win32/CoreCanvasWindow.h"
#include "vesk/gui/win32/DCDraw.h"
#include "vesk/gui/win32/WindowSystem.h"

namespace vesk::gui::win32 {

CCoreImageDisplay::CCoreImageDisplay(IImageDisplay* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true) {
    m_image = owner->getImage();
    m_scaleToFit = owner->isScaleToFit();
    m_freeAspect = owner->isFreeAspect();
    // wx then erases nothing before a paint, so paintInto has to cover the whole client area
    // itself.
    hwnd->SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CSize CCoreImageDisplay::fittedSize(const CSize& available, IImage* image, bool scaleToFit) {
    if (!image) return CSize{};
    const CImageSize size = image->getSize();
    if (!scaleToFit || size.width <= 0 || size.height <= 0) return CSize{size.width, size.height};
    if (available.height <= 0) return CSize{available.width, 0};
    const double aspect = double(size.width) / double(size.height);
    if (double(available.width) / double(available.height) > aspect)
        return CSize{int32_t(available.height * aspect + 0.5), available.height};
    return CSize{available.width, int32_t(available.width / aspect + 0.5)};
}

CSizeHint CCoreImageDisplay::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    if (!m_image || m_scaleToFit) return CSizeHint{0, 0, true, true};
    const CImageSize size = m_image->getSize();
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreImageDisplay::constrainSize(CSize& size) {
    if (!m_freeAspect) size = fittedSize(size, m_image.get(), m_scaleToFit);
}

uint32_t CCoreImageDisplay::backgroundColour() {
    CColor own;
    return getBackgroundColor(own) ? own.getValue() : 0xC0C0C0u;
}

void CCoreImageDisplay::paintInto(IDraw* draw, const CSize& window) {
    const uint32_t background = backgroundColour();
    if (!m_image) {
        draw->setColour(background);
        draw->fillRect(CRect{0, 0, window.width, window.height});
        return;
    }
    P<CDoubleBuffer> buffer;
    IDraw* target = draw;
    // A picture with transparency needs the background under it first; the buffer keeps that
    // two-step drawing off the screen.
    if (!m_image->isOpaque() && windowSystem()) {
        buffer = windowSystem()->getDoubleBuffer(getHWND(), draw);
        target = buffer.get();
        target->setColour(background);
        target->fillRect(target->getClipRect());
    }
    const CSize fitted = fittedSize(window, m_image.get(), m_scaleToFit);
    const int32_t x = (window.width - fitted.width) / 2, y = (window.height - fitted.height) / 2;
    const CImageSize size = m_image->getSize();
    if (fitted.width == size.width && fitted.height == size.height)
        target->drawImage(CPoint{x, y}, m_image.get(), nullptr);
    else
        target->drawImageScaled(CRect{x, y, fitted.width, fitted.height}, m_image.get(), nullptr);
    if (buffer) {
        buffer->copyTo(draw);
        windowSystem()->releaseDoubleBuffer(buffer.get());
        return;
    }
    // The picture is already drawn, so just the margins are filled. In a window 301 wide a fitted
    // width of 200 gives x = 50, and the right strip takes the remaining 51.
    draw->setColour(background);
    if (x > 0) draw->fillRect(CRect{0, 0, x, window.height});
    if (y > 0) draw->fillRect(CRect{0, 0, window.width, y});
    if (x + fitted.width != window.width) draw->fillRect(CRect{x + fitted.width, 0, window.width - x - fitted.width, window.height});
    if (y + fitted.height != window.height)
        draw->fillRect(CRect{0, y + fitted.height, window.width, window.height - y - fitted.height});
}

bool CCoreImageDisplay::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_PAINT && getHWND() && event.GetEventObject() == getHWND()) {
        // Made even when the update box is empty: on Windows the paint DC validates the region,
        // and without it paint messages would keep coming.
        wxPaintDC dc(getHWND());
        const wxRect box = getHWND()->GetUpdateRegion().GetBox();
        if (box.width > 0 && box.height > 0) {
            auto draw = create<CDCDraw>(&dc, CRect{box.x, box.y, box.width, box.height}, backgroundColour());
            const CDCDrawDetacher detacher(draw.get());
            const wxSize size = getHWND()->GetClientSize();
            paintInto(draw.get(), CSize{size.x, size.y});
            draw->flush();
        }
        return true;
    }
    return CCoreWindow::handleMessage(event);
}

// The picture is centred, so a resize moves it and the whole window must be repainted.
P<ICoreImageDisplay> CCoreImageDisplayFactory::create(IWindow* window, IValueList*, bool) {
    return createChildCoreWindow<CCoreImageDisplay, IImageDisplay>(window, m_system, wxFULL_REPAINT_ON_RESIZE);
}

}  // namespace vesk::gui::win32
