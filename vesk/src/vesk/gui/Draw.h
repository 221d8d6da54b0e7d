// The drawing interface of program-painted windows and images: a colour, an opacity applied to every
// primitive, a font, a translated origin, a clip stack and saveable state, with primitives, text and
// alpha-blended images. Rectangles and points are in the current coordinates (device minus origin).
#pragma once

#include <cstdint>
#include <vector>

#include "vesk/Object.h"
#include "vesk/Rectangle.h"
#include "vesk/String.h"
#include "vesk/gui/Layout.h"

namespace vesk {
class IIcon;
}

namespace vesk::gui {

class IImage;
class IRGBAImage;

// Font sizes count in units of 0.6 point.
class IFont : public virtual IBase {
public:
    static constexpr uint32_t kBold = 1;
    static constexpr uint32_t kItalic = 2;
    static constexpr uint32_t kUnderline = 4;
    static constexpr uint32_t kStrikeOut = 8;

    virtual String getName() const = 0;
    virtual uint32_t getStyle() const = 0;
    // 1 antialiased, 0 not, -1 the system's choice.
    virtual int32_t getSmoothing() const = 0;
    virtual int32_t getSize() const = 0;
    // In pixels.
    virtual int32_t getAscent() const = 0;
    virtual int32_t getDescent() const = 0;
    virtual int32_t getLeading() const = 0;
    // -1 keeps this font's value.
    virtual P<IFont> createDerivedFont(int32_t size, int32_t style) const = 0;
};

// A saved drawing state; only the drawing object that made it can restore it.
class IDrawState : public virtual IBase {};

class IDraw : public virtual IBase {
public:
    // Colours are 0x00BBGGRR.
    virtual void setColour(uint32_t colour) = 0;
    virtual uint32_t getColour() const = 0;
    // Clamped to 0..1.
    virtual void setOpacity(double opacity) = 0;
    virtual double getOpacity() const = 0;
    virtual void multiplyOpacity(double factor) = 0;
    virtual void setFont(IFont* font) = 0;
    virtual P<IFont> getFont() const = 0;
    virtual void translate(int32_t dx, int32_t dy) = 0;
    // Narrows the clip and pushes it.
    virtual void clip(const CRect& rect) = 0;
    // Pops; the base clip stays.
    virtual void unclip() = 0;
    virtual void setClip(const CRect& rect) = 0;
    virtual CRect getClipRect() const = 0;
    virtual P<IDrawState> saveState() = 0;
    virtual void restoreState(IDrawState* state) = 0;
    virtual int32_t getTextWidth(const String& text) = 0;
    virtual CSize measureText(const String& text) = 0;
    virtual void drawPoint(const CPoint& point) = 0;
    // Both end points are drawn.
    virtual void drawLine(const CPoint& from, const CPoint& to) = 0;
    virtual void drawRect(const CRect& rect) = 0;
    virtual void fillRect(const CRect& rect) = 0;
    virtual void drawEllipse(const CRect& rect, int32_t penWidth) = 0;
    virtual void fillEllipse(const CRect& rect) = 0;
    // At the text's top-left corner.
    virtual void drawText(const CPoint& point, const String& text) = 0;
    // Alignments 0 (left, top) to 1 (right, bottom).
    virtual void drawTextAligned(const CRect& rect, const String& text, double hAlign, double vAlign,
                                 bool clipToRect) = 0;
    // The wrapped block's size; lineCount, when given, receives the number of lines.
    virtual CSize measureTextBlock(const String& text, int32_t option, int32_t width, double lineSpacing,
                                   int32_t* lineCount) = 0;
    virtual void drawTextBlock(const CRect& rect, const String& text, double hAlign, double vAlign, int32_t option1,
                               int32_t option2, double lineSpacing) = 0;
    // A null source rectangle means the whole image; the source is cut to the image.
    virtual void drawImage(const CPoint& point, IImage* image, const CRect* source) = 0;
    virtual void drawImageScaled(const CRect& rect, IImage* image, const CRect* source) = 0;
    virtual void drawIcon(const CPoint& point, IIcon* icon) = 0;
    // Puts what was drawn where it belongs (a window's surface); a surface of its own needs nothing.
    virtual void flush() = 0;
};

// A drawing surface that is an image.
class IImageDraw : public virtual IDraw {
public:
    virtual P<IRGBAImage> getImage() = 0;
};

}  // namespace vesk::gui
