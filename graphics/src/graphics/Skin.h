// Graphic skins: named looks made of states, each state a stack of layers (bitmaps, texts, custom
// content clipped by a shape skin); the state painter, and the sources through which an element feeds
// its skin's layers.
#pragma once

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/window.h>
#include <wx/xml/xml.h>

#include <map>
#include <memory>
#include <vector>

#include "graphics/EffectDC.h"
#include "graphics/GraphicBase.h"
#include "graphics/Resources.h"
#include "vesk/Swap.h"

namespace graphics {

// Draws the text's lines ("\n") one below the other from (x, y).
void drawMultilineText(wxDC& dc, const wxString& text, int x, int y);

}  // namespace graphics

namespace graphics::skin {

class CLayer;
class CState;
class CSkin;

// Supplies the strings for text layers. Painting without one draws nothing, while measuring treats
// the text as empty.
class ITextSource : public virtual vesk::IBase {
public:
    // Called with the layer's propertyName on each measuring and each painting, so both should see
    // the same text for the layout to fit.
    virtual wxString getText(const wxString& propertyName) = 0;
};

// Supplies bitmaps at paint time. It is asked only when the layer has no attachment, and before
// the bitmaps stored in the layer.
class IAnimationSource : public virtual vesk::IBase {
public:
    // Owned by the source; null when it has none.
    virtual wxBitmap* getBitmap(const wxString& propertyName) = 0;
};

// Draws the content of custom layers. It may be null, in which case such a layer shows at most its
// design placeholder.
class ICustomLayerPainter : public virtual vesk::IBase {
public:
    // With a shape set, the context and rectangle belong to an offscreen picture starting at (0,
    // 0), so the painter must draw through the arguments it gets. The custom layer ignores the
    // return value.
    virtual bool paint(CLayer* layer, const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                       ITextSource* textSource, IAnimationSource* animationSource) = 0;
};

class ISkin : public virtual vesk::IBase {
public:
    virtual wxString getTypeName() const = 0;
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
};

// Owns a fixed set of states chosen by the subclass constructor. Being a reusable resource, it can
// be stored once and referred to by custom layers as their shape.
class CSkin : public vesk::CObject, public virtual ISkin, public virtual IReusableResource {
public:
    explicit CSkin(const wxString& id);

    virtual CPointD getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource);
    virtual CPointD getSize(wxWindow* window, ITextSource* textSource, IAnimationSource* animationSource);
    // Passes the width down to each layer. The height can grow with wrapped text.
    virtual CPointD getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource,
                                    IAnimationSource* animationSource, int width);
    virtual CPointD getSizeForWidth(wxWindow* window, ITextSource* textSource, IAnimationSource* animationSource,
                                    int width);

    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    // Stored with the skin and restored on reading, so it stays the same across saving and
    // loading.
    int64_t getUniqueId() const override { return m_uniqueId; }

    vesk::P<CState> findState(const wxString& name) const;
    const wxString& getId() const { return m_id; }
    // Set only through setFileName; the skin's XML does not contain it.
    const wxFileName& getFileName() const { return m_packageFile; }
    void setFileName(const wxFileName& file) { m_packageFile = file; }
    int getStateCount() const { return int(m_states.size()); }
    // Throws std::out_of_range for a bad index. A negative one becomes a huge size_t and throws as
    // well.
    vesk::P<CState> getState(int index) const { return m_states.at(size_t(index)); }

protected:
    void addState(const wxString& name);

private:
    wxString m_id;
    // Filled during construction. The order matters only to getState and to findState when names
    // repeat.
    std::vector<vesk::P<CState>> m_states;
    wxFileName m_packageFile;
    int64_t m_uniqueId;
};

class CButtonSkin : public CSkin {
public:
    // The states "hover", "hover_low", "down", "disabled", "normal", "selected".
    explicit CButtonSkin(const wxString& id);
    wxString getTypeName() const override { return "buttonskin"; }
};

// Has the single state "normal", which is the one a custom layer paints to obtain its clipping
// mask.
class CShapeSkin : public CSkin {
public:
    explicit CShapeSkin(const wxString& id);
    wxString getTypeName() const override { return "shapeskin"; }
};

// A stack of layers in paint order, index 0 at the bottom. It does not paint itself; CStatePainter
// walks its layers.
class CState : public vesk::CObject {
public:
    explicit CState(const wxString& name) : m_name(name) {}

    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store);
    virtual CPointD getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource);
    virtual CPointD getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource,
                                    IAnimationSource* animationSource, int width);

    const wxString& getName() const { return m_name; }
    int getLayerCount() const { return int(m_layers.size()); }
    // Checks the range and throws std::out_of_range, for negative indexes too.
    vesk::P<CLayer> getLayer(int index) const { return m_layers.at(size_t(index)); }
    // Puts the layer on top. The pointer must not be null, since measuring, saving and painting
    // use it unchecked.
    void addLayer(const vesk::P<CLayer>& layer) { m_layers.push_back(layer); }

private:
    wxString m_name;
    std::vector<vesk::P<CLayer>> m_layers;
};

// "buttonskin" or "shapeskin" (exact), else null.
vesk::P<CSkin> createSkin(const wxString& typeName);
vesk::P<CSkin> makeButtonSkin(const wxString& id);
vesk::P<CSkin> makeShapeSkin(const wxString& id);
vesk::P<CState> makeState(const wxString& name);

// Base of everything a state can stack. It holds margins and alignment with their XML, and leaves
// painting, type name and kind to the subclasses.
class CLayer : public vesk::CObject {
public:
    // Paints into rect in the coordinates of gc. The same layer can be called for a picture in
    // memory or for the final target.
    virtual void paint(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                       ITextSource* textSource, IAnimationSource* animationSource,
                       ICustomLayerPainter* customPainter) = 0;
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store);
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store);
    virtual wxString getTypeName() const = 0;
    // True asks the state painter for a pixel box and a transform when painting directly to the
    // target. Inside an offscreen composition it has no effect.
    virtual bool paintsInDeviceSpace() const = 0;
    virtual CPointD getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource);
    virtual CPointD getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource,
                                    IAnimationSource* animationSource, int width);
    // 1 animation, 2 text, 4 custom.
    virtual int getKind() const = 0;

    CRectD getContentRect(const CRectD& rect) const;

    // Added to the content when measuring and taken off the rectangle when painting.
    CScaleMargins contentMargins;
    // Share of the spare room left of the content: 0 is left, 0.5 centred, 1 right. vertAlign does
    // the same from the top.
    double horzAlign = 0;
    double vertAlign = 0;
};

// A place in the stack that an outside painter fills, optionally clipped by the alpha of a shape
// skin.
class CCustomLayer : public CLayer {
public:
    ~CCustomLayer() override;
    void paint(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource* textSource,
               IAnimationSource* animationSource, ICustomLayerPainter* customPainter) override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "custom"; }
    bool paintsInDeviceSpace() const override { return false; }
    int getKind() const override { return 4; }

    // Saved with the layer and drawn as its label in the design view.
    wxString id;
    // Null means no clipping. It can be shared with other users through the resource store.
    vesk::P<CSkin> shape;

private:
    void paintContent(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                      ITextSource* textSource, IAnimationSource* animationSource, ICustomLayerPainter* customPainter);

    // The shape as last painted, kept between paints and tied to the pixel size of that paint.
    std::unique_ptr<wxImage> m_mask;
};

// Shows one bitmap, placed, stretched or tiled. Its bitmaps live in the swapper and the layer
// keeps only their keys, so reading one is a change to the layer and the methods that do so are
// not const.
class CAnimationLayer : public CLayer {
public:
    CAnimationLayer();
    ~CAnimationLayer() override;

    void paint(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource* textSource,
               IAnimationSource* animationSource, ICustomLayerPainter* customPainter) override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "animation"; }
    bool paintsInDeviceSpace() const override { return false; }
    // Depends on the scaling flags: either the bitmap's own size or just the margins around the
    // stretchable part.
    CPointD getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource) override;
    int getKind() const override { return 1; }

    // A copy the caller owns, or null without an attachment.
    wxBitmap* getAttachmentBitmap();
    // Keeps a copy as the layer's own bitmap.
    void setAttachmentBitmap(const wxBitmap& bitmap);
    // Stores a copy under the name, used when propertyName equals it and neither an attachment nor
    // the source gives a bitmap.
    void setPropertyBitmap(const wxString& name, const wxBitmap& bitmap);

    // When false the bitmap keeps its own size, and scalingProportional and scalingMode have no
    // effect on painting.
    bool scalingEnabled = true;
    bool scalingProportional = false;
    // Handed to the image painter when resizing. With free scaling they also set the smallest size
    // the layer reports.
    CScaleMargins scaleMargins;
    // The key for both the animation source and the bitmaps stored in the layer.
    wxString propertyName;
    // 0 "resize", 1 "tile".
    int scalingMode = 0;

private:
    // A copy of the swapped bitmap; the swapped one goes back under a new key.
    wxBitmap* takeCopy(uint64_t& key);
    uint64_t keep(wxBitmap* bitmap, bool fresh);
    // The bitmap painting would use (caller owns), masks turned into alpha; null when none.
    wxBitmap* chooseBitmap(IAnimationSource* animationSource);

    // 0 when there is no attachment. Replaced on each read, so its value must not be kept
    // elsewhere.
    uint64_t m_attachmentKey = 0;
    // Swapper keys by property name. An entry must be released in the swapper before it is erased
    // or overwritten.
    std::map<wxString, uint64_t> m_propertyBitmaps;
    vesk::P<vesk::IDynamicMemoryObjectSwapper> m_swapper;
};

// Draws a string from the text source with optional wrapping, halo and shadow. The font sizes
// count in device pixels, which is why it is painted in device space.
class CTextLayer : public CLayer {
public:
    CTextLayer();
    void paint(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource* textSource,
               IAnimationSource* animationSource, ICustomLayerPainter* customPainter) override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    wxString getTypeName() const override { return "text"; }
    bool paintsInDeviceSpace() const override { return true; }
    CPointD getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource) override;
    CPointD getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource,
                            int width) override;
    int getKind() const override { return 2; }

    wxColour getTextColour() const { return textColour; }
    wxColour getShadowColour() const { return shadowColour; }
    CPointD getShadowOffset() const { return shadowOffset; }

    wxFont font;
    wxColour textColour = *wxBLACK;
    wxColour shadowColour = *wxBLACK;
    // Moves the shadow relative to the text. No shadow is drawn unless at least one component is
    // positive.
    CPointD shadowOffset;
    bool haloEnabled = false;
    // Turns on wrapping to the content width when painting, and makes getSizeForWidth honour the
    // width.
    bool multilineEnabled = false;
    wxColour haloColour = *wxWHITE;
    wxString propertyName;
    // How many times the last paint drew the text (halo and shadow copies included).
    int lastDrawCount = 0;
};

// "animation", "text", "custom" (exact), else null.
vesk::P<CLayer> createLayer(const wxString& typeName);

class CStatePainter : public vesk::CObject {
public:
    // Sides of the offscreen bitmap at most: larger states are composed at lower resolution.
    static constexpr int kMaxOffscreenSide = 8192;

    // The rectangle is in document units and goes through the context's matrix. A null state, or
    // one already being painted on this thread, is skipped without an error.
    void paintState(CState* state, const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                    ITextSource* textSource, IAnimationSource* animationSource, ICustomLayerPainter* customPainter);
    // The offscreen bitmap of the last paint (invalid when it painted none).
    const wxBitmap& getOffscreenBitmap() const { return m_offscreen; }

private:
    // The mask is a sum of getKind bits: 255 for all layers, 253 for all but text, 2 for text
    // alone.
    void paintLayers(CState* state, int mask, const CPaintContext& context, TEffectGraphicsContext* gc,
                     const CRectD& target, const CRectD& rect, ITextSource* textSource,
                     IAnimationSource* animationSource, ICustomLayerPainter* customPainter);

    // Holds the composition without the text that is painted on top of it.
    wxBitmap m_offscreen;
};

}  // namespace graphics::skin
