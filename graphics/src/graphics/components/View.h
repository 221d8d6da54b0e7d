// The canvas every graphic page is shown on: a zoomable, scrollable view of a document with extra
// layers (documents, on-canvas controls, host painters), rulers, a caption band, an info text and
// cross-fades between two looks.
#pragma once

#include <wx/thread.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <vector>

#include "graphics/Clipboard.h"
#include "graphics/GraphicContainer.h"
#include "graphics/MenuIconModifier.h"
#include "graphics/TransitionController.h"
#include "graphics/components/EventHub.h"
#include "graphics/components/GraphicControls.h"
#include "vesk/gui/SkinProvider.h"

// Pointers are all this header needs of these types, so a declaration is enough; code that calls
// through them includes the wx headers itself.
class wxScrollBar;
class wxMenu;
class wxToolBar;

namespace graphics {
class CCustomWxScrollBarBase;
}

namespace graphics::components {

// The narrow face of the view that an IPainter is handed: enough to ask for the document and the
// rectangles without depending on CView.
class IView {
public:
    virtual ~IView() = default;
    virtual vesk::P<CGraphicContainer> getDocument() = 0;
    virtual void setDocument(const vesk::P<CGraphicContainer>& document) = 0;
    virtual CRectD getDrawingRect(bool withBorder) = 0;
    virtual CRectD getClientArea() = 0;
};

// Virtual inheritance leaves a class with one IBase when it also implements other interfaces that
// inherit IBase virtually.
class IPainter : public virtual vesk::IBase {
public:
    virtual void paint(IView* view, const CPaintContext& context) = 0;
};

// Shared by pointer, so two views given the same object show the same settings. The setters only
// write the field and tell no view, so a change made later needs its own repaint.
class CRulerParam : public vesk::CObject {
public:
    CRulerParam();
    // The one number here without a default, so its value is up to the constructor.
    // CView::getRulerSize() hands it out unchanged.
    int size;
    double labelScale = 1.0;
    wxString unitLabel;
    bool showLabels = true;
    bool showTicks = true;
    wxColour background = *wxWHITE;
    wxColour textColour = *wxBLACK;
    // Default-constructed, so IsOk() is false until a colour is assigned. It has a getter but no
    // setter; code that wants another highlight writes the field.
    wxColour highlight;
    int mode = 0;

    void setBackgroundColour(const wxColour& c) { background = c; }
    void setTextColour(const wxColour& c) { textColour = c; }
    const wxColour& getBackgroundColour() const { return background; }
    const wxColour& getTextColour() const { return textColour; }
    const wxColour& getHighlightColour() const { return highlight; }
};

// Given an owner, a wxTimer sends its ticks there as wxTimerEvents carrying this id, which is how
// one window can tell several timers apart.
class CTimer : public wxTimer {
public:
    CTimer(wxEvtHandler* owner, int id) : wxTimer(owner, id) {}
};

struct ViewLayer {
    int level = -1;
    vesk::P<vesk::IBase> object;
    vesk::P<CGraphicContainer> maskedDocument;
    vesk::P<CGraphicControls> controls;
    vesk::P<CGraphicScreenControls> screenControls;
    vesk::P<IPainter> painter;
    bool visible = true;
    bool blink = false;
    bool hideWhileDragging = false;
    vesk::P<CGraphicContainer> mask;
};

// The order is top, left, right, bottom, which matters when the struct is filled by position:
// ViewMargins{10, 20, 30, 40} means top 10, left 20, right 30 and bottom 40.
struct ViewMargins {
    double top = 0, left = 0, right = 0, bottom = 0;
    double unused[4] = {};
};

struct AcceleratorEntry {
    int modifiers;  // wxMOD_CONTROL, wxMOD_ALT, wxMOD_SHIFT or wxMOD_NONE
    int key;
    int commandId;
};

// wxWindow stays the first base, because wx expects the event handler base to come first in a
// class with several. The state is private, so subclasses change behaviour through the virtual
// paint, mouse and transform methods and reach the matrices through transformStack(). Several
// setters below only store a value; those with inline bodies show that no repaint follows from
// them.
class CView : public wxWindow, public IView {
public:
    // Fixed ids by which handlers tell the commands, the two timers and the two bars apart. A
    // subclass that adds ids of its own has to stay clear of these values.
    enum { kZoomIn = 6099, kZoomOut = 6100, kZoomAll = 6101, kTransitionTimer = 6103, kAnimationTimer = 6104,
           kHorizontalBar = 6105, kVerticalBar = 6106 };

    CView();
    // The only way in for a scroll bar skin: Create() has no parameter for it and there is no
    // setter.
    CView(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size,
          vesk::P<vesk::gui::IBaseSkinProvider> scrollBarSkin = nullptr, long style = 0);
    ~CView() override;

    // Declaring this hides wxWindow's longer Create(), so a call on a CView cannot pass a style or
    // a window name here.
    virtual bool Create(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size);

    // IView
    vesk::P<CGraphicContainer> getDocument() override { return m_document; }
    void setDocument(const vesk::P<CGraphicContainer>& document) override;
    CRectD getDrawingRect(bool withBorder) override;
    CRectD getClientArea() override;

    virtual void clear();
    virtual void removeAllLayers();
    virtual void setDocumentMask(const vesk::P<CGraphicContainer>& mask);
    vesk::P<CGraphicContainer> getDocumentMask() const { return m_documentMask; }
    // A mask of one white rectangle covering rect.
    void setMaskRect(const CRectD& rect);
    // For dialog previews: the other view's canvas, ruler mode and document layers, with its document
    // split around element into a layer below and a layer above.
    void copyContextFrom(CView* other, CGraphicElement* element);
    void setCanvasStyle(const CColourFill& fill);
    const CColourFill& getCanvasStyle() const { return m_canvasStyle; }

    int addControlsLayer(int level, const vesk::P<CGraphicControls>& controls, bool hideWhileDragging);
    int addDocumentLayer(int level, const vesk::P<CGraphicContainer>& document, const vesk::P<CGraphicContainer>& mask,
                         bool blink);
    int addPainterLayer(int level, const vesk::P<IPainter>& painter);
    int addEditDocumentLayer(int level, const vesk::P<CGraphicScreenControls>& controls, bool hideWhileDragging);
    // Takes the common base type, so an object given to any of the four add methods can be named
    // here. Callers keep the object, not a position, since positions shift when another layer
    // goes.
    void removeLayer(vesk::IBase* object);
    // The live list, not a copy. References and iterators into it may dangle once a layer is added
    // or removed, and the view does not notice changes made through it.
    std::vector<ViewLayer>& getLayers() { return m_layers; }

    void setViewArea(const CRectD& rect);
    CRectD getViewArea(bool zoomed);
    void setZoom(double zoom, const CPointD& anchor = CPointD(0, 0));
    double getZoom() const { return m_zoom; }
    void zoomAll();
    // Works from the current zoom, so steps multiply: from 1.0 two calls ask for 2.0 and then 4.0.
    // Both factors are powers of two, so zoomOutAt() asks for exactly the value a zoomInAt()
    // started from.
    void zoomInAt(const CPointD& point) { setZoom(m_zoom * 2, point); }
    void zoomOutAt(const CPointD& point) { setZoom(m_zoom * 0.5, point); }
    void setAlignment(int alignment);
    void setMargins(const ViewMargins& margins);
    // Only stores the rectangle; neither the transform nor the scroll bars are recomputed by this
    // call.
    virtual void setFixedDrawingRect(const CRectD& rect) { m_fixedDrawingRect = rect; }

    // The mapping depends on the view's current transform. After changing the document or the
    // layout by hand, call updateTransform() before relying on converted points.
    CPointD screenToDocument(const CPointD& point);
    CPointD documentToScreen(const CPointD& point);
    // A copy of the matrix on top; changing it does not move the view. transformStack() gives
    // access to the real one.
    CMatrixD getTransform() const { return m_transform.current; }
    CRectD getVisibleDocumentRect();
    void scrollIntoView(const CRectD& rect);
    CPointD getScreenControlPosition(CGraphicScreenControl* control);

    void setCaptionText(const wxString& text);
    void setCaptionVisible(bool visible);
    bool isCaptionVisible() const { return m_captionVisible; }
    const wxString& getCaptionText() const { return m_captionText; }
    void setInfoText(const wxString& text);
    const wxString& getInfoText() const { return m_infoText; }
    void setInfoTextColour(const wxColour& colour);
    void setInfoTextPlacement(int placement);
    // Virtual, so a subclass may decide for itself; code that reads m_overlayTexts directly would
    // miss that.
    virtual bool getOverlayTexts() { return m_overlayTexts; }
    virtual void setOverlayTexts(bool on);
    void setRulersVisible(bool visible);
    bool areRulersVisible() const { return m_rulersVisible; }
    void setRulerParam(const vesk::P<CRulerParam>& param);
    vesk::P<CRulerParam> getRulerParam() const { return m_rulerParam; }
    // The unit name the rulers show: the set label, "Pixel" in mode 1, else the user's unit.
    wxString getRulerUnitLabel() const;
    // Zero without ruler settings. It does not look at m_rulersVisible, so hidden rulers with
    // settings still report their size.
    int getRulerSize() const { return m_rulerParam ? m_rulerParam->size : 0; }
    void setHighlightRange(const CRectD& range);

    void setScrollBarMode(int mode);
    void setVerticalScrollInverted(bool on) { m_verticalScrollInverted = on; }
    bool isVerticalScrollInverted() const { return m_verticalScrollInverted; }
    void enableWheelZoom(bool on) { m_wheelZoom = on; }
    int getHorizontalScrollRange();
    int getVerticalScrollRange();
    int getHorizontalScrollPosition();
    int getVerticalScrollPosition();
    int getHorizontalThumbSize();
    int getVerticalThumbSize();
    void setHorizontalScrollPosition(int position);
    void setVerticalScrollPosition(int position);
    wxWindow* getHorizontalBar() const { return m_horizontalBar; }
    wxWindow* getVerticalBar() const { return m_verticalBar; }

    void addFeatureFlags(uint32_t mask) { m_featureFlags |= mask; }
    void removeFeatureFlags(uint32_t mask) { m_featureFlags &= ~mask; }
    // True when any bit of the mask is set, not only when all are: with flags 1, hasFeature(3) is
    // true. Ask for one bit at a time where each one matters.
    bool hasFeature(uint32_t mask) const { return (m_featureFlags & mask) != 0; }
    void setOverlayPainter(const vesk::P<IPainter>& painter) { m_overlayPainter = painter; }
    void setMenuIconModifier(const vesk::P<IMenuBarIconModifier>& modifier) { m_menuIconModifier = modifier; }
    vesk::P<IMenuBarIconModifier> getMenuIconModifier() const { return m_menuIconModifier; }
    // Zoom all, Zoom In, Zoom Out; nothing in ruler mode 1. Returns the icon size.
    virtual int appendViewMenuItems(wxMenu* menu);
    virtual void appendViewTools(wxToolBar* toolBar);
    vesk::P<CCustomEventHub> getScrolledHub() const { return m_scrolledHub; }
    // The view keeps ownership, so the caller must not delete it, and the pointer is null while no
    // timer exists.
    wxTimer* getAnimationTimer() const { return m_animationTimer.get(); }
    vesk::P<CCustomEventHub> getSizeChangedHub() const { return m_sizeChangedHub; }

    virtual void startTransition(const vesk::P<CGraphicContainer>& nextDocument,
                                 const vesk::P<CTransitionController>& controller);
    void beginTransition(const vesk::P<CTransitionController>& controller);
    void runTransition();
    void stopTransition();
    // Idle, pending (launched by the next paint) or running.
    bool isTransitionPending();
    bool isTransitionRunning();
    // One tick of the transition timer; tests step with it.
    void onTransitionTick();

    // While a transition controller is set, the transition's own bounds are reported. A value
    // given to setPaintedBounds() meanwhile is stored but shows up here only after the controller
    // is gone.
    virtual CRectD getPaintedBounds() { return m_transitionController ? m_transitionBounds : m_paintedBounds; }
    virtual void paint(wxDC& dc);
    // The list is passed in to be added to, so an override can call the base version and then
    // append its own entries.
    virtual void addAccelerators(std::vector<AcceleratorEntry>& entries);
    virtual wxString getCommandLabel(int id, const wxString& accelerator);
    virtual vesk::P<CGraphicElement> hitTest(double x, double y, const CPaintContext& context, int mask);
    // The element under the pointer of a button event, as the button handlers hit-test it.
    vesk::P<CGraphicElement> hitTestAtPointer(const wxMouseEvent& event);
    virtual void paintCanvas(wxDC& dc, int width, int height);
    // The paint methods share the context by non-const reference, so whatever an override leaves
    // changed in it can reach the caller and the steps that follow.
    virtual void paintContent(CPaintContext& context);
    virtual void paintDocument(CPaintContext& context, const vesk::P<CGraphicContainer>& document);
    virtual void paintLayersAbove(CPaintContext& context);
    virtual void paintLayersBelow(CPaintContext& context);
    virtual void paintRulers(CPaintContext& context);
    virtual void paintOverlay(CPaintContext& context);
    virtual void paintInfoText(CPaintContext& context);
    // Empty by default, so an override has no base drawing to call.
    virtual void paintDecorations(CPaintContext& context) {}
    virtual void paintCaption(CPaintContext& context);
    virtual void paintLayer(CPaintContext& context, ViewLayer& layer);

    virtual void onKeyDown(wxKeyEvent& event);
    virtual void onMouseEvent(wxMouseEvent& event);
    virtual void onMotion(wxMouseEvent& event);
    virtual void onButtonDown(wxMouseEvent& event);
    virtual void onButtonUp(wxMouseEvent& event);
    virtual void onLeftDClick(wxMouseEvent& event);
    virtual void onMiddleDClick(wxMouseEvent& event);
    virtual void onLeaveWindow(wxMouseEvent& event);
    virtual void onScroll(wxScrollEvent& event);
    // The hooks with empty bodies are there to be overridden and need no call to the base. They
    // receive plain pointers, so code that keeps an element beyond the call needs its own vesk::P
    // to hold it.
    virtual void onElementButtonDown(wxMouseEvent& event, CGraphicElement* hit) {}
    virtual void onElementDClick(wxMouseEvent& event, CGraphicElement* hit) {}
    virtual void onElementHook() {}
    virtual void onControlEntered(wxMouseEvent& event, CGraphicControl* control) {}
    virtual void onElementMotion(wxMouseEvent& event, CGraphicElement* hit) {}
    virtual void onElementButtonUp(wxMouseEvent& event, CGraphicElement* hit) {}
    virtual void updateCursor(CGraphicElement* hit);
    virtual void preparePaintContext(CPaintContext& context);
    virtual void updateTransform();
    virtual void setPaintedBounds(const CRectD& rect) { m_paintedBounds = rect; }
    virtual void updateScrollBars();
    // For views that map documents their own way.
    CMatrixStack& transformStack() { return m_transform; }

    // The caption text without its markers, as runs of (font weight, text).
    static std::vector<std::pair<int, wxString>> parseCaption(const wxString& text, int weight);

private:
    void init();
    void layoutScrollBars();
    // Covers both a bar that was never made and one that is hidden. IsShown() is the bar's own
    // flag and stays true when only a parent is hidden.
    bool barShown(wxWindow* bar) const { return bar && bar->IsShown(); }
    void finishTransition();
    wxBitmap* renderToBitmap(CPaintContext& context, const vesk::P<CGraphicContainer>& document, bool alpha);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    int barValue(int which, bool vertical);

    CColourFill m_canvasStyle;
    vesk::P<CGraphicContainer> m_document;
    vesk::P<CGraphicContainer> m_documentMask;
    vesk::P<IPainter> m_overlayPainter;
    vesk::P<IMenuBarIconModifier> m_menuIconModifier;
    vesk::P<CRulerParam> m_rulerParam;
    bool m_rulersVisible = false;
    bool m_captionVisible = false;
    uint32_t m_featureFlags = 0;
    CMatrixStack m_transform;
    CPointD m_lastPointer;
    // Strong references, so a control that is dropped from its document while hovered stays valid
    // until it leaves this list.
    std::vector<vesk::P<CGraphicControl>> m_hoveredControls;
    std::vector<ViewLayer> m_layers;
    wxString m_infoText;
    wxColour m_infoTextColour;
    int m_borderLeft = 4, m_borderTop = 4, m_borderRight = 4, m_borderBottom = 4;
    int m_infoTextPlacement = 0;
    // Owned here, so it is destroyed, and thereby stopped, before the wxWindow base goes; no tick
    // can be raised from it afterwards.
    std::unique_ptr<CTimer> m_animationTimer;
    bool m_overlayTexts = true;
    int m_alignment = 0;
    int m_scrollBarMode = 0;
    vesk::P<CCustomEventHub> m_sizeChangedHub, m_scrolledHub;
    vesk::P<vesk::gui::IBaseSkinProvider> m_scrollBarSkin;
    // Non-owning, as with wx windows in general: a parent window deletes its children. The last
    // pair, of type wxWindow, lets callers handle a bar without knowing which of the two kinds it
    // is.
    CCustomWxScrollBarBase* m_customVerticalBar = nullptr;
    CCustomWxScrollBarBase* m_customHorizontalBar = nullptr;
    wxScrollBar* m_wxVerticalBar = nullptr;
    wxScrollBar* m_wxHorizontalBar = nullptr;
    wxWindow* m_horizontalBar = nullptr;
    wxWindow* m_verticalBar = nullptr;
    CRectD m_paintedBounds;
    CRectD m_viewArea;
    double m_zoom = 1.0;
    std::unique_ptr<wxBitmap> m_captionBitmap;
    std::unique_ptr<wxBitmap> m_canvasBitmap;
    wxString m_captionText;
    CPointD m_scrollOrigin;
    CRectD m_fixedDrawingRect;
    CRectD m_highlightRange;
    bool m_verticalScrollInverted = false;
    bool m_wheelZoom = true;
    std::unique_ptr<CTimer> m_transitionTimer;
    vesk::P<CGraphicContainer> m_nextDocument;
    // A wxCriticalSection is recursive by default, so a method that holds it may call another that
    // enters it on the same thread.
    wxCriticalSection m_transitionLock;
    vesk::P<CTransitionController> m_transitionController;
    ViewMargins m_margins;
    CRectD m_transitionBounds;
    std::unique_ptr<wxBitmap> m_transitionSnapshot;
    std::unique_ptr<wxBitmap> m_paintBuffer;
};

}  // namespace graphics::components
