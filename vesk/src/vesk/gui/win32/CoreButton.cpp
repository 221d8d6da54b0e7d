/*
 * Turns mouse input on two kinds of button into clicks, and paints the image button pixel by
 * pixel. The native button waits for wxEVT_BUTTON, while the image button works out its clicks
 * from press, release and capture; both end in fireClick. For the image button, mouse events
 * change the pressed and hot flags and ask for a redraw. The paint event then turns the flags into
 * state bits, has render compose a surface and copies that surface to the window. Size computation
 * and drawing share the same edge and theme measures, so a change to one has to be matched in the
 * other.
 */
#include "vesk/gui/win32/CoreButton.h"

#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/control.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/renderer.h>

#include <algorithm>
#include <string>

#include "vesk/gui/win32/DCDraw.h"
#include "vesk/gui/win32/NativeControl.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/gui/win32/WxText.h"
#include "vesk/win32/MessageWindow.h"

namespace vesk::gui::win32 {

namespace {
// The search resumes behind the inserted text, otherwise replacing "&" by "&&" would find its own
// output for ever: "a&b" becomes "a&&b" and the search goes on at index 3. The text searched for
// must not be empty.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}
int32_t edgeX() { return systemMetric(wxSYS_EDGE_X, 2); }
int32_t edgeY() { return systemMetric(wxSYS_EDGE_Y, 2); }

// Packs red into the lowest byte and blue into the third, so red 255, green 128, blue 0 gives
// 0x0080FF.
uint32_t toColorRef(const wxColour& c) { return uint32_t(c.Red()) | (uint32_t(c.Green()) << 8) | (uint32_t(c.Blue()) << 16); }

// What the theme's push button puts around its content in a state: border plus padding.
GtkBorder themeFrame(GtkStateFlags state) {
    // The style is looked up through a widget path alone, so no real GtkButton has to exist. The
    // object name is what theme rules for "button" match on.
    GtkWidgetPath* path = gtk_widget_path_new();
    gtk_widget_path_append_type(path, GTK_TYPE_BUTTON);
    gtk_widget_path_iter_set_object_name(path, -1, "button");
    GtkStyleContext* context = gtk_style_context_new();
    gtk_style_context_set_path(context, path);
    // The state is set on the context before border and padding are read, so that both come from
    // the rules for that same state.
    gtk_style_context_set_state(context, state);
    GtkBorder border{}, padding{};
    gtk_style_context_get_border(context, state, &border);
    gtk_style_context_get_padding(context, state, &padding);
    g_object_unref(context);
    gtk_widget_path_unref(path);
    // GtkBorder holds gint16 fields in the order left, right, top, bottom; the sums are int and
    // need the casts inside braces.
    return GtkBorder{gint16(border.left + padding.left), gint16(border.right + padding.right),
                     gint16(border.top + padding.top), gint16(border.bottom + padding.bottom)};
}
}  // namespace

// ---- push button

CCoreButton::CCoreButton(IButton* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreWindow(owner, windowSystem, hwnd, true), m_owner(owner) {
    // Listeners may have been added to the owner before this core existed, so text and listener
    // entries are both taken over here.
    setText(owner->getText());
    copyListenerEntries(owner->getButtonListeners(), m_listeners);
}

// A null text is stored as an empty one. getText undoes the doubling, so "A&B" is held as "A&&B"
// and read back as "A&B".
void CCoreButton::setText(const String& text) {
    CCoreWindow::setText(String::fromStdString(replaceAll(text.isNull() ? std::string() : text.toStdString(), "&", "&&")));
}

String CCoreButton::rawText() { return CCoreWindow::getText(); }

String CCoreButton::getText() { return String::fromStdString(replaceAll(rawText().toStdString(), "&&", "&")); }

// With edges of 2 pixels, a text of 50 by 16 needs a button of 62 by 26.
CSize CCoreButton::getWindowSizeForContentSize(const CSize& size) {
    return CSize{size.width + 2 * edgeX() + 8, size.height + 2 * edgeY() + 6};
}

// Kind 2 is answered with -1 by -1 without measuring. Other kinds measure the text as shown, with
// single ampersands, because the doubled ones of rawText would make the button too wide.
CSizeHint CCoreButton::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    const CSize size = getWindowSizeForContentSize(getTextExtent(getText(), nullptr, 0, 0));
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreButton::fireClick() {
    // A listener or callback may drop the last outside reference to the owner; this one keeps it
    // alive until the loops are done.
    P<IBase> keep = P<IBase>::share(static_cast<IBase*>(m_owner));
    m_listeners.notifyNewestFirst([&](IButtonListener* listener) { listener->buttonClicked(m_owner); });
    for (const auto& callback : m_owner->getClickCallbacks()) callback(m_owner);
}

bool CCoreButton::handleMessage(wxEvent& event) {
    if (event.GetEventType() == wxEVT_BUTTON && getHWND() && event.GetEventObject() == getHWND()) fireClick();
    return CCoreWindow::handleMessage(event);
}

// ---- image button

CCoreImageButton::CCoreImageButton(IImageButton* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd)
    : CCoreButton(owner, windowSystem, hwnd), m_image(owner->getImage()) {
    // Background style PAINT tells wx that the paint handler fills the whole surface, so no
    // separate erase flickers before it.
    hwnd->SetBackgroundStyle(wxBG_STYLE_PAINT);
}

CRect CCoreImageButton::contentRect(const CRect& rect) {
    if (m_themed) {
        // The normal state's frame is used whatever the current state is, so text and image stay
        // in place when the button is pressed or highlighted.
        const GtkBorder frame = themeFrame(GTK_STATE_FLAG_NORMAL);
        return CRect{rect.x + frame.left, rect.y + frame.top, std::max(0, rect.width - frame.left - frame.right),
                     std::max(0, rect.height - frame.top - frame.bottom)};
    }
    // With edges of 2, a rectangle of 100 by 30 at the origin leaves 94 by 24 at 3,3. Rectangles
    // smaller than the frame give a size of 0, not a negative one.
    const int32_t dx = edgeX() + 1, dy = edgeY() + 1;
    return CRect{rect.x + dx, rect.y + dy, std::max(0, rect.width - 2 * dx), std::max(0, rect.height - 2 * dy)};
}

CSize CCoreImageButton::getWindowSizeForContentSize(const CSize& size) {
    if (!m_themed) return CSize{size.width + 2 * edgeX() + 8, size.height + 2 * edgeY() + 3};
    CSize out = size;
    // Themes may use different frames per state, so the largest wins: a content width of 40 with
    // frames of 16 normally and 18 when active gives 58.
    for (GtkStateFlags state : {GTK_STATE_FLAG_NORMAL, GTK_STATE_FLAG_INSENSITIVE, GTK_STATE_FLAG_PRELIGHT, GTK_STATE_FLAG_ACTIVE}) {
        const GtkBorder frame = themeFrame(state);
        out.width = std::max(out.width, size.width + frame.left + frame.right);
        out.height = std::max(out.height, size.height + frame.top + frame.bottom);
    }
    return out;
}

CSizeHint CCoreImageButton::computePreferredSize(int32_t kind) {
    if (kind == 2) return CSizeHint{-1, -1, true, true};
    CSize content = getTextExtent(getText(), nullptr, 0, 0);
    if (m_image) {
        const CImageSize image = m_image->getSize();
        // The gap of 2 is the one render puts between image and text. A text of 40 by 14 beside an
        // image of 16 by 16 makes 58 by 16.
        content = CSize{content.width + image.width + 2, std::max(content.height, image.height)};
    }
    const CSize size = getWindowSizeForContentSize(content);
    return CSizeHint{size.width, size.height, true, true};
}

void CCoreImageButton::setMouseInside(bool inside) {
    // Only leaving is handled here; the hot flag is set by a press or by motion in handleMessage.
    if (!inside && m_hot) {
        m_hot = false;
        redraw(nullptr, false);
    }
    CCoreButton::setMouseInside(inside);
}

uint32_t CCoreImageButton::parentBackground() {
    wxWindow* hwnd = getHWND();
    wxWindow* parent = hwnd ? hwnd->GetParent() : nullptr;
    return toColorRef(parent ? parent->GetBackgroundColour() : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
}

// Pressed needs the pointer over the button as well, so dragging off a themed button shows it
// released while the mouse is still held. Pressed and hot together give 6, which render draws as
// pressed.
int32_t CCoreImageButton::currentState() {
    wxWindow* hwnd = getHWND();
    int32_t state = 0;
    if (hwnd && !hwnd->IsEnabled()) state |= kDisabled;
    if (m_pressed && m_hot) state |= kPressed;
    if (m_hot && m_themed) state |= kHot;
    return state;
}

P<CDIBDraw> CCoreImageButton::render(const CSize& size, int32_t state) {
    auto draw = create<CDIBDraw>(CSize{std::max(size.width, 0), std::max(size.height, 0)});
    // A bitmap without width or height cannot be drawn on, so an empty surface is returned before
    // any wx object is made.
    if (size.width <= 0 || size.height <= 0) return draw;
    wxWindow* hwnd = getHWND();
    // 1. The push button of the system (or the generic one), drawn over the parent's colour.
    {
        wxBitmap bitmap(size.width, size.height, 24);
        wxMemoryDC memory(bitmap);
        const uint32_t under = parentBackground();
        memory.SetBackground(wxBrush(wxColour(under & 0xFF, (under >> 8) & 0xFF, (under >> 16) & 0xFF)));
        memory.Clear();
        int flags = 0;
        if (state & kDisabled) flags |= wxCONTROL_DISABLED;
        else if (state & kPressed) flags |= wxCONTROL_PRESSED;
        else if (state & kHot) flags |= wxCONTROL_CURRENT;
        else if ((state & kDefault) && m_themed) flags |= wxCONTROL_ISDEFAULT;
        wxRendererNative& renderer = m_themed ? wxRendererNative::Get() : wxRendererNative::GetGeneric();
        renderer.DrawPushButton(hwnd, memory, wxRect(0, 0, size.width, size.height), flags);
        // The bitmap has to leave the device context before its pixels are read.
        memory.SelectObject(wxNullBitmap);
        const wxImage picture = bitmap.ConvertToImage();
        const unsigned char* rgb = picture.GetData();
        P<IRGBAImage> target = draw->getImage();
        for (int32_t y = 0; y < size.height; ++y) {
            uint8_t* p = target->getFirstRow() + intptr_t(y) * target->getStride();
            for (int32_t x = 0; x < size.width; ++x, p += 4, rgb += 3) {
                // wxImage stores red, green, blue; the surface stores blue, green, red, alpha. The
                // 24-bit bitmap has no alpha, so each pixel is made opaque.
                p[0] = rgb[2];
                p[1] = rgb[1];
                p[2] = rgb[0];
                p[3] = 255;
            }
        }
        target->setOpaque(true);
    }
    // 2. The own background colour over it, as the owner asked.
    const CRect item{0, 0, size.width, size.height};
    CColor own;
    if (getBackgroundColor(own)) {
        const uint32_t before = draw->getColour();
        draw->setColour(own.getValue());
        draw->fillRect(item);
        draw->setColour(before);
    }
    const CRect content = contentRect(item);
    // 3. The text, left after the image or centred without one.
    const String text = getText();
    const CImageSize image = m_image ? m_image->getSize() : CImageSize{};
    if (!text.isNull() && !text.isEmpty()) {
        draw->setFont(getFont() ? getFont().get() : getDefaultFont().get());
        CColor foreground;
        const wxColour native = wxSystemSettings::GetColour((state & kDisabled) ? wxSYS_COLOUR_GRAYTEXT : wxSYS_COLOUR_BTNTEXT);
        draw->setColour(getForegroundColor(foreground) ? foreground.getValue() : toColorRef(native));
        CRect textRect = content;
        if (m_image) {
            // With content 94 wide and an image of 16, the text starts 18 further right and has 76
            // left.
            textRect.x += image.width + 2;
            textRect.width = std::max(0, textRect.width - image.width - 2);
        }
        draw->drawTextAligned(textRect, text, m_image ? 0.0 : 0.5, 0.5, true);
    }
    // 4. The image, clipped to the content.
    if (m_image) {
        draw->clip(content);
        // An image taller than the content gets a negative offset and sticks out evenly above and
        // below, where the clip cuts it.
        const int32_t top = content.y + (content.height - image.height) / 2;
        const int32_t left = (text.isNull() || text.isEmpty()) ? content.x + (content.width - image.width) / 2 : content.x;
        draw->drawImage(CPoint{left, top}, m_image.get(), nullptr);
        draw->unclip();
    }
    // paint reads the raw pixels straight after this call, so pending drawing has to be finished
    // here.
    draw->flush();
    return draw;
}

void CCoreImageButton::paint() {
    wxWindow* hwnd = getHWND();
    // The picture is made before the paint's device context and put on it in one piece; nothing of
    // ours keeps the context beyond this call.
    const wxSize size = hwnd->GetClientSize();
    P<CDIBDraw> picture = render(CSize{size.x, size.y}, currentState());
    // wx wants a wxPaintDC made in each paint handler, even if nothing is drawn, so it comes
    // before the test for an empty window.
    wxPaintDC dc(hwnd);
    if (size.x <= 0 || size.y <= 0) return;
    P<IRGBAImage> pixels = picture->getImage();
    // The image is left uncleared because the loops below write each of its pixels.
    wxImage out(size.x, size.y, false);
    unsigned char* rgb = out.GetData();
    for (int32_t y = 0; y < size.y; ++y) {
        const uint8_t* p = pixels->getFirstRow() + intptr_t(y) * pixels->getStride();
        for (int32_t x = 0; x < size.x; ++x, p += 4, rgb += 3) {
            rgb[0] = p[2];
            rgb[1] = p[1];
            rgb[2] = p[0];
        }
    }
    dc.DrawBitmap(wxBitmap(out), 0, 0, false);
}

bool CCoreImageButton::handleMessage(wxEvent& event) {
    wxWindow* hwnd = getHWND();
    if (!hwnd || event.GetEventObject() != hwnd) return CCoreButton::handleMessage(event);
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_PAINT) {
        try {
            // An exception must not travel through the toolkit's event loop, so it is reported and
            // the paint counts as handled.
            paint();
        } catch (...) {
            vesk::win32::reportCallbackError("image button paint", std::current_exception());
        }
        return true;
    }
    if (type == wxEVT_SYS_COLOUR_CHANGED) {
        // The theme is asked afresh at every paint.
        redraw(nullptr, false);
        return CCoreButton::handleMessage(event);
    }
    if (type == wxEVT_LEFT_DOWN) {
        m_pressed = true;
        m_hot = true;
        // The capture brings the release here even if the mouse has moved off the button by then.
        if (!hwnd->HasCapture()) hwnd->CaptureMouse();
        redraw(nullptr, false);
    } else if (type == wxEVT_LEFT_UP && m_pressed) {
        m_pressed = false;
        if (hwnd->HasCapture()) hwnd->ReleaseMouse();
        const wxPoint at = static_cast<wxMouseEvent&>(event).GetPosition();
        // The position is relative to the client area: in a button 100 wide, x from 0 to 99 is
        // inside. A release outside cancels the click.
        const bool inside = wxRect(hwnd->GetClientSize()).Contains(at);
        redraw(nullptr, false);
        const bool handled = CCoreButton::handleMessage(event);
        // Listeners run last, and the result was stored before, so no member is touched after code
        // that may have torn the button down.
        if (inside) fireClick();
        return handled;
    } else if (type == wxEVT_LEFT_DCLICK) {
        // A double click clicks once more.
        const bool handled = CCoreButton::handleMessage(event);
        fireClick();
        return handled;
    } else if (type == wxEVT_MOTION) {
        const wxPoint at = static_cast<wxMouseEvent&>(event).GetPosition();
        const bool inside = wxRect(hwnd->GetClientSize()).Contains(at);
        // Redraws only when the pointer crosses the border, not for each movement.
        if (m_themed && inside != m_hot) {
            m_hot = inside;
            redraw(nullptr, false);
        }
    } else if (type == wxEVT_LEAVE_WINDOW && m_hot && !m_pressed) {
        // While the button is pressed this branch is skipped; captured motion events keep the flag
        // up to date instead.
        m_hot = false;
        redraw(nullptr, false);
    } else if (type == wxEVT_MOUSE_CAPTURE_LOST) {
        // The capture is already gone, so there is nothing to release. A later button-up finds the
        // flag cleared and does not click.
        m_pressed = false;
    }
    return CCoreButton::handleMessage(event);
}

P<ICoreImageButton> CCoreImageButtonFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreImageButton, IImageButton>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        // Borderless because render draws the frame itself, and repainted in full on resize
        // because the picture depends on the whole client size.
        return new wxControl(parent, id, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE);
    });
}

P<ICoreButton> CCoreButtonFactory::create(IWindow* window, IValueList*, bool) {
    return createControlCore<CCoreButton, IButton>(window, m_system, [](wxWindow* parent, int32_t id) -> wxWindow* {
        // A real wxButton draws itself and sends wxEVT_BUTTON, which CCoreButton::handleMessage
        // turns into a click.
        return new wxButton(parent, id, wxEmptyString, wxPoint(0, 0), wxSize(0, 0));
    });
}

}  // namespace vesk::gui::win32
