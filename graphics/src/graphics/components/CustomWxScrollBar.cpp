/*
 * Keeps a scroll position and lets the pointer change it, while two derived bars supply the look.
 * The base class turns presses and motion into a new position, repaints and sends a
 * wxEVT_SCROLL_CHANGED event. It gets the arrow size and the drawing from the derived class
 * through getArrowSize and paint. Both bars draw the thumb where getThumbPixels puts it, the same
 * place the pointer handlers test. CCustomWxScrollBar loads its bitmaps once in the constructor
 * and throws if that fails, whereas the skinned bar asks its provider while painting, falls back
 * to plain colours and caches the arrows and the thumb.
 */
#include "graphics/components/CustomWxScrollBar.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include <algorithm>

#include "graphics/ImagePainter.h"
#include "graphics/SkinManager.h"
#include "vesk/Exception.h"
#include "vesk/Pathes.h"
#include "vesk/URI.h"
#include "vesk/ValueList.h"
#include "vesk/gui/ImageManager.h"
#include "vesk/gui/PixelFormat.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics {

// ---- the scroll model ----

CCustomWxScrollBarBase::CCustomWxScrollBarBase(wxWindow* parent, wxWindowID id, bool vertical)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, 0, "panel"), m_vertical(vertical) {
    // wxAutoBufferedPaintDC in onPaint requires this style. The background is not erased
    // beforehand, so each paint has to fill the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CCustomWxScrollBarBase::onPaint, this);
    Bind(wxEVT_ENTER_WINDOW, [this](wxMouseEvent&) {
        m_pointerInside = true;
        Refresh();
    });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent&) {
        m_pointerInside = m_increaseHovered = m_decreaseHovered = m_thumbHovered = false;
        Refresh();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { handleLeftDown(e.GetPosition()); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { handleLeftUp(); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { handleMotion(e.GetPosition()); });
    // Without a call to Skip the wheel event ends here and does not move the bar.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    // wx expects a window that captures the mouse to handle the loss of the capture. It is already
    // gone at this point, so only the drag ends and ReleaseMouse must not be called.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
}

// The page size is only kept for GetPageSize; handleLeftDown takes its steps from the thumb size.
void CCustomWxScrollBarBase::SetScrollbar(int position, int thumbSize, int range, int pageSize, bool) {
    m_position = position;
    m_thumbSize = thumbSize;
    m_range = range;
    m_pageSize = pageSize;
}

void CCustomWxScrollBarBase::SetThumbPosition(int position) {
    // The lower bound is applied last, so a thumb larger than the range gives 0: with range 50 and
    // thumb 80 the upper bound is -30, which becomes 0. No event is sent; a caller that wants one
    // calls sendScrollChanged.
    m_position = std::max(0, std::min(position, m_range - m_thumbSize));
    Refresh();
}

int CCustomWxScrollBarBase::barLength() const {
    const wxSize s = GetClientSize();
    return m_vertical ? s.GetHeight() : s.GetWidth();
}

int CCustomWxScrollBarBase::arrowLength() {
    const wxSize a = getArrowSize();
    return vesk::gui::dpiScale(m_vertical ? a.GetHeight() : a.GetWidth());
}

void CCustomWxScrollBarBase::getThumbPixels(int& start, int& end) {
    // Guards the divisions below; an empty range gets a one pixel thumb at the start of the bar.
    if (m_range == 0) {
        start = 0;
        end = 1;
        return;
    }
    const int a = arrowLength();
    const int t = barLength() - 2 * a;
    // The track is the bar without its two arrows, and range units are scaled onto it. With a bar
    // of 200, arrows of 18, range 100, position 25 and thumb size 50, the track is 164, the thumb
    // starts at 18 + 41 = 59 and ends at 59 + 82 = 141.
    start = a + int(double(t) * m_position / m_range);
    end = int(double(t) * m_thumbSize / m_range + start);
}

void CCustomWxScrollBarBase::sendScrollChanged() {
    wxScrollEvent event(wxEVT_SCROLL_CHANGED, GetId(), m_position, m_vertical ? wxVERTICAL : wxHORIZONTAL);
    // The handlers run before this returns, so they may already read or change the bar when the
    // caller goes on.
    GetEventHandler()->ProcessEvent(event);
}

void CCustomWxScrollBarBase::handleLeftDown(const wxPoint& at) {
    int start, end;
    getThumbPixels(start, end);
    const int p = along(at);
    // Distance from the pointer to the thumb's start, which handleMotion adds back so that the
    // thumb keeps its place under the pointer. A press at 70 on a thumb starting at 59 stores -11.
    m_dragOffset = start - p;
    // A tenth of the thumb size, but at least 1: a thumb of 50 steps by 5, one of 15 by 1.
    const int step = m_thumbSize / 10 < 2 ? 1 : m_thumbSize / 10;
    const int b = arrowLength();
    // The arrows are tested before the track. A press beside the thumb moves by one thumb size,
    // and a press on the thumb leaves the position alone.
    if (p < b) SetThumbPosition(m_position - step);
    else if (barLength() - p < b) SetThumbPosition(m_position + step);
    else if (p < start) SetThumbPosition(m_position - m_thumbSize);
    else if (p > end) SetThumbPosition(m_position + m_thumbSize);
    m_dragging = true;
    sendScrollChanged();
    // The capture keeps motion and the button's release coming when the pointer leaves the bar.
    // The test avoids a second capture, since wx stacks them and each needs its own release.
    if (!HasCapture()) CaptureMouse();
    Refresh();
}

void CCustomWxScrollBarBase::handleLeftUp() {
    m_dragging = false;
    Refresh();
    // A release can arrive without a capture, for instance after it was lost, and ReleaseMouse
    // asserts in that case.
    if (HasCapture()) ReleaseMouse();
}

void CCustomWxScrollBarBase::handleMotion(const wxPoint& at) {
    const wxSize arrow = getArrowSize();
    const int w = vesk::gui::dpiScale(arrow.GetWidth()), h = vesk::gui::dpiScale(arrow.GetHeight());
    const wxSize size = GetClientSize();
    int start, end;
    getThumbPixels(start, end);
    const bool decrease = wxRect(0, 0, w, h).Contains(at);
    // Measured from the bottom right corner, so one expression serves the lower arrow of a
    // vertical bar and the right arrow of a horizontal one.
    const bool increase = wxRect(size.GetWidth() - w, size.GetHeight() - h, w, h).Contains(at);
    const int p = along(at);
    const bool thumb = p >= start && p < end;
    // Motion events come in quick succession, so a plain hover repaints only when one of the three
    // flags changes.
    const bool changed = decrease != m_decreaseHovered || increase != m_increaseHovered || thumb != m_thumbHovered;
    m_decreaseHovered = decrease;
    m_increaseHovered = increase;
    m_thumbHovered = thumb;
    if (changed) Refresh();
    if (!m_dragging) return;
    const int track = barLength() - 2 * arrowLength();
    // A bar no longer than its two arrows has no track to drag along.
    if (track <= 0) return;
    // The inverse of getThumbPixels. With the track of 164 and range 100 from there and an offset
    // of -11, a pointer at 80 gives (80 - 11 - 18) / 164 * 100, cut to 31. Positions beyond either
    // end are clamped on the next line.
    const int position = int(double(p + m_dragOffset - arrowLength()) / track * m_range);
    m_position = std::max(0, std::min(position, m_range - m_thumbSize));
    Refresh();
    sendScrollChanged();
    Refresh();
    // Paints at once instead of waiting for the event loop, so the thumb keeps up with the
    // pointer.
    Update();
}

void CCustomWxScrollBarBase::onPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    paint(dc);
}

// ---- drawn from "scrollbar.xml" ----

namespace {
void loadPart(wxXmlNode* node, CCustomWxScrollBar::Part& part, const wxString& folder) {
    const wxString normal = node->GetAttribute("normal");
    const wxString hover = node->GetAttribute("hover");
    if (normal.empty() || hover.empty()) throw vesk::CError(vesk::String("could not find normal and hover bitmaps"));
    // Silences wx's own messages about unreadable images; the caller learns of a failure through
    // the exception alone.
    wxLogNull quiet;
    wxImage normalImage, hoverImage;
    if (!wxFileName(folder, normal).FileExists() || !normalImage.LoadFile(wxFileName(folder, normal).GetFullPath()))
        throw vesk::CError(vesk::String("could not load normal image file"));
    if (!wxFileName(folder, hover).FileExists() || !hoverImage.LoadFile(wxFileName(folder, hover).GetFullPath()))
        throw vesk::CError(vesk::String("could not load hover image file"));
    wxXmlNode* margins = nullptr;
    // The loop does not stop at a match, so the last scaleMargins element counts.
    for (wxXmlNode* c = node->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == "scaleMargins") margins = c;
    // A part with margins keeps the pixel size of its file, and paint hands the margins on with
    // it. A part without them is scaled for the display's DPI here, once, at load time.
    if (margins) {
        auto attr = [margins](const char* name) {
            long v = 0;
            margins->GetAttribute(name, "0").ToLong(&v);
            return int(v);
        };
        part.margins = CScaleMargins::fromInts(attr("left"), attr("top"), attr("right"), attr("bottom"));
    } else {
        auto scale = [](wxImage& image) {
            const int w = vesk::gui::dpiScale(image.GetWidth()), h = vesk::gui::dpiScale(image.GetHeight());
            // An image whose width is unchanged by scaling is left untouched, which spares it a
            // needless resampling.
            if (w != image.GetWidth() && w > 0 && h > 0) image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
        };
        scale(normalImage);
        scale(hoverImage);
    }
    part.normal = wxBitmap(normalImage, 32);
    part.hover = wxBitmap(hoverImage, 32);
}
}  // namespace

void CCustomWxScrollBar::readSkin(const wxString& file, bool vertical, Part parts[4]) {
    wxLogNull quiet;
    wxXmlDocument document;
    if (!wxFileName(file).FileExists() || !document.Load(file))
        throw vesk::CError(vesk::String("could not load skin file document for graphics::CCustomWxScrollBar"));
    wxXmlNode* root = document.GetRoot();
    if (!root) return;
    wxXmlNode* orientation = nullptr;
    for (wxXmlNode* c = root->GetChildren(); c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == (vertical ? "vertical" : "horizontal")) orientation = c;
    // The order must match the enum kBackground, kThumb, kDecrease, kIncrease, because the index
    // found here is also the index into parts.
    static const char* const kNames[4] = {"background", "thumb", "decreaseButton", "increaseButton"};
    wxXmlNode* nodes[4] = {};
    if (orientation)
        for (wxXmlNode* c = orientation->GetChildren(); c; c = c->GetNext())
            for (int i = 0; i < 4; ++i)
                if (c->GetType() == wxXML_ELEMENT_NODE && c->GetName() == kNames[i]) nodes[i] = c;
    // A missing orientation element leaves all four nodes null and ends in this error too. The
    // check comes before any bitmap is read, so parts is still unchanged when it throws.
    for (wxXmlNode* n : nodes)
        if (!n)
            throw vesk::CError(
                vesk::String("skin file node for graphics::CCustomWxScrollbar does not contain all needed graphic nodes"));
    // Bitmap names in the skin file are relative to the folder the file lies in.
    const wxString folder = wxFileName(file).GetPath();
    for (int i = 0; i < 4; ++i) loadPart(nodes[i], parts[i], folder);
}

namespace {
wxString skinFilePath() {
    vesk::P<CSkinManager>& manager = vesk::getGlobal<CSkinManager>();
    // Without a skin manager the path is empty, and readSkin then throws because no such file
    // exists.
    return manager ? manager->getSkinFile("scrollbar.xml").GetFullPath() : wxString();
}
}  // namespace

CCustomWxScrollBar::CCustomWxScrollBar(wxWindow* parent, wxWindowID id, bool vertical)
    : CCustomWxScrollBarBase(parent, id, vertical) {
    // On an error the window base's destructor takes the half-built window out of its parent.
    readSkin(skinFilePath(), vertical, m_parts);
}

CCustomWxScrollBar::~CCustomWxScrollBar() = default;

wxSize CCustomWxScrollBar::getArrowSize() {
    // The increase button's normal bitmap sets the size for both arrows.
    const wxBitmap& b = m_parts[kIncrease].normal;
    return b.IsOk() ? b.GetSize() : wxSize(0, 0);
}

void CCustomWxScrollBar::paint(wxDC& dc) {
    const wxSize s = GetClientSize();
    // The shorter side c gives the square cell in which each arrow is centred.
    const int w = s.GetWidth(), h = s.GetHeight(), c = std::min(w, h);
    dc.SetBrush(*wxBLACK_BRUSH);
    dc.SetPen(*wxBLACK_PEN);
    dc.DrawRectangle(0, 0, w, h);
    CImagePainterDC painter(&dc, 1);
    auto stretch = [&](const Part& part, bool hovered, const CRectD& r) {
        if (part.normal.IsOk()) painter.paint(r, part.normal, part.margins, 1.0);
        if (hovered && part.hover.IsOk()) painter.paint(r, part.hover, part.margins, 1.0);
    };
    auto centred = [&](const Part& part, bool hovered, int x, int y) {
        // The hover bitmap is drawn over the normal one, not in place of it, so it may be partly
        // transparent.
        for (const wxBitmap* b : {&part.normal, hovered ? &part.hover : nullptr}) {
            if (!b || !b->IsOk()) continue;
            dc.DrawBitmap(*b, x + (c - b->GetWidth()) / 2, y + (c - b->GetHeight()) / 2, true);
        }
    };
    stretch(m_parts[kBackground], isPointerInside(), CRectD(0, 0, w, h));
    centred(m_parts[kDecrease], isDecreaseHovered(), 0, 0);
    // One of the two offsets is 0 for either orientation: a vertical bar of 17 by 200 puts this
    // cell at (0, 183).
    centred(m_parts[kIncrease], isIncreaseHovered(), w - c, h - c);
    int start, end;
    getThumbPixels(start, end);
    const CRectD thumb = isVertical() ? CRectD(0, start, w, end - start) : CRectD(start, 0, end - start, h);
    if (thumb.width > 0 && thumb.height > 0) stretch(m_parts[kThumb], isThumbHovered(), thumb);
}

void rescaleImageToFit(wxImage& image, const wxSize& size) {
    if (!image.IsOk() || image.GetHeight() == 0) return;
    const double r = double(image.GetWidth()) / image.GetHeight();
    const double w = size.GetWidth(), h = size.GetHeight();
    // Tests whether the full width would make the image too high. A 200 by 100 image in a 100 by
    // 30 box would need height 50, so the height decides and it becomes 60 by 30; in a 100 by 100
    // box the width decides and it becomes 100 by 50.
    if (w / r > h)
        image.Rescale(int(r * h + 0.5), int(h + 0.5), wxIMAGE_QUALITY_NORMAL);
    else
        image.Rescale(int(w + 0.5), int(w / r + 0.5), wxIMAGE_QUALITY_NORMAL);
}

// ---- drawn from a skin provider ----

namespace components {

namespace {
// One applier for the whole program. Only the constructor calls it, so setting another affects
// bars created afterwards.
CCustomWxScrollBarSkinned::SkinApplier g_applier = nullptr;

wxColour providerColour(vesk::gui::IBaseSkinProvider* provider, int id, const wxColour& fallback) {
    if (!provider) return fallback;
    try {
        const uint32_t v = provider->getColour(id);
        // Red sits in the lowest byte and the top byte is ignored: 0x00C8E6FA gives red 250, green
        // 230, blue 200.
        return wxColour((unsigned char)(v & 0xFF), (unsigned char)((v >> 8) & 0xFF), (unsigned char)((v >> 16) & 0xFF));
    } catch (const std::exception&) {
        return fallback;
    }
}

int providerSize(vesk::gui::IBaseSkinProvider* provider, int id, int fallback) {
    if (!provider) return fallback;
    try {
        return provider->getSize(id);
    } catch (const std::exception&) {
        // A provider that throws must not break off a paint or a pointer handler, so the fallback
        // is used instead.
        return fallback;
    }
}

// Through the program's image manager, whose loaders read the skins' drawings (SVG) at the asked size;
// width and height 0 keep the file's own size. False when no loader reads the file.
bool loadThroughImageManager(const vesk::IURI& uri, int width, int height, wxImage& out) {
    vesk::P<vesk::gui::IImageManager>& manager = vesk::getGlobal<vesk::gui::IImageManager>();
    if (!manager) return false;
    vesk::P<vesk::CValueList> options;
    if (width > 0 && height > 0) {
        options = vesk::create<vesk::CValueList>();
        options->setInt(vesk::String(u"width"), width);
        options->setInt(vesk::String(u"height"), height);
    }
    vesk::P<vesk::gui::IImage> loaded;
    try {
        loaded = manager->tryLoad(uri, vesk::PFrail<vesk::IValueList>(options.get(), true));
    } catch (const std::exception&) {
        return false;
    }
    // An image that does not offer RGBA pixels counts as not loaded, which sends loadProviderImage
    // on to wx's readers.
    auto* rgba = loaded ? dynamic_cast<vesk::gui::IRGBAImage*>(loaded.get()) : nullptr;
    if (!rgba) return false;
    const vesk::gui::CImageSize size = rgba->getSize();
    if (size.width <= 0 || size.height <= 0) return false;
    // Has to agree with the copy loop below, which takes bytes 0 to 3 of each pixel as red, green,
    // blue and alpha.
    const vesk::gui::CRGBAPixelFormat format(32, 8, 0, 8, 8, 8, 16, 8, 24);
    vesk::P<vesk::gui::IImageScan> scan = rgba->getScan(format);
    if (!scan) return false;
    wxImage image(int(size.width), int(size.height), false);
    // wxImage holds alpha in a plane of its own, so every source pixel is split into three colour
    // bytes and one alpha byte.
    image.InitAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int y = 0; y < int(size.height) && scan->nextRow(); ++y) {
        const uint8_t* row = scan->getRow(0);
        for (int x = 0; x < int(size.width); ++x) {
            const size_t i = size_t(y) * size.width + x;
            rgb[3 * i] = row[4 * x];
            rgb[3 * i + 1] = row[4 * x + 1];
            rgb[3 * i + 2] = row[4 * x + 2];
            alpha[i] = row[4 * x + 3];
        }
    }
    // Loaders of bitmaps keep their own size.
    if (width > 0 && height > 0 && (image.GetWidth() != width || image.GetHeight() != height))
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    out = image;
    return true;
}

// The provider's image id at width × height (0: its own size) with its scale margins; wx's readers take
// what no loader of the image manager reads.
bool loadProviderImage(vesk::gui::IBaseSkinProvider* provider, int id, wxImage& out, CScaleMargins* margins,
                       int width = 0, int height = 0) {
    if (!provider) return false;
    try {
        vesk::gui::SkinImageInfo info = provider->getImage(id);
        if (!info.uri) return false;
        if (!loadThroughImageManager(*info.uri, width, height, out)) {
            const vesk::String path = vesk::pathOfURI(info.uri.get(), false);
            if (path.isNull()) return false;
            wxLogNull quiet;
            if (!out.LoadFile(wxString::FromUTF8(path.toStdString()))) return false;
            if (width > 0 && height > 0) out.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        }
        // Set only once the image has loaded, so a failed load leaves the caller's margins as they
        // were.
        if (margins) *margins = CScaleMargins(info.left, info.top, info.right, info.bottom);
        return out.IsOk();
    } catch (const std::exception&) {
        return false;
    }
}
}  // namespace

CCustomWxScrollBarSkinned::CCustomWxScrollBarSkinned(wxWindow* parent, wxWindowID id, bool vertical,
                                                     vesk::P<vesk::gui::IBaseSkinProvider> provider)
    : CCustomWxScrollBarBase(parent, id, vertical), m_provider(std::move(provider)) {
    // The skin's style sheet too, so that the bar's widget carries the skin like its neighbours.
    if (g_applier && m_provider) g_applier(this, m_provider.get());
}

CCustomWxScrollBarSkinned::~CCustomWxScrollBarSkinned() = default;

void CCustomWxScrollBarSkinned::setSkinApplier(SkinApplier applier) { g_applier = applier; }

CCustomWxScrollBarSkinned::SkinApplier CCustomWxScrollBarSkinned::getSkinApplier() { return g_applier; }

wxSize CCustomWxScrollBarSkinned::getArrowSize() {
    // The size is given before DPI scaling, since arrowLength and handleMotion scale it
    // themselves.
    const int s = providerSize(m_provider.get(), 0, 18);
    return wxSize(s, s);
}

wxBitmap CCustomWxScrollBarSkinned::renderImage(int id, int width, int height) {
    // Happens when a bar is too small for a glyph; the invalid bitmap is caught by the IsOk tests
    // in paint.
    if (width <= 0 || height <= 0) return wxBitmap();
    // Drawn large and scaled down with high quality, so thin glyphs stay smooth.
    wxImage image;
    if (!loadProviderImage(m_provider.get(), id, image, nullptr, width * 3, height * 3)) return wxBitmap();
    image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(image, 32);
}

void CCustomWxScrollBarSkinned::ensureArrows(int side) {
    if (side <= 0) return;
    // The first arrow's size is the cache key, so the glyphs are rendered again only when the
    // bar's thickness or the margin changes. If that arrow cannot be loaded, each paint tries
    // again.
    if (m_arrows[0].IsOk() && m_arrows[0].GetWidth() == side && m_arrows[0].GetHeight() == side) return;
    // Image ids 19 to 22 follow the order of m_arrows. Images and colours are numbered apart:
    // paint uses 20 and 21 as colour ids.
    for (int i = 0; i < 4; ++i) m_arrows[i] = renderImage(19 + i, side, side);
    m_hasDisabled = m_arrows[3].IsOk();
}

void CCustomWxScrollBarSkinned::paint(wxDC& dc) {
    const wxSize s = GetClientSize();
    const int w = s.GetWidth(), h = s.GetHeight(), c = std::min(w, h);
    const int margin = vesk::gui::dpiScale(providerSize(m_provider.get(), 1, 2));
    // The glyph gets the square cell less a margin on both sides: 18 pixels with a margin of 2
    // leave 14.
    ensureArrows(c - 2 * margin);
    const wxColour back = providerColour(m_provider.get(), 20, wxColour(230, 230, 230));
    const wxColour buttons = providerColour(m_provider.get(), 21, wxColour(200, 200, 200));
    dc.SetPen(wxPen(back));
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(0, 0, w, h);
    dc.SetPen(wxPen(buttons));
    dc.SetBrush(wxBrush(buttons));
    dc.DrawRectangle(0, 0, c, c);
    if (isVertical()) dc.DrawRectangle(0, h - c, c, c);
    else dc.DrawRectangle(w - c, 0, c, c);

    auto glyph = [&](bool hovered, int quarterTurns, int x, int y) {
        // The normal glyph stands in for any state the skin has no drawing for. An arrow that is
        // not hovered shows the fourth drawing when there is one.
        const wxBitmap* b = &m_arrows[0];
        if (hovered && isDragging() && m_arrows[2].IsOk()) b = &m_arrows[2];
        else if (hovered && m_arrows[1].IsOk()) b = &m_arrows[1];
        else if (!hovered && m_hasDisabled) b = &m_arrows[3];
        if (!b->IsOk()) return;
        wxImage image = b->ConvertToImage();
        // The drawings point up and each turn is 90 degrees clockwise, so 2 turns point down, 1
        // right and 3 left.
        for (int i = 0; i < quarterTurns; ++i) image = image.Rotate90(true);
        dc.DrawBitmap(wxBitmap(image, 32), x + (c - image.GetWidth()) / 2, y + (c - image.GetHeight()) / 2, true);
    };
    glyph(isDecreaseHovered(), isVertical() ? 0 : 3, 0, 0);
    glyph(isIncreaseHovered(), isVertical() ? 2 : 1, w - c, h - c);

    if (!m_thumbLoaded) {
        wxImage thumb;
        if (loadProviderImage(m_provider.get(), 23, thumb, &m_thumbMargins)) m_thumb = wxBitmap(thumb, 32);
        // Set after a failed load as well, so the provider is asked only once and the bar keeps
        // the plain rectangle below.
        m_thumbLoaded = true;
    }
    int start, end;
    getThumbPixels(start, end);
    const CRectD r = isVertical() ? CRectD(0, start, w, end - start) : CRectD(start, 0, end - start, h);
    if (r.width <= 0 || r.height <= 0) return;
    if (m_thumb.IsOk()) {
        CImagePainterDC painter(&dc, 1);
        painter.paint(r, m_thumb, m_thumbMargins, 1.0);
    } else {
        dc.SetPen(wxPen(buttons));
        dc.SetBrush(wxBrush(buttons));
        dc.DrawRectangle(r.toWxRect());
    }
}

}  // namespace components
}  // namespace graphics
