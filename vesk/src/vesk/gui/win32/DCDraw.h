// Drawing surfaces of the toolkit. Every surface is a BGRA pixel buffer of our own: full-opacity
// primitives go to Cairo over the same memory (an RGB24 surface, which like GDI ignores the fourth
// byte), everything else runs through the software paths that keep alpha. A window's drawing target
// (CDCDraw) paints the clip box into such a buffer, started from the background, and puts it on the
// window's device context when it is flushed: GTK 3 cannot read window pixels back.
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/gui/Color.h"
#include "vesk/gui/Draw.h"
#include "vesk/gui/RGBAImage.h"
#include "vesk/gui/win32/Font.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
class wxDC;

namespace vesk::gui::win32 {

// The pixel memory of a surface; the image made over it holds it as its attachment.
class IWin32Bitmap : public virtual IBase {
public:
    virtual uint8_t* getHBITMAP() = 0;
};

class CWin32Bitmap : public CObject, public virtual IWin32Bitmap, public virtual IImage {
public:
    // Refuses a negative side, an overflowing size or more than 2^28 pixels before allocating.
    explicit CWin32Bitmap(const CSize& size);
    ~CWin32Bitmap() override;
    CWin32Bitmap(const CWin32Bitmap&) = delete;
    CWin32Bitmap& operator=(const CWin32Bitmap&) = delete;

    uint8_t* getHBITMAP() override { return m_bits; }
    // The bitmap only carries the memory: it is reached through the image it is attached to.
    CImageSize getSize() const override;
    bool isOpaque() const override;
    P<IPixelFormat> getPixelFormat() const override;
    P<IImageScan> tryGetScan(const IPixelFormat&, const CRect*, bool, const P<IImageScanConverterManager>&) override;
    P<IImageScan> getScan(const IPixelFormat&, const CRect*, bool, const P<IImageScanConverterManager>&) override;
    void setAttachment(const P<IBase>&) override;
    P<IBase> getAttachment() const override;
    void setSecondAttachment(const P<IBase>&) override;
    P<IBase> getSecondAttachment() const override;

private:
    uint8_t* m_bits = nullptr;
};

class IWin32DCDraw : public virtual IDraw {
public:
    // The surface's Cairo context, set up for nothing in particular.
    virtual cairo_t* getHDC() = 0;
};

class CDCDrawBase : public CObject, public virtual IWin32DCDraw {
public:
    class IDCDrawBaseState : public virtual IDrawState {
    public:
        virtual uint32_t getStateColour() const = 0;
        virtual double getStateOpacityFactor() const = 0;
        virtual double getStateOpacity() const = 0;
        virtual P<IFont> getStateFont() const = 0;
        virtual CPoint getStateOrigin() const = 0;
        virtual const std::vector<CRect>& getStateClipStack() const = 0;
    };

    ~CDCDrawBase() override;
    CDCDrawBase(const CDCDrawBase&) = delete;
    CDCDrawBase& operator=(const CDCDrawBase&) = delete;

    // IDraw
    void setColour(uint32_t colour) override;
    uint32_t getColour() const override { return m_colour; }
    void setOpacity(double opacity) override;
    double getOpacity() const override { return m_opacity; }
    void multiplyOpacity(double factor) override;
    void setFont(IFont* font) override;
    P<IFont> getFont() const override { return m_font; }
    void translate(int32_t dx, int32_t dy) override;
    void clip(const CRect& rect) override;
    void unclip() override;
    void setClip(const CRect& rect) override;
    CRect getClipRect() const override;
    P<IDrawState> saveState() override;
    void restoreState(IDrawState* state) override;
    int32_t getTextWidth(const String& text) override { return measureText(text).width; }
    CSize measureText(const String& text) override;
    void drawPoint(const CPoint& point) override;
    void drawLine(const CPoint& from, const CPoint& to) override;
    void drawRect(const CRect& rect) override;
    void fillRect(const CRect& rect) override;
    void drawEllipse(const CRect& rect, int32_t penWidth) override;
    void fillEllipse(const CRect& rect) override;
    void drawText(const CPoint& point, const String& text) override;
    void drawTextAligned(const CRect& rect, const String& text, double hAlign, double vAlign,
                         bool clipToRect) override;
    CSize measureTextBlock(const String& text, int32_t option, int32_t width, double lineSpacing,
                           int32_t* lineCount) override;
    void drawTextBlock(const CRect& rect, const String& text, double hAlign, double vAlign, int32_t option1,
                       int32_t option2, double lineSpacing) override;
    void drawImage(const CPoint& point, IImage* image, const CRect* source) override;
    void drawImageScaled(const CRect& rect, IImage* image, const CRect* source) override;
    void drawIcon(const CPoint& point, IIcon* icon) override;
    void flush() override {}

    cairo_t* getHDC() override { return m_cairo; }

    // The effective opacity as a byte (opacity x factor x 255, truncated).
    int32_t getOpacityByte() const { return m_opacityByte; }
    // The surface's image: BGRA32, row 0 at the top.
    const P<CRGBAImage>& surfaceImage() const { return m_image; }

protected:
    CDCDrawBase();
    // The surface covers device pixels from (x, y); the clip box is the first clip (device coordinates).
    void init(const P<CRGBAImage>& surface, int32_t x, int32_t y, const CRect& clipBox);

    // Whether Cairo may draw: the opacity is full (and, for a DIB, its image is opaque).
    virtual bool canDrawDirect(const CRect& deviceRect);
    virtual void afterDirectDraw(const CRect& deviceRect);

private:
    class CState;
    enum class Shape { EllipseOutline, EllipseFill, Text };

    void applyOpacity();
    void applyClip(const CRect& deviceRect);
    CRect toDevice(const CRect& rect) const { return CRect{rect.x + m_originX, rect.y + m_originY, rect.width, rect.height}; }
    // The part of a device rectangle inside the clip and the surface, in surface coordinates.
    CRect visibleSurfaceRect(const CRect& deviceRect) const;
    // Cairo set up for one direct primitive: the clip, the origin and the colour.
    void beginDirect();
    void endDirect();
    // A device pixel blended with the colour at the opacity, alpha kept.
    void blendPixel(int32_t x, int32_t y);
    void softwareLine(const CPoint& from, const CPoint& to);
    void softwareFill(const CRect& rect);
    // Ellipses and text: their coverage drawn on a mask, then composed with the colour.
    void maskedPrimitive(Shape shape, const CRect& rect, int32_t penWidth, const String& text);
    void drawShape(cairo_t* cr, Shape shape, const CRect& rect, int32_t penWidth, const String& text);
    void blendImageRows(const P<IImageScan>& scan, const CRect& deviceDest, int32_t sourceX, bool sourceOpaque);

    P<CRGBAImage> m_image;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cairo = nullptr;
    int32_t m_surfaceX = 0;
    int32_t m_surfaceY = 0;
    uint32_t m_colour = 0;
    double m_opacityFactor = 1;
    double m_opacity = 1;
    P<IFont> m_font;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    double m_effective = 1;
    int32_t m_opacityByte = 255;
    std::vector<CRect> m_clipStack;
    CRect m_clip;
};

// A surface over its own pixels: opaque black when made.
class CDIBDraw : public CDCDrawBase, public virtual IImageDraw {
public:
    // Raises "Error creating a GDI object of type 'DIBSection'." for a negative side, an overflowing
    // size or more than 2^28 pixels.
    explicit CDIBDraw(const CSize& size);

    P<IRGBAImage> getImage() override { return surfaceImage(); }
    const P<CWin32Bitmap>& getBitmap() const { return m_bitmap; }
    CSize getDrawSize() const { return m_size; }

protected:
    bool canDrawDirect(const CRect& deviceRect) override;
    void afterDirectDraw(const CRect& deviceRect) override;

private:
    static P<CRGBAImage> makeSurface(const CSize& size, P<CWin32Bitmap>& bitmap);

    P<CWin32Bitmap> m_bitmap;
    CSize m_size;
};

// An off-screen buffer that stands in for a window's drawing target during one paint.
class CDoubleBuffer : public CDIBDraw {
public:
    explicit CDoubleBuffer(const CSize& size);

    // Takes the target's clip rectangle (or (0, 0, size) when it is empty), its font, colour and opacity;
    // drawing then uses the target's coordinates.
    void attach(IDraw* target, const CSize& size);
    void detach();
    // Draws what was drawn onto the target at the attached rectangle.
    void copyTo(IDraw* target);
    CSize getSize() const { return getDrawSize(); }
    CRect getTargetRect() const { return m_target; }

private:
    P<IDrawState> m_initial;
    CRect m_target;
};

// A window's drawing target: the clip box painted into a buffer started from the background colour,
// put on the device context at flush (and when the object goes).
class CDCDraw : public CDCDrawBase {
public:
    // clipBox in the device context's coordinates; background is 0x00BBGGRR.
    CDCDraw(wxDC* dc, const CRect& clipBox, uint32_t background);
    ~CDCDraw() override;

    void flush() override;
    // The device context is going: later flushes draw nothing.
    void detach() { m_dc = nullptr; }
    bool isAttached() const { return m_dc != nullptr; }

private:
    wxDC* m_dc;
    CRect m_box;
};

// Detaches the drawing target when the paint that made it ends, however it ends: a painter may keep
// the target past the device context.
class CDCDrawDetacher {
public:
    explicit CDCDrawDetacher(CDCDraw* draw) : m_draw(P<CDCDraw>::share(draw)) {}
    CDCDrawDetacher(const CDCDrawDetacher&) = delete;
    CDCDrawDetacher& operator=(const CDCDrawDetacher&) = delete;
    ~CDCDrawDetacher() { m_draw->detach(); }

private:
    P<CDCDraw> m_draw;
};

// The bitmap of an image blended onto transparent black, for native menus' item pictures.
P<CWin32Bitmap> createBitmapFromImage(IImage* image);
// A new image surface of the size, every pixel transparent black.
P<CDIBDraw> createTransparentImageDraw(const CSize& size);
// The error the surfaces raise when a GDI-like object cannot be made ("Memory Device Context",
// "DIBSection").
[[noreturn]] void raiseCreateGdiObjectError(const char* type);

}  // namespace vesk::gui::win32
