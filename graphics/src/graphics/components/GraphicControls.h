// Interactive elements that are not part of a document: hotspots in document units and on-canvas
// buttons in screen pixels, with the containers the view shows them in.
#pragma once

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/pen.h>

#include <memory>

#include "graphics/GraphicContainer.h"
#include "graphics/TransitionController.h"

// Layers on-canvas controls from a bare clickable element up to a button whose face is kept as a
// bitmap. The base holds a command id, a label and a hint; screen controls replace its hit test
// and add anchors, from which a pixel rectangle is worked out for a given paint context. Cached
// controls split the drawing: a subclass supplies measure and paintFace, while the cached class
// owns the bitmaps, the alpha and the transition controller. The containers give typed access to
// controls by index and find one by point and mask.
class wxWindow;
class wxObject;

namespace graphics::components {

class CGraphicControl : public CGraphicElement {
public:
    // Each concrete control must answer this. The hotspot gives 2 and the screen button 5, so a
    // further kind needs a number of its own to be told apart.
    virtual int getControlKind() const = 0;
    // (x, y) in logical pixels.
    virtual bool hitTest(double x, double y, const CPaintContext& context);
    virtual int getCommandId() const { return m_commandId; }
    void setHint(const wxString& text) override { m_hint = text; }
    // The default does nothing, so a control reacts to a click itself only if it overrides this.
    virtual void onClick(wxObject* source) {}

    wxString getHint() const override { return m_hint; }
    wxString getLabel() const { return m_label; }
    void setCommandId(int id) { m_commandId = id; }
    // Separate from a button's m_buttonLabel: writing this string leaves the button's caption as
    // it was.
    void setControlLabel(const wxString& label) { m_label = label; }

    // Controls are never copied with documents.
    vesk::P<CGraphicElement> clone() const override { return {}; }
    // No control here overrides this, so they share the value -1; use getControlKind to tell them
    // apart.
    int getType() const override { return -1; }

protected:
    int m_commandId = 0;
    wxString m_label;
    wxString m_hint;
};

// Adds just a rectangle and a kind to the base, so it keeps the base hit test and the empty
// onClick.
class CGraphicHotspot : public CGraphicControl {
public:
    explicit CGraphicHotspot(const CRectD& rect);
    int getControlKind() const override { return 2; }
};

// Its pixel position depends on the drawing rect of the paint context, so a rectangle obtained for
// one context must not be reused after the view changes size.
class CGraphicScreenControl : public CGraphicControl {
public:
    virtual int getAnchors() const { return m_anchors; }
    virtual void setAnchors(int anchors) { m_anchors = anchors; }
    virtual void setFadeOnChange(int on) { m_fadeOnChange = on; }
    int getFadeOnChange() const { return m_fadeOnChange; }

    bool hitTest(double x, double y, const CPaintContext& context) override;
    // Pixels, placed by the anchors within the context's drawing rect.
    CRectD getScreenRect(const CPaintContext& context) const;

protected:
    int m_fadeOnChange = 1;
    int m_anchors = 5;
};

class CGraphicCachedScreenControl : public CGraphicScreenControl {
public:
    CGraphicCachedScreenControl();
    ~CGraphicCachedScreenControl() override;

    virtual void startFade(const vesk::P<CTransitionController>& controller);
    virtual void feedFade();
    virtual int getActiveAlpha() const { return m_activeAlpha; }
    virtual void setActiveAlpha(int alpha);
    virtual bool hasOwnAlpha() const { return false; }
    virtual wxImage makeImage(const wxBitmap& bitmap);
    virtual CPointD measure(wxDC& dc) = 0;
    virtual void paintFace(const CPaintContext& context) = 0;

    void setCenter(double x, double y) override;
    void setSize(double width, double height) override;
    void setAnchors(int anchors) override;
    void setFlags(int flags) override;
    // Subclasses draw in paintFace instead of overriding this, which leaves the handling of the
    // cached bitmap in one place.
    void paint(const CPaintContext& context) override;

    // Null while no face is cached. The control keeps ownership and dropCache deletes the bitmap,
    // so do not hold the pointer across a change to the control.
    const wxBitmap* getCache() const { return m_cache.get(); }
    const vesk::P<CTransitionController>& getFade() const { return m_fade; }

protected:
    // Releases the face alone; m_fadeFrom is left untouched.
    void dropCache() { m_cache.reset(); }
    // The face at the control's size; false when the control has no positive size yet.
    bool renderFace();

private:
    std::unique_ptr<wxBitmap> m_cache;
    std::unique_ptr<wxBitmap> m_fadeFrom;
    int m_activeAlpha = 200;
    vesk::P<CTransitionController> m_fade;
};

class CGraphicScreenButton : public CGraphicCachedScreenControl {
public:
    CGraphicScreenButton(wxWindow* owner, int commandId, int type);

    int getControlKind() const override { return 5; }
    int getCursor() const override { return m_cursor; }
    void onClick(wxObject* source) override;
    wxImage makeImage(const wxBitmap& bitmap) override;
    CPointD measure(wxDC& dc) override;
    void paintFace(const CPaintContext& context) override;

    void setFill(const CColourFill& fill, double hoverFactor);
    void setImage(const wxBitmap& bitmap);
    void setSecondImage(const wxBitmap& bitmap);
    void setLayout(int layout);
    void setTextColour(const wxColour& colour);
    void setLabel(const wxString& text);
    void setPen(const wxPen& pen);
    void setButtonFont(const wxFont& font);
    void setCursor(int cursor) { m_cursor = cursor; }
    void fitToContent(wxWindow* window, int width, int height);

    const wxString& getButtonLabel() const { return m_buttonLabel; }
    int getButtonType() const { return m_type; }
    const CColourFill& getFill() const { return m_fill; }
    double getHoverFactor() const { return m_hoverFactor; }

private:
    // A plain pointer that does not keep the window alive, so it must not be used once the window
    // is destroyed.
    wxWindow* m_owner;
    wxString m_buttonLabel = "Button";
    // Both pictures start out null, so they have to be checked before use.
    std::unique_ptr<wxBitmap> m_image;
    std::unique_ptr<wxBitmap> m_secondImage;
    wxFont m_font;
    wxPen m_pen;
    wxColour m_textColour;
    CColourFill m_fill;
    int m_layout = 0;
    int m_cursor = 6;
    // Has no initialiser, unlike the other numbers here, so any constructor must set it.
    int m_type;
    double m_hoverFactor = 1.5;
};

class CGraphicControls : public CGraphicContainer {
public:
    vesk::P<CGraphicControl> getControl(int i) const;
    // The last added first; null when nothing qualifies.
    vesk::P<CGraphicControl> hitTest(double x, double y, const CPaintContext& context, int mask) const;
};

class CGraphicScreenControls : public CGraphicControls {
public:
    vesk::P<CGraphicScreenControl> getScreenControl(int i) const;
};

// The paint context's redraw delay: elements lower it to the delay they need, 0 asks for none.
inline int& redrawDelay(const CPaintContext& context) { return const_cast<CPaintContext&>(context).counter; }

}  // namespace graphics::components
