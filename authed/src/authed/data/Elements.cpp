/*
 * Paints, copies, saves and loads the two menu element kinds. An element's paint looks up a skin
 * state and passes it to paintSkinState along with itself as custom layer painter; the layer
 * overload of paint then draws the movie picture or the embedded element into that layer's content
 * rectangle, using the matrix from contextOnto. Without a matching state the base class paints
 * instead. Movies and skins are saved through the resource store as reusable items, while a
 * button's inner element is saved as a small document of its own, which makes reading recursive
 * and is why its depth is limited.
 */
#include "authed/data/Elements.h"

#include <algorithm>
#include <cmath>

#include "authed/data/MovieKinds.h"
#include "authed/data/ValueSets.h"
#include "graphics/Xml.h"
#include "vesk/Exception.h"

namespace authed::data {

namespace xml = graphics::xml;
using graphics::CMatrixD;
using graphics::CPaintContext;
using graphics::CPointD;
using graphics::CRectD;

namespace {

// The element's whole rectangle mapped onto the content rectangle of the layer.
CPaintContext contextOnto(const CPaintContext& context, const CRectD& content, const graphics::CGraphicElement& element) {
    // The matrix moves the element's centre to the origin, scales, then moves to the content's
    // centre. With an element of centre (50, 50) and size 100 x 100 and a content rectangle of 50
    // x 25 at (10, 10), the scales are 0.5 and 0.25, and corner (0, 0) goes to (-50, -50), (-25,
    // -12.5) and finally (10, 10).
    const CPointD centre = element.getCenter();
    const CPointD size = element.getSize();
    // A zero size gives scale 0 instead of a division by zero, so such an element collapses to a
    // point.
    const double sx = size.x != 0 ? content.width / size.x : 0;
    const double sy = size.y != 0 ? content.height / size.y : 0;
    CMatrixD m = CMatrixD::product(CMatrixD::translation(-centre.x, -centre.y), CMatrixD::scaling(sx, sy));
    m = CMatrixD::product(m, CMatrixD::translation(content.x + content.width / 2, content.y + content.height / 2));
    CPaintContext sub = context.forDC(context.dc, context.userData);
    // The new matrix replaces the context's own rather than being multiplied with it.
    sub.matrix = m;
    return sub;
}

// Paints one state of a skin over the element's unrotated rectangle.
void paintSkinState(graphics::skin::CStatePainter& painter, graphics::skin::CState* state, const CPaintContext& context,
                    const graphics::CGraphicElement& element, graphics::skin::ITextSource* text,
                    graphics::skin::IAnimationSource* animation, graphics::skin::ICustomLayerPainter* custom) {
    // Without a device context, an effect context or a graphics context there is nothing to draw
    // on, and the call does nothing.
    if (!context.dc) return;
    graphics::CEffectScope scope(context.dc);
    graphics::CEffectDC* dc = scope.get();
    if (!dc) return;
    vesk::P<graphics::TEffectGraphicsContext> gc = graphics::createEffectGraphicsContext(*dc);
    if (!gc->getContext()) return;
    const CRectD rect = CRectD::fromCenter(element.getCenter(), element.getSize());
    painter.paintState(state, context, gc.get(), rect, text, animation, custom);
    // Pending drawing has to reach the effect context before the scope around it ends.
    gc->Flush();
}

// Number of action button reads now in progress on this thread, one inside the other. It is per
// thread so that loads running in parallel do not count against each other.
thread_local int t_buttonDepth = 0;

}  // namespace

// Modes other than 0, 1 and 2 draw nothing. In modes 0 and 1 the bitmap is centred over a black
// rectangle; in mode 2 the surplus is cut off the bitmap first and the rest fills rect.
void drawScaledPicture(graphics::TEffectGraphicsContext* gc, const wxBitmap& bitmap, const CRectD& rect, int mode) {
    const double w = bitmap.GetWidth(), h = bitmap.GetHeight();
    if (!gc || !bitmap.IsOk() || w <= 0 || h <= 0) return;
    if (mode == 0 || mode == 1) {
        // For a 200 x 100 bitmap in a 100 x 100 rectangle, mode 0 takes min(0.5, 1) = 0.5 and
        // draws 100 x 50, leaving black bars 25 high above and below. Mode 1 looks at the height
        // alone, so the width simply follows.
        const double f = mode == 0 ? std::min(rect.width / w, rect.height / h) : rect.height / h;
        gc->SetBrush(*wxBLACK_BRUSH);
        gc->SetPen(*wxBLACK_PEN);
        gc->DrawRectangle(rect.x, rect.y, rect.width, rect.height);
        gc->DrawBitmap(bitmap, rect.x + rect.width / 2 - w * f / 2, rect.y + rect.height / 2 - h * f / 2, w * f, h * f);
    } else if (mode == 2) {
        // The larger factor covers the whole rectangle. The same 200 x 100 bitmap in 100 x 100
        // gives f = 1, ex = 50 and ey = 0, so the middle 100 x 100 pixels are drawn. ex and ey are
        // in bitmap pixels, hence the division by f.
        const double f = std::max(rect.width / w, rect.height / h);
        int ex = int((w * f - rect.width) / f / 2);
        int ey = int((h * f - rect.height) / f / 2);
        // A cut of less than one pixel is dropped, which also lets an exact fit use the bitmap
        // without taking a sub-bitmap.
        if (ex < 1) ex = 0;
        if (ey < 1) ey = 0;
        const int cw = int(w) - 2 * ex, ch = int(h) - 2 * ey;
        if (cw <= 0 || ch <= 0) return;
        const wxBitmap part = (ex == 0 && ey == 0) ? bitmap : bitmap.GetSubBitmap(wxRect(ex, ey, cw, ch));
        gc->DrawBitmap(part, rect.x, rect.y, rect.width, rect.height);
    }
}

// ---- movie images

CGraphicMovieImage::CGraphicMovieImage() : m_painter(vesk::create<graphics::skin::CStatePainter>()) {}

CGraphicMovieImage::CGraphicMovieImage(const vesk::P<CMovie>& movie) : CGraphicMovieImage() { m_movie = movie; }

// The preview belongs to the movie it was made from, so it is dropped here and built again when
// getAnimation next needs it. Chapter and scale mode changes do the same.
void CGraphicMovieImage::setMovie(const vesk::P<CMovie>& movie) {
    m_movie = movie;
    m_preview = nullptr;
}

void CGraphicMovieImage::setChapter(int chapter) {
    m_chapter = chapter;
    m_preview = nullptr;
}

void CGraphicMovieImage::setScaleMode(int mode) {
    m_scaleMode = mode;
    m_preview = nullptr;
}

wxString CGraphicMovieImage::getHint() const {
    if (m_movie) return m_movie->getTitle();
    return CGraphicAnimationImage::getHint();
}

vesk::P<graphics::CGraphicElement> CGraphicMovieImage::clone() const {
    auto copy = vesk::create<CGraphicMovieImage>();
    copy->assignFrom(*this);
    copy->setMovie(m_movie);
    return copy;
}

// The movie and skin are shared with the source, not duplicated. The painter and preview are not
// taken over: each image keeps its own painter and builds its own preview.
void CGraphicMovieImage::assignFrom(const graphics::CGraphicElement& other) {
    CGraphicAnimationImage::assignFrom(other);
    if (const auto* image = dynamic_cast<const CGraphicMovieImage*>(&other)) {
        if (image == this) return;
        m_skin = image->m_skin;
        setMovie(image->m_movie);
        m_chapter = image->m_chapter;
        m_scaleMode = image->m_scaleMode;
    }
    m_preview = nullptr;
}

// Chapter 0, the default, is not written. The skin and movie go in only when there is a store,
// each tagged with a type name that readXml needs to create the right object.
void CGraphicMovieImage::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CGraphicAnimationImage::writeXml(node, store);
    if (m_chapter > 0) xml::writeInt(node, "chapter", m_chapter);
    xml::writeString(node, "scale-mode", scaleModeToText(m_scaleMode));
    if (!store) return;
    if (m_skin) store->storeReusable(xml::appendElement(node, "skin"), m_skin->getTypeName(), m_skin.get());
    if (m_movie) store->storeReusable(xml::appendElement(node, "movie"), movieTypeName(m_movie->getType()), m_movie.get());
}

void CGraphicMovieImage::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CGraphicAnimationImage::readXml(node, store);
    xml::readInt(node, "chapter", &m_chapter);
    wxString mode;
    if (xml::readString(node, "scale-mode", &mode) && !mode.empty()) m_scaleMode = parseScaleMode(mode);
    // Done before the early return, since chapter and scale mode may have changed even when there
    // is no store.
    m_preview = nullptr;
    if (!store) return;
    if (wxXmlNode* child = xml::findChild(node, "movie")) {
        const wxString type = store->getType(child);
        vesk::P<CMovie> candidate = createMovie(parseMovieType(type));
        // The candidate is an empty movie of the stored type for the store to work with; what
        // counts is the object the store returns, which may be shared with other users of the same
        // resource.
        vesk::P<graphics::IReusableResource> read = store->getReusable(child, type, candidate);
        m_movie = vesk::P<CMovie>::share(vesk::dynamicCast<CMovie>(read.get()));
    }
    if (wxXmlNode* child = xml::findChild(node, "skin")) {
        const wxString type = store->getType(child);
        vesk::P<graphics::skin::CSkin> candidate = graphics::skin::createSkin(type);
        // Cleared first, so a skin type that cannot be created leaves the image without a skin
        // instead of with its former one.
        m_skin = nullptr;
        if (candidate) {
            vesk::P<graphics::IReusableResource> read = store->getReusable(child, type, candidate);
            m_skin = vesk::P<graphics::skin::CSkin>::share(dynamic_cast<graphics::skin::CSkin*>(read.get()));
        }
    }
}

void CGraphicMovieImage::paint(const CPaintContext& context) {
    vesk::P<graphics::skin::CState> normal = m_skin ? m_skin->findState("normal") : nullptr;
    if (!normal) {
        CGraphicAnimationImage::paint(context);
        return;
    }
    // No animation source is passed. The image serves as text source, with an empty text, and as
    // layer painter.
    paintSkinState(*m_painter, normal.get(), context, *this, this, nullptr, this);
}

bool CGraphicMovieImage::paint(graphics::skin::CLayer* layer, const CPaintContext& context,
                               graphics::TEffectGraphicsContext* gc, const CRectD& rect, graphics::skin::ITextSource*,
                               graphics::skin::IAnimationSource*) {
    const CPaintContext sub = contextOnto(context, layer->getContentRect(rect), *this);
    // What gc still holds must come out first, because the picture is painted through the context
    // and would otherwise end up beneath it.
    if (gc) gc->Flush();
    // Names the base class on purpose: the image's own paint would look up the skin again and come
    // back here without end.
    CGraphicAnimationImage::paint(sub);
    return true;
}

// A preview takes precedence over the thumbnail, and m_scaleMode is applied here only to the
// thumbnail. An image without a movie or thumbnail paints nothing.
void CGraphicMovieImage::paintAnimation(graphics::TEffectGraphicsContext* gc, const CRectD& rect) {
    if (!m_movie) return;
    if (m_preview) {
        m_preview->paint(gc, rect);
        return;
    }
    if (const wxBitmap* thumbnail = m_movie->getLargeThumbnail()) drawScaledPicture(gc, *thumbnail, rect, m_scaleMode);
}

vesk::P<graphics::animation::IAnimation> CGraphicMovieImage::getAnimation() {
    // The preview is made on first demand and then kept until a setter, assignment or read drops
    // it. The result is taken from m_preview, not from the call's return value.
    if (m_movie && !m_preview) createAnimation(600, 600);
    return m_preview;
}

// ---- action buttons

CGraphicActionButton::CGraphicActionButton()
    : m_action(vesk::create<CAction>()), m_painter(vesk::create<graphics::skin::CStatePainter>()) {}

CGraphicActionButton::CGraphicActionButton(const vesk::P<graphics::skin::CSkin>& skin)
    : graphics::skin::CGraphicSkinButton(skin),
      m_action(vesk::create<CAction>()),
      m_painter(vesk::create<graphics::skin::CStatePainter>()) {}

// Keeps the inner element's rectangle equal to the button's. The layer paint relies on this: it
// works out its matrix from the button's rectangle but paints the element with it, so an element
// of another size would miss the content area.
void CGraphicActionButton::fitElement() {
    if (!m_element) return;
    const CPointD centre = getCenter(), size = getSize();
    m_element->setCenter(centre.x, centre.y);
    m_element->setSize(size.x, size.y);
}

void CGraphicActionButton::setElement(const vesk::P<graphics::CGraphicElement>& element) {
    m_element = element;
    fitElement();
}

void CGraphicActionButton::setCenter(double x, double y) {
    CGraphicSkinButton::setCenter(x, y);
    fitElement();
}

void CGraphicActionButton::setSize(double width, double height) {
    CGraphicSkinButton::setSize(width, height);
    fitElement();
}

wxString CGraphicActionButton::getHint() const {
    wxString hint;
    if (m_element) hint = m_element->getHint() + " ";
    return hint + m_action->getDisplayName();
}

vesk::P<graphics::CGraphicElement> CGraphicActionButton::clone() const {
    auto copy = vesk::create<CGraphicActionButton>();
    copy->assignFrom(*this);
    // assignFrom shares the element, so the copy gets a clone of its own; otherwise moving the
    // copy would also move the original's element.
    if (m_element) copy->setElement(m_element->clone());
    return copy;
}

void CGraphicActionButton::assignFrom(const graphics::CGraphicElement& other) {
    CGraphicSkinButton::assignFrom(other);
    if (const auto* button = dynamic_cast<const CGraphicActionButton*>(&other)) {
        if (button == this) return;
        // The action is copied by value into the button's existing one, so later edits to either
        // button's action stay separate.
        m_action->assignFrom(*button->m_action);
        m_element = button->m_element;
    }
}

void CGraphicActionButton::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CGraphicSkinButton::writeXml(node, store);
    m_action->writeXml(xml::appendElement(node, "action"));
    if (m_element) {
        // Wrapping the element in a one-element document lets the document code save its type and
        // contents, and readXml unwraps it the same way.
        auto document = vesk::create<graphics::CGraphicDocument>();
        document->addElement(m_element);
        document->writeXml(xml::appendElement(node, "element"), store);
    }
}

void CGraphicActionButton::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    // An inner button is read inside its outer button's read, so unbounded nesting would use up
    // the stack. The outermost read sees depth 0, the sixteenth sees 15 and passes, and a
    // seventeenth sees 16 and throws. The check comes before the increment, so a refused read
    // leaves the count as it was.
    if (t_buttonDepth >= kMaxNesting) throw vesk::CError(vesk::String("action buttons are nested too deeply"));
    ++t_buttonDepth;
    // Lowers the count on every way out, exceptions included; otherwise one failed read would use
    // up depth for all later reads on the thread.
    struct Leave {
        ~Leave() { --t_buttonDepth; }
    } leave;
    CGraphicSkinButton::readXml(node, store);
    if (wxXmlNode* action = xml::findChild(node, "action")) m_action->readXml(action);
    if (wxXmlNode* element = xml::findChild(node, "element")) {
        auto document = vesk::create<graphics::CGraphicDocument>();
        document->readXml(element, store);
        // Only the first element is used, and an empty document leaves the present element in
        // place.
        if (document->getCount() > 0) m_element = document->getElement(0);
    }
    // Comes last, when both the button's geometry and the element are known, and overrides the
    // geometry the element was saved with.
    fitElement();
}

// The pointer is borrowed from m_element and is null when there is no element or it cannot
// animate. The animation methods below forward through it and fall back to false, null or doing
// nothing.
graphics::animation::IAnimationElement* CGraphicActionButton::embeddedAnimation() const {
    return m_element ? dynamic_cast<graphics::animation::IAnimationElement*>(m_element.get()) : nullptr;
}

void CGraphicActionButton::stopAnimation() {
    if (auto* animation = embeddedAnimation()) animation->stopAnimation();
}

void CGraphicActionButton::startAnimation() {
    if (auto* animation = embeddedAnimation()) animation->startAnimation();
}

bool CGraphicActionButton::isAnimationPlaying() {
    auto* animation = embeddedAnimation();
    return animation && animation->isAnimationPlaying();
}

bool CGraphicActionButton::hasAnimation() {
    auto* animation = embeddedAnimation();
    return animation && animation->hasAnimation();
}

vesk::P<graphics::animation::IAnimation> CGraphicActionButton::getAnimation() {
    auto* animation = embeddedAnimation();
    return animation ? animation->getAnimation() : nullptr;
}

void CGraphicActionButton::paint(const CPaintContext& context) {
    const vesk::P<graphics::skin::CState> state = getCurrentState(context.paintMode);
    if (!state) {
        CGraphicSkinButton::paint(context);
        return;
    }
    paintSkinState(*m_painter, state.get(), context, *this, this, this, this);
    // In paint modes 1 and 2 with flag 0x01 set, the skin's hover state is painted on top of the
    // current state, not in place of it.
    if ((context.paintMode == 1 || context.paintMode == 2) && (getFlags() & 0x01) && getSkin()) {
        if (vesk::P<graphics::skin::CState> hover = getSkin()->findState("hover"))
            paintSkinState(*m_painter, hover.get(), context, *this, this, this, this);
    }
}

bool CGraphicActionButton::paint(graphics::skin::CLayer* layer, const CPaintContext& context,
                                 graphics::TEffectGraphicsContext* gc, const CRectD& rect, graphics::skin::ITextSource*,
                                 graphics::skin::IAnimationSource*) {
    // False tells the caller that nothing was painted, as the button holds no element.
    if (!m_element) return false;
    const CPaintContext sub = contextOnto(context, layer->getContentRect(rect), *this);
    if (gc) gc->Flush();
    m_element->paint(sub);
    return true;
}

// An empty type name stands for an action button. Names are compared without regard to case, and
// an unknown one gives null.
vesk::P<graphics::CGraphicElement> CGraphicElementFactory::create(const wxString& typeName) {
    if (typeName.empty() || typeName.IsSameAs("authed-state-button-action", false))
        return vesk::create<CGraphicActionButton>();
    if (typeName.IsSameAs("movie-image", false)) return vesk::create<CGraphicMovieImage>();
    return nullptr;
}

}  // namespace authed::data

