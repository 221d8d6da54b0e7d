// Effect DCs: wx DCs whose pens, brushes, text colours and bitmaps turn white (mask mode) or grey, with
// fixed pens and brushes, font caching, text on a circle and outlined text; and the matrix painting tools.
//
// wx 3.2's wxDC setters are not virtual, so the effects live in a wxGCDCImpl subclass: every effect DC is
// a Cairo graphics-context DC, and drawing through a plain wxDC& (rich text, for one) gets the effects too.
#pragma once

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>

#include <memory>
#include <type_traits>

#include "graphics/GraphicBase.h"

namespace graphics {

class IEffectDC {
public:
    virtual ~IEffectDC() = default;
    virtual bool isBrushFixed() const = 0;
    virtual bool isPenFixed() const = 0;
    // Null releases the fix; a brush or pen given is set bypassing the mask and grey conversions.
    virtual void fixBrush(const wxBrush* brush) = 0;
    virtual const wxBrush& getBrush() const = 0;
    virtual void fixPen(const wxPen* pen) = 0;
    virtual const wxPen& getPen() const = 0;
    virtual void setMaskMode(bool on) = 0;
    virtual bool isMaskMode() const = 0;
};

// A picture's coverage: grey levels and alpha both equal to its alpha (opaque white without alpha).
wxImage alphaAsGrey(const wxImage& image);

// What one circle layout pass leaves behind.
struct CCircleState {
    double radius = 0;
    double lineHeight = 0;
    double angle = 0;
    double sweep = 0;
    bool full = false;
};

class CEffectDCImpl : public wxGCDCImpl {
public:
    CEffectDCImpl(wxDC* owner, const wxMemoryDC& dc);
    CEffectDCImpl(wxDC* owner, const wxWindowDC& dc);
    // Draws into the bitmap through a memory DC of its own.
    CEffectDCImpl(wxDC* owner, wxBitmap& bitmap);
    // Paints the window through a paint DC of its own (inside its paint handler only).
    CEffectDCImpl(wxDC* owner, wxWindow* window);
    // Draws through the context, which it deletes.
    CEffectDCImpl(wxDC* owner, wxGraphicsContext* context) : wxGCDCImpl(owner, context) {}
    ~CEffectDCImpl() override;

    void SetFont(const wxFont& font) override;
    void SetPen(const wxPen& pen) override;
    void SetBrush(const wxBrush& brush) override;
    void SetTextForeground(const wxColour& colour) override;
    void DoDrawBitmap(const wxBitmap& bitmap, wxCoord x, wxCoord y, bool useMask = false) override;
    void DoDrawText(const wxString& text, wxCoord x, wxCoord y) override;

    bool maskMode = false;
    bool greyMode = false;
    bool penFixed = false;
    bool brushFixed = false;
    bool textCircle = false;
    int circleType = 1;
    bool circleFull = false;
    double lineHeight = 0;
    double circleAngle = 0;
    double circleRadius = 0;
    double circleSweep = 0;
    CPointD circleCentre;
    bool fontCaching = false;
    wxString fontDescription;
    bool haloText = false;
    wxColour haloReference = *wxWHITE;

    void setMaskMode(bool on);
    void fixPen(const wxPen* pen);
    void fixBrush(const wxBrush* brush);
    void setFontCaching(bool on);
    CCircleState layoutCircleText(const wxString& text, int cx, int cy, double radius, double angle, double sweep,
                                  double lineHeight);

private:
    void drawPlainText(const wxString& text, wxCoord x, wxCoord y);
    void drawHaloText(const wxString& text, wxCoord x, wxCoord y);

    std::unique_ptr<wxMemoryDC> m_ownDC;
    std::unique_ptr<wxPaintDC> m_paintDC;
};

class CEffectDC : public wxDC, public virtual IEffectDC {
public:
    explicit CEffectDC(wxMemoryDC& dc) : wxDC(new CEffectDCImpl(this, dc)) {}
    explicit CEffectDC(wxWindowDC& dc) : wxDC(new CEffectDCImpl(this, dc)) {}
    explicit CEffectDC(wxBitmap& bitmap) : wxDC(new CEffectDCImpl(this, bitmap)) {}
    explicit CEffectDC(wxWindow* window) : wxDC(new CEffectDCImpl(this, window)) {}
    explicit CEffectDC(wxGraphicsContext* context) : wxDC(new CEffectDCImpl(this, context)) {}

    bool isBrushFixed() const override { return impl().brushFixed; }
    bool isPenFixed() const override { return impl().penFixed; }
    void fixBrush(const wxBrush* brush) override { impl().fixBrush(brush); }
    const wxBrush& getBrush() const override { return GetBrush(); }
    void fixPen(const wxPen* pen) override { impl().fixPen(pen); }
    const wxPen& getPen() const override { return GetPen(); }
    void setMaskMode(bool on) override { impl().setMaskMode(on); }
    bool isMaskMode() const override { return impl().maskMode; }

    virtual void setFontCaching(bool on) { impl().setFontCaching(on); }
    virtual bool isFontCaching() const { return impl().fontCaching; }
    virtual void setGreyMode(bool on) { impl().greyMode = on; }
    // White text over white, a transparent brush or a transparent background gets a halo.
    virtual void setHaloText(bool on) { impl().haloText = on; }
    virtual bool isHaloText() const { return impl().haloText; }
    virtual bool isGreyMode() const { return impl().greyMode; }
    virtual void beginTextCircle(bool on, int circleType);
    virtual bool isTextCircle() const { return impl().textCircle; }
    virtual void setCircleAngle(double radians) { impl().circleAngle = radians; }
    virtual double getCircleAngle() const { return impl().circleAngle; }
    virtual void setCircleRadius(double radius) { impl().circleRadius = radius; }
    virtual double getCircleRadius() const { return impl().circleRadius; }
    virtual void setCircleCentre(const CPointD& centre) { impl().circleCentre = centre; }
    virtual CPointD getCircleCentre() const { return impl().circleCentre; }
    virtual void drawTextOnCircle(const wxString& text, int cx, int cy, double radius, double angle) {
        impl().layoutCircleText(text, cx, cy, radius, angle, 0, 0);
    }
    virtual void drawOutlinedText(const wxString& text, int x, int y, const wxColour& textColour,
                                  const wxColour& outlineColour);
    virtual CCircleState layoutCircleText(const wxString& text, int cx, int cy, double radius, double angle,
                                          double sweep, double lineHeight) {
        return impl().layoutCircleText(text, cx, cy, radius, angle, sweep, lineHeight);
    }

    // Takes over the mask mode and the fixed pen and brush of a source that is an effect DC.
    void inheritFrom(const wxDC& source);

protected:
    CEffectDCImpl& impl() const { return *static_cast<CEffectDCImpl*>(const_cast<CEffectDC*>(this)->GetImpl()); }
};

// The instances of the design: the DC class names the base the original drew on, the argument what it
// is built over. All are graphics-context DCs here.
template <class DC, class Arg>
class TEffectDCBase : public CEffectDC {
public:
    explicit TEffectDCBase(Arg a) : CEffectDC(a) {}
};

template <class DC, class Arg>
class TEffectDC : public TEffectDCBase<DC, Arg> {
public:
    explicit TEffectDC(Arg a) : TEffectDCBase<DC, Arg>(a) {
        if constexpr (std::is_base_of_v<wxDC, std::remove_reference_t<Arg>>) this->inheritFrom(a);
    }
};

// An effect DC for painting into any target: the target itself when it is one, else a new one over it
// (memory and window DCs); null for other targets. The target's transform, font caching and grey mode
// are given back when the scope ends.
class CEffectScope {
public:
    explicit CEffectScope(wxDC* target);
    ~CEffectScope();
    CEffectScope(const CEffectScope&) = delete;
    CEffectScope& operator=(const CEffectScope&) = delete;

    CEffectDC* get() const { return m_dc; }

private:
    CEffectDC* m_dc = nullptr;
    std::unique_ptr<CEffectDC> m_owned;
    wxAffineMatrix2D m_transform;
    bool m_fontCaching = false;
    bool m_greyMode = false;
};

// Wraps the graphics context of an effect DC (not owned); in mask mode pens and brushes become the
// opaque grey of their alpha.
class TEffectGraphicsContext : public vesk::CObject {
public:
    TEffectGraphicsContext(wxGraphicsContext* context, bool maskMode) : m_context(context), m_mask(maskMode) {}

    wxGraphicsContext* getContext() const { return m_context; }
    bool isMaskMode() const { return m_mask; }
    wxGraphicsMatrix CreateMatrix() const { return m_context->CreateMatrix(); }
    wxGraphicsMatrix GetTransform() const { return m_context->GetTransform(); }
    void SetTransform(const wxGraphicsMatrix& m) { m_context->SetTransform(m); }
    void ConcatTransform(const wxGraphicsMatrix& m) { m_context->ConcatTransform(m); }
    void SetPen(const wxPen& pen);
    void SetBrush(const wxBrush& brush);
    // In mask mode the bitmap's coverage: white with its alpha, or white where a mask lets it through.
    void DrawBitmap(const wxBitmap& bitmap, double x, double y, double w, double h);
    void DrawRectangle(double x, double y, double w, double h) { m_context->DrawRectangle(x, y, w, h); }
    void DrawEllipse(double x, double y, double w, double h) { m_context->DrawEllipse(x, y, w, h); }
    void StrokeLine(double x1, double y1, double x2, double y2) { m_context->StrokeLine(x1, y1, x2, y2); }
    // In mask mode each colour becomes the opaque grey of its alpha.
    wxGraphicsBrush CreateLinearGradientBrush(double x1, double y1, double x2, double y2, const wxColour& c1,
                                              const wxColour& c2) const;
    wxGraphicsPath CreatePath() const { return m_context->CreatePath(); }
    void SetBrush(const wxGraphicsBrush& brush) { m_context->SetBrush(brush); }
    void DrawRoundedRectangle(double x, double y, double w, double h, double r) {
        m_context->DrawRoundedRectangle(x, y, w, h, r);
    }
    void DrawPath(const wxGraphicsPath& path, wxPolygonFillMode rule) { m_context->DrawPath(path, rule); }
    void Flush() { m_context->Flush(); }
    void PushState() { m_context->PushState(); }
    void PopState() { m_context->PopState(); }
    void Clip(double x, double y, double w, double h) { m_context->Clip(x, y, w, h); }
    void ResetClip() { m_context->ResetClip(); }
    // The design's interpolation values: -1 default, 1 fast, 4 best.
    void setInterpolation(int mode);
    void DrawText(const wxString& text, double x, double y) { m_context->DrawText(text, x, y); }
    void GetTextExtent(const wxString& text, double* w, double* h) const {
        m_context->GetTextExtent(text, w, h, nullptr, nullptr);
    }
    // Font and text colour; in mask mode the colour becomes the grey of its alpha; always opaque.
    void setFont(const wxFont& font, const wxColour& colour);

private:
    wxGraphicsContext* m_context;
    bool m_mask;
};

vesk::P<TEffectGraphicsContext> createEffectGraphicsContext(CEffectDC& dc);

// A wx DC seen through a matrix.
class CPaintMatrixDC : public vesk::CObject {
public:
    CPaintMatrixDC(wxDC* dc, const CMatrixD& matrix) : m_matrix(matrix), m_dc(dc) {}

    void drawLine(double x1, double y1, double x2, double y2);
    CMatrixD getMatrix() const { return m_matrix; }
    void setPen(const wxPen& pen) { m_dc->SetPen(pen); }
    void setBrush(const wxBrush& brush) { m_dc->SetBrush(brush); }

protected:
    CMatrixD m_matrix;
    wxDC* m_dc;
};

// Maps an element's own unrotated frame (`from`) onto `to`, mirrored and rotated about the centre.
class CPaintToDC : public CPaintMatrixDC {
public:
    CPaintToDC(wxDC* dc, const CMatrixD& outer, const CGraphicBase& element, const CRectD& to, const CRectD& from);
};

}  // namespace graphics
