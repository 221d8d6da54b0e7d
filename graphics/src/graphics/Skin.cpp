/*
 * Turns skins into pixels and to and from XML. A skin holds states, a state holds layers, and
 * sizes are the largest of the parts at both levels. The state painter composes a state's bitmap
 * and custom layers in an offscreen picture, draws that into the target, then paints text directly
 * so that it is laid out at the target's resolution. A custom layer may carry a shape skin whose
 * painted alpha clips its content, which makes painting recursive. Animation layers hold bitmaps
 * through swapper keys that change on each read, so even measuring alters a layer.
 */
#include "graphics/Skin.h"

#include <wx/dcclient.h>
#include <wx/tokenzr.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "graphics/ImagePainter.h"
#include "graphics/TextWrapper.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"
#include "vesk/UUID.h"
#include "wxutil/SwappedBitmap.h"

namespace graphics {

// Advances y by the height of the line just drawn, so lines of different height do not overlap.
// Both coordinates are whole device units of dc, whose current font is used.
void drawMultilineText(wxDC& dc, const wxString& text, int x, int y) {
    wxStringTokenizer lines(text, "\n");
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        dc.DrawText(line, x, y);
        y += dc.GetTextExtent(line).GetHeight();
    }
}

}  // namespace graphics

namespace graphics::skin {

namespace {

// Takes the maximum of each axis separately, so the result can belong to neither input: 40x10 and
// 30x20 give 40x20.
CPointD larger(const CPointD& a, const CPointD& b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }

// Falls back to 1 when no generator is registered, so skins made without one share that id. A
// number with its top bit set turns negative in the cast and is negated.
int64_t newUniqueId() {
    const auto& generator = vesk::getGlobal<vesk::IUniqueNumberGenerator>();
    int64_t id = generator ? int64_t(generator->getUniqueNumber()) : 1;
    return id < 0 ? -id : id;
}

// A measuring context, for measuring without a window on screen.
class CMeasuring {
public:
    // The context can be missing when the renderer cannot create one. Then get() returns null, and
    // measuring has to cope with a null context, as the text layer does by counting only its
    // margins.
    CMeasuring() : m_context(wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext()) {
        if (m_context) m_gc = vesk::create<TEffectGraphicsContext>(m_context.get(), false);
    }
    TEffectGraphicsContext* get() const { return m_gc.get(); }

private:
    // Declared before m_gc so that it is destroyed after it: m_gc was built on this raw pointer.
    std::unique_ptr<wxGraphicsContext> m_context;
    vesk::P<TEffectGraphicsContext> m_gc;
};

// The states being painted on this thread: a skin that reaches itself through a custom layer's shape
// paints once.
thread_local std::set<const CState*> g_painting;

// A transparent picture of the size and a DC drawing into it (the picture is written when the DC goes).
struct COffscreen {
    // Must stay the first member. Members are destroyed in reverse order, and the DC writes its
    // pixels into this image as it goes, so the image has to outlive the DC even when finish() is
    // not called.
    wxImage image;
    std::unique_ptr<CEffectDC> dc;
    vesk::P<TEffectGraphicsContext> gc;

    COffscreen(int w, int h) : image(w, h, true) {
        image.InitAlpha();
        // InitAlpha leaves the picture opaque, so the alpha is cleared here. Without this,
        // untouched pixels would come out as solid black instead of transparent.
        std::fill_n(image.GetAlpha(), size_t(w) * size_t(h), 0);
        dc = std::make_unique<CEffectDC>(wxGraphicsContext::Create(image));
        gc = createEffectGraphicsContext(*dc);
    }
    // Ends the drawing; the picture holds everything drawn.
    wxImage finish() {
        // The order matters: the reference to the effect context is dropped before the DC it was
        // made from, and the DC has to go before the image is returned, or the drawing would not
        // be in it yet. Nothing can be drawn afterwards.
        gc = nullptr;
        dc.reset();
        return image;
    }
};

// Used for targets in mask mode, where callers draw this grey coverage in place of the bitmap's
// own colours.
wxImage coverOf(const wxBitmap& bitmap) { return alphaAsGrey(bitmap.ConvertToImage()); }

}  // namespace

// The generated id holds until readXml finds a stored one.
CSkin::CSkin(const wxString& id) : m_id(id), m_uniqueId(newUniqueId()) {}

// Called by the constructors of the concrete skins. Reading XML adds no states, so the names given
// here decide which saved states can be loaded.
void CSkin::addState(const wxString& name) { m_states.push_back(makeState(name)); }

// Ignores case and returns the first match, or null when there is none. The custom layer relies on
// this to look up "normal" in its shape.
vesk::P<CState> CSkin::findState(const wxString& name) const {
    for (const auto& state : m_states)
        if (state->getName().IsSameAs(name, false)) return state;
    return nullptr;
}

// Takes the largest extent over the states, so the skin keeps one size when its state changes,
// then adds one to each axis. States of 40x10 and 30x20 give 41x21.
CPointD CSkin::getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource) {
    CPointD size;
    for (const auto& state : m_states) size = larger(size, state->getSize(gc, textSource, animationSource));
    return {size.x + 1, size.y + 1};
}

// Like getSize, but the layers are asked to fit the given width, and the extra unit on each axis
// is not added.
CPointD CSkin::getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource,
                               int width) {
    CPointD size;
    for (const auto& state : m_states)
        size = larger(size, state->getSizeForWidth(gc, textSource, animationSource, width));
    return size;
}

// The window is not used: measuring goes through a temporary context that lives only for this
// call.
CPointD CSkin::getSize(wxWindow*, ITextSource* textSource, IAnimationSource* animationSource) {
    CMeasuring measuring;
    return getSize(measuring.get(), textSource, animationSource);
}

// Also ignores the window. The temporary context must outlive the nested call, which receives only
// a raw pointer to it.
CPointD CSkin::getSizeForWidth(wxWindow*, ITextSource* textSource, IAnimationSource* animationSource, int width) {
    CMeasuring measuring;
    return getSizeForWidth(measuring.get(), textSource, animationSource, width);
}

// Each state becomes an element named after the state, and readXml finds it again by that name.
// State names therefore have to be valid XML element names.
void CSkin::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeString(node, "id", m_id);
    xml::writeInt64(node, "unique", m_uniqueId);
    wxXmlNode* states = xml::appendElement(node, "states");
    for (const auto& state : m_states) state->writeXml(xml::appendElement(states, state->getName()), store);
}

// Loads into the states the skin already has. Saved states with other names are ignored, and
// states absent from the XML stay as they are.
void CSkin::readXml(wxXmlNode* node, IResourceInputStore* store) {
    xml::readString(node, "id", &m_id);
    try {
        // Read into a local first, so that the member changes only after a successful read.
        int64_t unique = m_uniqueId;
        if (xml::readInt64(node, "unique", &unique)) m_uniqueId = unique;
    } catch (const vesk::CException&) {
        // A malformed id keeps the one the skin was made with.
    }
    wxXmlNode* states = xml::findChild(node, "states");
    if (!states) return;
    for (const auto& state : m_states)
        if (wxXmlNode* child = xml::findChild(states, state->getName())) state->readXml(child, store);
}

CButtonSkin::CButtonSkin(const wxString& id) : CSkin(id) {
    for (const char* name : {"hover", "hover_low", "down", "disabled", "normal", "selected"}) addState(name);
}

CShapeSkin::CShapeSkin(const wxString& id) : CSkin(id) { addState("normal"); }

// The skin starts with an empty id, which readXml can fill in afterwards. An unknown type name
// gives null, which callers have to check.
vesk::P<CSkin> createSkin(const wxString& typeName) {
    if (typeName == "buttonskin") return makeButtonSkin(wxString());
    if (typeName == "shapeskin") return makeShapeSkin(wxString());
    return nullptr;
}

vesk::P<CSkin> makeButtonSkin(const wxString& id) { return vesk::create<CButtonSkin>(id); }
vesk::P<CSkin> makeShapeSkin(const wxString& id) { return vesk::create<CShapeSkin>(id); }
vesk::P<CState> makeState(const wxString& name) { return vesk::create<CState>(name); }

// The element name of each layer carries its type, and createLayer needs it on reading to pick the
// class. Layers are written from bottom to top, so the order of elements is the paint order.
void CState::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeString(node, "name", m_name);
    wxXmlNode* layers = xml::appendElement(node, "layers");
    for (const auto& layer : m_layers) layer->writeXml(xml::appendElement(layers, layer->getTypeName()), store);
}

// Layers are appended to those already present, so reading twice into one state stacks the second
// set on top of the first. The stored name also replaces the one the state was made with.
void CState::readXml(wxXmlNode* node, IResourceInputStore* store) {
    xml::readString(node, "name", &m_name);
    wxXmlNode* layers = xml::findChild(node, "layers");
    if (!layers) return;
    for (wxXmlNode* child = layers->GetChildren(); child; child = child->GetNext()) {
        // Whitespace and comments between elements are nodes too and must not be taken for layers.
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        vesk::P<CLayer> layer = createLayer(child->GetName());
        // An unknown layer type is dropped and the rest of the stack still loads.
        if (!layer) continue;
        layer->readXml(child, store);
        m_layers.push_back(layer);
    }
}

// Layers overlap rather than sit side by side, so the largest extent counts, not the sum.
CPointD CState::getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource) {
    CPointD size;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const CPointD s = m_layers[i]->getSize(gc, textSource, animationSource);
        // The first layer's size replaces the default instead of being compared with it, so a
        // negative size from negative margins is kept as it is.
        size = i == 0 ? s : larger(size, s);
    }
    return size;
}

// Combines the layers as getSize does. The width is only a request: a layer may return a different
// one, and the largest wins.
CPointD CState::getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource,
                                int width) {
    CPointD size;
    for (size_t i = 0; i < m_layers.size(); ++i) {
        const CPointD s = m_layers[i]->getSizeForWidth(gc, textSource, animationSource, width);
        size = i == 0 ? s : larger(size, s);
    }
    return size;
}

// ---- layers

CRectD CLayer::getContentRect(const CRectD& rect) const {
    return rect.deflate(contentMargins.resolve(rect.width, rect.height));
}

void CLayer::writeXml(wxXmlNode* node, IResourceOutputStore*) {
    xml::writeScaleMargins(node, "content-margins", contentMargins);
    xml::writeDouble(node, "horzalign", horzAlign);
    xml::writeDouble(node, "vertalign", vertAlign);
}

void CLayer::readXml(wxXmlNode* node, IResourceInputStore*) {
    xml::readScaleMargins(node, "content-margins", &contentMargins);
    xml::readDouble(node, "horzalign", &horzAlign);
    xml::readDouble(node, "vertalign", &vertAlign);
}

// The margins alone are the base size. Layers with measurable content add their own extent to
// this.
CPointD CLayer::getSize(TEffectGraphicsContext*, ITextSource*, IAnimationSource*) {
    return {contentMargins.left + contentMargins.right, contentMargins.top + contentMargins.bottom};
}

// Takes the width as given and gets the height from the virtual getSize, so an overriding layer's
// own height is used without it having to override this method too.
CPointD CLayer::getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource,
                                int width) {
    return {double(width), getSize(gc, textSource, animationSource).y};
}

// The names must match those returned by getTypeName, since CState writes the one and reads
// through the other.
vesk::P<CLayer> createLayer(const wxString& typeName) {
    if (typeName == "animation") return vesk::create<CAnimationLayer>();
    if (typeName == "text") return vesk::create<CTextLayer>();
    if (typeName == "custom") return vesk::create<CCustomLayer>();
    return nullptr;
}

// ---- custom layer

CCustomLayer::~CCustomLayer() = default;

void CCustomLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CLayer::writeXml(node, store);
    xml::writeString(node, "id", id);
    // Without a store the shape is left out and only the plain attributes are written.
    if (shape && store) store->storeReusable(xml::appendElement(node, "shape"), shape->getTypeName(), shape.get());
}

// Without a shape element or a store the current shape stays. A shape element of an unknown type
// clears it, and the layer then paints unclipped.
void CCustomLayer::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CLayer::readXml(node, store);
    xml::readString(node, "id", &id);
    wxXmlNode* child = xml::findChild(node, "shape");
    if (!child || !store) return;
    vesk::P<CSkin> fresh = createSkin(store->getType(child));
    if (!fresh) {
        shape = nullptr;
        return;
    }
    // The store may hand back an object other than the one passed in, so its result is what gets
    // kept. The cast yields null for a resource that is not a skin.
    const vesk::P<IReusableResource> read = store->getReusable(child, store->getType(child), fresh);
    shape = vesk::P<CSkin>::share(dynamic_cast<CSkin*>(read.get()));
}

// Paints the content without clipping. The design placeholder comes first, so the custom painter
// draws over it, and that painter receives the whole rectangle, not the one reduced by the
// margins.
void CCustomLayer::paintContent(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                                ITextSource* textSource, IAnimationSource* animationSource,
                                ICustomLayerPainter* customPainter) {
    if (context.paintMode == 2 && gc) {
        // The design view shows where the content goes.
        const CRectD content = getContentRect(rect);
        gc->SetPen(*wxBLACK_PEN);
        gc->SetBrush(*wxRED_BRUSH);
        gc->DrawRectangle(content.x, content.y, content.width, content.height);
        gc->setFont(*wxNORMAL_FONT, *wxBLACK);
        gc->DrawText(id, content.x + 2, content.y + 2);
    }
    if (customPainter) customPainter->paint(this, context, gc, rect, textSource, animationSource);
}

// Without a shape the content goes straight to the target. With one, the content and the shape are
// painted into two pictures of the same pixel size, the alphas are combined, and the result is
// drawn once.
void CCustomLayer::paint(const CPaintContext& context, TEffectGraphicsContext* gc, const CRectD& rect,
                         ITextSource* textSource, IAnimationSource* animationSource,
                         ICustomLayerPainter* customPainter) {
    if (!shape) {
        paintContent(context, gc, rect, textSource, animationSource, customPainter);
        return;
    }
    const int w = truncToInt(rect.width), h = truncToInt(rect.height);
    // Sizes that would give an empty or an oversized picture paint nothing. At the limit, 8192 by
    // 8192 is about 67 million pixels in each picture.
    if (w <= 0 || h <= 0 || w > CStatePainter::kMaxOffscreenSide || h > CStatePainter::kMaxOffscreenSide || !gc) return;
    // The shape is painted again only when the pixel size changes; otherwise the mask of the
    // previous paint is reused.
    if (!m_mask || m_mask->GetWidth() != w || m_mask->GetHeight() != h) {
        COffscreen mask(w, h);
        CPaintContext sub = context.forDC(mask.dc.get(), context.userData);
        // The picture has its origin at the layer's corner and one unit per pixel, so the outer
        // matrix must not be applied again.
        sub.matrix = CMatrixD::identity();
        sub.effectContext = mask.gc;
        sub.updateHint = 0;
        // A shape without a "normal" state leaves the mask fully transparent, which hides the
        // content entirely. The sources and the custom painter are null, so the shape's look
        // cannot depend on the element being painted.
        if (vesk::P<CState> normal = shape->findState("normal")) {
            auto painter = vesk::create<CStatePainter>();
            painter->paintState(normal.get(), sub, mask.gc.get(), CRectD(0, 0, rect.width, rect.height), nullptr,
                                nullptr, nullptr);
        }
        m_mask = std::make_unique<wxImage>(mask.finish());
    }
    COffscreen content(w, h);
    CPaintContext sub = context.forDC(content.dc.get(), context.userData);
    sub.matrix = CMatrixD::identity();
    sub.effectContext = content.gc;
    sub.updateHint = 0;
    paintContent(sub, content.gc.get(), CRectD(0, 0, w, h), textSource, animationSource, customPainter);
    // Hands what the content's painting left in its own context back to the caller's context,
    // which would otherwise not learn of it.
    context.lowerUpdateHint(sub.updateHint);
    wxImage picture = content.finish();
    unsigned char* alpha = picture.GetAlpha();
    // Both pictures have the same width and height here, so one index addresses the same pixel in
    // each. A mask without alpha counts as 255 and leaves the content unchanged.
    const unsigned char* shapeAlpha = m_mask->HasAlpha() ? m_mask->GetAlpha() : nullptr;
    // The smaller alpha wins; the two are not multiplied. Content 200 under shape 128 gives 128,
    // and under shape 0 it gives 0.
    for (size_t k = 0, n = size_t(w) * size_t(h); k < n; ++k)
        alpha[k] = std::min(alpha[k], shapeAlpha ? shapeAlpha[k] : (unsigned char)255);
    const wxBitmap bitmap(picture, 32);
    gc->DrawBitmap(gc->isMaskMode() ? wxBitmap(coverOf(bitmap), 32) : bitmap, rect.x, rect.y, w, h);
}

// ---- animation layer

CAnimationLayer::CAnimationLayer() : m_swapper(vesk::getGlobal<vesk::IDynamicMemoryObjectSwapper>()) {}

// Each key stands for one object held by the swapper on behalf of this layer, so each one is given
// back here. Zero means no attachment.
CAnimationLayer::~CAnimationLayer() {
    if (!m_swapper) return;
    for (const auto& [name, key] : m_propertyBitmaps) m_swapper->removeObject(key);
    if (m_attachmentKey) m_swapper->removeObject(m_attachmentKey);
}

// The caller gives up the heap bitmap to the wrapper and must not delete it. Bitmaps just read
// from a store pass fresh as true; those set from code or put back after a read pass false.
uint64_t CAnimationLayer::keep(wxBitmap* bitmap, bool fresh) {
    auto swapped = vesk::create<wxutil::CSwappedBitmap>(bitmap);
    return m_swapper->addObject(swapped.get(), fresh);
}

// Takes the object out, copies its pixels and puts it back. The key is passed by reference because
// adding returns a new one, and a caller holding on to the old value could not find the object
// again.
wxBitmap* CAnimationLayer::takeCopy(uint64_t& key) {
    // This reference keeps the object alive between taking it out and adding it again.
    const vesk::P<vesk::IDynamicMemoryObject> object = m_swapper->retrieveObject(key);
    auto* swapped = vesk::castTo<wxutil::CSwappedBitmap>(object.get());
    wxBitmap* copy = nullptr;
    // A plain wxBitmap copy would share its data with the swapped bitmap, whereas a sub-bitmap of
    // the full area has its own. An invalid bitmap yields null but still goes back to the swapper.
    if (swapped->bitmap && swapped->bitmap->IsOk())
        copy = new wxBitmap(swapped->bitmap->GetSubBitmap(wxRect(0, 0, swapped->bitmap->GetWidth(),
                                                                 swapped->bitmap->GetHeight())));
    key = m_swapper->addObject(swapped, false);
    return copy;
}

// The old object is released first, since overwriting its key would leave it in the swapper for
// good. An invalid bitmap sets the key to 0 and so clears the attachment.
void CAnimationLayer::setAttachmentBitmap(const wxBitmap& bitmap) {
    if (m_attachmentKey) m_swapper->removeObject(m_attachmentKey);
    m_attachmentKey = bitmap.IsOk() ? keep(new wxBitmap(bitmap), false) : 0;
}

// Passing an invalid bitmap deletes the entry: the old one is erased first and nothing is stored
// in its place.
void CAnimationLayer::setPropertyBitmap(const wxString& name, const wxBitmap& bitmap) {
    const auto found = m_propertyBitmaps.find(name);
    if (found != m_propertyBitmaps.end()) {
        m_swapper->removeObject(found->second);
        m_propertyBitmaps.erase(found);
    }
    if (bitmap.IsOk()) m_propertyBitmaps[name] = keep(new wxBitmap(bitmap), false);
}

wxBitmap* CAnimationLayer::getAttachmentBitmap() { return m_attachmentKey ? takeCopy(m_attachmentKey) : nullptr; }

// An attachment wins over the source, and the source wins over the stored property bitmaps. The
// result is a copy on each path, because the source keeps ownership of its bitmap and the caller
// deletes what it gets.
wxBitmap* CAnimationLayer::chooseBitmap(IAnimationSource* animationSource) {
    wxBitmap* bitmap = nullptr;
    if (m_attachmentKey) {
        bitmap = takeCopy(m_attachmentKey);
    } else if (wxBitmap* given = animationSource ? animationSource->getBitmap(propertyName) : nullptr) {
        bitmap = new wxBitmap(*given);
    } else if (!propertyName.empty()) {
        const auto found = m_propertyBitmaps.find(propertyName);
        if (found != m_propertyBitmaps.end()) bitmap = takeCopy(found->second);
    }
    if (bitmap && !bitmap->IsOk()) {
        delete bitmap;
        return nullptr;
    }
    if (bitmap && bitmap->GetMask()) {
        // Turns the mask into alpha, reading each pixel before the mask is removed. A pixel that
        // is masked or has alpha below 128 becomes 0 and any other becomes 255, so partial
        // transparency is lost for masked bitmaps.
        wxImage image = bitmap->ConvertToImage();
        const int w = image.GetWidth(), h = image.GetHeight();
        std::vector<unsigned char> alpha(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) alpha[size_t(y) * w + x] = image.IsTransparent(x, y, 128) ? 0 : 255;
        image.SetMask(false);
        // InitAlpha expects an image without alpha, so an existing channel has to go first.
        if (image.HasAlpha()) image.ClearAlpha();
        image.InitAlpha();
        std::copy(alpha.begin(), alpha.end(), image.GetAlpha());
        delete bitmap;
        bitmap = new wxBitmap(image, 32);
    }
    return bitmap;
}

// A freely stretched bitmap needs only room for its unscaled edges, so just the scale margins are
// added. Otherwise the bitmap's own size counts: 16x16 with content margins of 2 on each side
// gives 20x20.
CPointD CAnimationLayer::getSize(TEffectGraphicsContext* gc, ITextSource* textSource,
                                 IAnimationSource* animationSource) {
    CPointD size = CLayer::getSize(gc, textSource, animationSource);
    if (!scalingEnabled || scalingProportional) {
        std::unique_ptr<wxBitmap> bitmap(chooseBitmap(animationSource));
        if (bitmap) {
            size.x += bitmap->GetWidth();
            size.y += bitmap->GetHeight();
        }
    } else {
        size.x += scaleMargins.left + scaleMargins.right;
        size.y += scaleMargins.top + scaleMargins.bottom;
    }
    return size;
}

void CAnimationLayer::paint(const CPaintContext&, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource*,
                            IAnimationSource* animationSource, ICustomLayerPainter*) {
    if (!gc) return;
    std::unique_ptr<wxBitmap> chosen(chooseBitmap(animationSource));
    if (!chosen) return;
    // Bitmaps drawn straight into the context skip the DC's mask conversion: cover them here.
    const wxBitmap bitmap = gc->isMaskMode() ? wxBitmap(coverOf(*chosen), 32) : *chosen;
    const CRectD content = getContentRect(rect);
    const double w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (!scalingEnabled) {
        // The alignment is the share of the spare room placed before the bitmap: 20 wide in a
        // content width of 100 starting at 5, aligned 0.5, lands at 45. A bitmap larger than the
        // content makes the room negative and sticks out.
        const int x = truncToInt((content.width - w) * horzAlign + content.x);
        const int y = truncToInt((content.height - h) * vertAlign + content.y);
        gc->DrawBitmap(bitmap, x, y, w, h);
        return;
    }
    CRectD into = content;
    if (scalingProportional) {
        // The smaller ratio makes the bitmap fit on both axes. A 20x20 bitmap in 100x50 gets
        // min(2.5, 5) = 2.5, becomes 50x50, and with alignment 0.5 starts 25 from the left.
        const double factor = std::min(content.height / h, content.width / w);
        const double fw = w * factor, fh = h * factor;
        into = CRectD(truncToInt((content.width - fw) * horzAlign + content.x),
                      truncToInt((content.height - fh) * vertAlign + content.y), fw, fh);
    }
    CImagePainterContext painter(gc->getContext());
    // Tiling does not use the scale margins; only resizing does.
    if (scalingMode == 1) painter.tile(into, bitmap);
    else painter.paint(into, bitmap, scaleMargins, 1.0);
}

void CAnimationLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CLayer::writeXml(node, store);
    xml::writeBool(node, "scaling-enabled", scalingEnabled);
    xml::writeBool(node, "scaling-proportional", scalingProportional);
    // A mode other than 0 or 1 is written as an empty string, which readXml takes as no value and
    // leaves its mode alone.
    xml::writeString(node, "scaling", scalingMode == 0 ? "resize" : scalingMode == 1 ? "tile" : "");
    xml::writeScaleMargins(node, "scale-margins", scaleMargins);
    xml::writeString(node, "uriprop", propertyName);
    if (!store) return;
    if (m_attachmentKey) {
        std::unique_ptr<wxBitmap> bitmap(takeCopy(m_attachmentKey));
        CBase64Resources::CEmbedScope embed(store);
        if (bitmap) store->storeBitmap(node, "attachment-bitmap", *bitmap, wxFileName());
    }
    if (m_propertyBitmaps.empty()) return;
    wxXmlNode* props = xml::appendElement(node, "props");
    // Bound by non-const reference because takeCopy writes the new key back. Copying the pairs
    // would leave the map with keys that are no longer valid.
    for (auto& [name, key] : m_propertyBitmaps) {
        wxXmlNode* child = xml::appendElement(props, name);
        std::unique_ptr<wxBitmap> bitmap(takeCopy(key));
        CBase64Resources::CEmbedScope embed(store);
        if (bitmap) store->storeBitmap(child, "prop-" + name, *bitmap, wxFileName());
    }
}

// Plain attributes come first and bitmaps only when there is a store. Stored bitmaps replace those
// of the same name, and entries the XML lacks stay.
void CAnimationLayer::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CLayer::readXml(node, store);
    xml::readBool(node, "scaling-enabled", &scalingEnabled);
    xml::readBool(node, "scaling-proportional", &scalingProportional);
    wxString scaling;
    // Any non-empty value other than "tile" means resize.
    if (xml::readString(node, "scaling", &scaling) && !scaling.empty()) scalingMode = scaling == "tile" ? 1 : 0;
    xml::readScaleMargins(node, "scale-margins", &scaleMargins);
    xml::readString(node, "uriprop", &propertyName);
    if (!store) return;
    wxFileName file;
    if (wxBitmap* bitmap = store->loadBitmap(node, "attachment-bitmap", &file)) {
        if (m_attachmentKey) m_swapper->removeObject(m_attachmentKey);
        m_attachmentKey = keep(bitmap, true);
    }
    wxXmlNode* props = xml::findChild(node, "props");
    for (wxXmlNode* child = props ? props->GetChildren() : nullptr; child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        wxBitmap* bitmap = store->loadBitmap(child, "prop-" + child->GetName(), &file);
        if (!bitmap) continue;
        const auto found = m_propertyBitmaps.find(child->GetName());
        // The old object must be released before its key is overwritten below.
        if (found != m_propertyBitmaps.end()) m_swapper->removeObject(found->second);
        m_propertyBitmaps[child->GetName()] = keep(bitmap, true);
    }
}

// ---- text layer

CTextLayer::CTextLayer() : font(*wxNORMAL_FONT) {}

// Calls the base first so that margins and alignment are saved with the text settings. The tags
// have to match those in readXml.
void CTextLayer::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CLayer::writeXml(node, store);
    xml::writeFont(node, "font", font);
    xml::writeColour(node, "color", textColour);
    xml::writeColour(node, "shadow-color", shadowColour);
    xml::writePointD(node, "shadow-rel-position", shadowOffset);
    xml::writeBool(node, "halo-enabled", haloEnabled);
    xml::writeBool(node, "multiline-enabled", multilineEnabled);
    xml::writeColour(node, "halo-color", haloColour);
    xml::writeString(node, "prop", propertyName);
}

void CTextLayer::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CLayer::readXml(node, store);
    xml::readFont(node, "font", &font);
    xml::readColour(node, "color", &textColour);
    xml::readColour(node, "shadow-color", &shadowColour);
    xml::readPointD(node, "shadow-rel-position", &shadowOffset);
    xml::readBool(node, "halo-enabled", &haloEnabled);
    xml::readBool(node, "multiline-enabled", &multilineEnabled);
    xml::readColour(node, "halo-color", &haloColour);
    xml::readString(node, "prop", &propertyName);
}

// Measures the text as a single block without wrapping. Half units round up: 20.4 gives 20 and
// 20.5 gives 21.
CPointD CTextLayer::getSize(TEffectGraphicsContext* gc, ITextSource* textSource, IAnimationSource* animationSource) {
    CPointD size = CLayer::getSize(gc, textSource, animationSource);
    if (!gc) return size;
    // The extent depends on the context's current font, so it has to be set before measuring.
    gc->setFont(font, textColour);
    const wxString text = textSource ? textSource->getText(propertyName) : wxString();
    double w = 0, h = 0;
    gc->GetTextExtent(text, &w, &h);
    return {std::floor(size.x + w + 0.5), std::floor(size.y + h + 0.5)};
}

// With wrapping on, the returned width is that of the wrapped text plus margins, not the requested
// one. Measuring uses the wrapper's own DC, so gc may be null here.
CPointD CTextLayer::getSizeForWidth(TEffectGraphicsContext* gc, ITextSource* textSource,
                                    IAnimationSource* animationSource, int width) {
    if (!multilineEnabled) return getSize(gc, textSource, animationSource);
    CPointD size = CLayer::getSize(gc, textSource, animationSource);
    const wxString text = textSource ? textSource->getText(propertyName) : wxString();
    auto wrapper = vesk::create<CTextWrapper>(font);
    const wxSize extent = wrapper->getDC().GetMultiLineTextExtent(wrapper->wrap(text, width));
    return {std::floor(size.x + extent.x + 0.5), std::floor(size.y + extent.y + 0.5)};
}

void CTextLayer::paint(const CPaintContext&, TEffectGraphicsContext* gc, const CRectD& rect, ITextSource* textSource,
                       IAnimationSource*, ICustomLayerPainter*) {
    // Reset before the early return, so a paint that draws nothing reports zero.
    lastDrawCount = 0;
    if (!textSource || !gc) return;
    gc->setFont(font, textColour);
    const CRectD content = getContentRect(rect);
    wxString text = textSource->getText(propertyName);
    double textWidth = 0, textHeight = 0;
    if (multilineEnabled) {
        auto wrapper = vesk::create<CTextWrapper>(font);
        text = wrapper->wrap(text, truncToInt(content.width));
        const wxSize extent = wrapper->getDC().GetMultiLineTextExtent(text);
        textWidth = extent.x;
        textHeight = extent.y;
    } else {
        gc->GetTextExtent(text, &textWidth, &textHeight);
    }
    // The block of lines is aligned as a whole and each line starts at the same x. With 80 units
    // of text in 200 and alignment 1, x is 120 from the content's left edge.
    const int x = truncToInt((content.width - textWidth) * horzAlign + content.x);
    const int y = truncToInt((content.height - textHeight) * vertAlign + content.y);
    gc->Clip(content.x, content.y, content.width, content.height);
    // Draws the whole text once with the font and colour currently set. The start position is
    // taken by value, so moving py down for the lines does not disturb the next call.
    const auto draw = [&](double px, double py) {
        ++lastDrawCount;
        wxStringTokenizer lines(text, "\n");
        while (lines.HasMoreTokens()) {
            const wxString line = lines.GetNextToken();
            double lw = 0, lh = 0;
            gc->GetTextExtent(line.empty() ? wxString("A") : line, &lw, &lh);
            gc->DrawText(line, px, py);
            py += lh;
        }
    };
    // Paint order is halo, shadow, text, so the real text ends up on top. The halo is the text
    // drawn at the eight neighbouring positions one unit away, skipping the centre.
    if (haloEnabled) {
        gc->setFont(font, haloColour);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1) draw(x + i - 1, y + j - 1);
        gc->setFont(font, textColour);
    }
    // One positive offset is enough: (3, -1) draws a shadow, while (0, 0) and (-2, -2) do not.
    // With halo and shadow the count reaches 8 + 1 + 1 = 10.
    if (shadowOffset.x > 0 || shadowOffset.y > 0) {
        gc->setFont(font, shadowColour);
        draw(x + shadowOffset.x, y + shadowOffset.y);
        gc->setFont(font, textColour);
    }
    draw(x, y);
    gc->setFont(font, *wxBLACK);
    // Ends the clipping set above; without it, later drawing on this context would still be cut to
    // this layer's content.
    gc->ResetClip();
}

// ---- state painter

void CStatePainter::paintLayers(CState* state, int mask, const CPaintContext& context, TEffectGraphicsContext* gc,
                                const CRectD& target, const CRectD& rect, ITextSource* textSource,
                                IAnimationSource* animationSource, ICustomLayerPainter* customPainter) {
    for (int i = 0; i < state->getLayerCount(); ++i) {
        const vesk::P<CLayer> layer = state->getLayer(i);
        if (!(layer->getKind() & mask)) continue;
        if (!layer->paintsInDeviceSpace() || context.offscreen) {
            layer->paint(context, gc, target, textSource, animationSource, customPainter);
            continue;
        }
        // Text is laid out at the target's own resolution, then scaled to the zoom of the matrix.
        if (!gc || !context.dc) continue;
        gc->PushState();
        const wxSize ppi = context.dc->GetPPI();
        // Pixels per millimetre of the device, with 96 per inch assumed when the DC reports none:
        // 96 / 25.4 is about 3.78.
        const double px = (ppi.x > 0 ? ppi.x : 96) / 25.4, py = (ppi.y > 0 ? ppi.y : 96) / 25.4;
        // The matrix scale divided by the device's own density leaves the pure zoom. At 96 per
        // inch a matrix scale of 7.56 means text twice its normal size.
        const double sx = context.matrix.m[0][0] / px, sy = context.matrix.m[1][1] / py;
        gc->getContext()->SetAntialiasMode(wxANTIALIAS_DEFAULT);
        // The layout box at zoom 1: a rectangle 50 wide at 3.78 pixels per unit gives 188. Line
        // breaks therefore do not change with the zoom.
        const CRectD box(0, 0, truncToInt(rect.width * px), truncToInt(rect.height * py));
        const CPointD c = target.getCenter();
        wxGraphicsMatrix m = gc->GetTransform();
        // A point of the box is shifted so that the box's centre is the origin, then scaled, then
        // moved to the target's centre. Changing the order of these calls would scale the position
        // as well.
        m.Translate(c.x, c.y);
        m.Scale(sx, sy);
        m.Translate(-box.width / 2, -box.height / 2);
        gc->SetTransform(m);
        layer->paint(context, gc, box, textSource, animationSource, customPainter);
        // Restores the transform for the next layer, which would otherwise inherit the zoom.
        gc->PopState();
    }
}

void CStatePainter::paintState(CState* state, const CPaintContext& context, TEffectGraphicsContext* gc,
                               const CRectD& rect, ITextSource* textSource, IAnimationSource* animationSource,
                               ICustomLayerPainter* customPainter) {
    // The early return comes before the guard below exists, so a nested call does not remove the
    // outer call's entry.
    if (!state || g_painting.count(state)) return;
    g_painting.insert(state);
    // Removes the entry on every way out, exceptions included. A leftover entry would stop this
    // state from being painted again on the thread.
    struct Leave {
        CState* state;
        ~Leave() { g_painting.erase(state); }
    } leave{state};

    // Already inside a composition: all kinds are painted straight into it, text included, so text
    // keeps its place in the stack.
    if (context.offscreen == 1) {
        const CRectD target = CMatrixD::transformRect(context.matrix, rect);
        paintLayers(state, 255, context, gc, target, rect, textSource, animationSource, customPainter);
        return;
    }
    // Rounded outwards to whole pixels so that the picture covers the target completely.
    const CRectD target = CRectD::fromWxRect(CMatrixD::transformRect(context.matrix, rect).toOuterPixels());
    // The rectangle at 300 pixels per inch, or the state's own size when that is larger.
    const double perUnit = 300 * 0.0393700787;
    const CPointD measured = state->getSize(gc, textSource, animationSource);
    double w = std::max(rect.width * perUnit, measured.x), h = std::max(rect.height * perUnit, measured.y);
    // Cleared first, so the bitmap of an earlier paint does not remain when the size test below
    // fails.
    m_offscreen = wxBitmap();
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1) {
        // Sizes come from document data: beyond the cap the state is composed at lower resolution.
        const double cap = std::min({1.0, kMaxOffscreenSide / w, kMaxOffscreenSide / h});
        w *= cap;
        h *= cap;
        // Shrinking a very long, thin state can push its short side below one pixel: 100000x5
        // would end 0.41 high.
        w = std::max(w, 1.0);
        h = std::max(h, 1.0);
        const int W = truncToInt(w), H = truncToInt(h);
        {
            COffscreen offscreen(W, H);
            CPaintContext sub = context.forDC(offscreen.dc.get(), context.userData);
            // Makes a nested paintState that receives this context paint directly instead of
            // composing once more.
            sub.offscreen = 1;
            sub.updateHint = 0;
            sub.effectContext = offscreen.gc;
            // Maps the rectangle's units to the pixels of the picture, separately for each axis.
            sub.matrix = CMatrixD::scaling(w / rect.width, h / rect.height);
            // 253 is every bit except 2, so text stays out of the composition and does not get
            // resampled with it.
            paintLayers(state, 253, sub, offscreen.gc.get(), CRectD(0, 0, w, h), rect, textSource, animationSource,
                        customPainter);
            context.lowerUpdateHint(sub.updateHint);
            m_offscreen = wxBitmap(offscreen.finish(), 32);
            // A mask-mode target takes the composition's coverage.
            if (gc)
                gc->DrawBitmap(gc->isMaskMode() ? wxBitmap(coverOf(m_offscreen), 32) : m_offscreen, target.x, target.y,
                               target.width, target.height);
        }
    }
    // Text is drawn last, hence above the bitmap and custom layers whatever its position in the
    // stack. This also runs when the size test fails and no composition was made.
    paintLayers(state, 2, context, gc, target, rect, textSource, animationSource, customPainter);
}

}  // namespace graphics::skin
