/*
 * Keeps an ordered list of elements and edits, hit-tests, paints, clones, stores and renders it.
 * Painting runs from the first element to the last, so later ones lie on top and hit tests walk
 * backwards. The container listens to the elements added to it, one listener entry per listing,
 * and caches their common bounding box until a change drops it. A counter of open updates holds
 * painting back during batch changes. Bitmaps are drawn in two passes, colour and cover, where the
 * cover's red channel becomes the alpha; this and the XML work move to the GUI thread first.
 */
#include "graphics/GraphicContainer.h"

#include <cairo.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <wx/graphics.h>
#include <wx/thread.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <map>
#include <set>

#include "graphics/Clipboard.h"
#include "graphics/EffectDC.h"
#include "graphics/Helpers.h"
#include "graphics/SimpleElements.h"
#include "graphics/Xml.h"
#include "vesk/win32/MainThreadRunner.h"

namespace graphics {

namespace {

// wx bitmaps, DCs and fonts belong to the GUI thread.
template <class F>
auto onGuiThread(F&& call) {
    // Already on the GUI thread the call runs directly; from another thread it is handed to the
    // runner and its result passed back.
    if (wxThread::IsMain()) return call();
    return vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run(std::forward<F>(call));
}

// Drawing calls take ints: an element whose device box lies beyond any screen (a damaged file) is
// not painted.
bool paintable(const CGraphicElement& element, const CPaintContext& context) {
    const CRectD box = CMatrixD::transformFrame(context.matrix, element.getRotatedFrame()).getBounds();
    constexpr double kLimit = 1e8;
    // The comparison is negated so that NaN, which fails every comparison, is refused along with
    // infinite and huge values.
    for (double v : {box.x, box.y, box.width, box.height})
        if (!(std::fabs(v) < kLimit)) return false;
    return true;
}

// Closes an update however the block is left.
struct UpdateScope {
    explicit UpdateScope(CGraphicContainer& c) : container(c) { container.beginUpdate(); }
    ~UpdateScope() { container.endUpdate(); }
    CGraphicContainer& container;
};

wxBitmap* transparentBitmap(int w, int h) {
    // A size of zero or less becomes one pixel, so there is a valid bitmap to return. The caller
    // owns it.
    wxImage image(std::max(w, 1), std::max(h, 1));
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), 0, 0, 0);
    image.InitAlpha();
    std::fill_n(image.GetAlpha(), size_t(image.GetWidth()) * size_t(image.GetHeight()), 0);
    return new wxBitmap(image, 32);
}

// The two passes of a render draw onto black scratch surfaces kept for the next render of that size;
// the colour pass and the cover's red channel (the alpha) are merged once, straight into the pixels of
// the bitmap returned. Null when Cairo cannot make surfaces of that size.
class CRenderSurfaces {
public:
    ~CRenderSurfaces() { release(); }

    cairo_surface_t* get(int slot, int w, int h) {
        // Both surfaces have the same size, so a new size replaces the pair. The size is recorded
        // only after both exist; a failure halfway leaves it at 0 by 0 and the next call tries
        // again.
        if (w != m_w || h != m_h) {
            release();
            for (auto& s : m_surfaces) {
                s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
                if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
                    release();
                    return nullptr;
                }
            }
            m_w = w;
            m_h = h;
        }
        cairo_surface_t* s = m_surfaces[slot];
        // A surface that was painted but not merged, as when a render gave up halfway, still holds
        // old pixels. Cairo has to finish its drawing before the memory is written directly, and
        // has to be told afterwards that the memory changed.
        if (!m_clean[slot]) {
            cairo_surface_flush(s);
            std::memset(cairo_image_surface_get_data(s), 0, size_t(cairo_image_surface_get_stride(s)) * size_t(h));
            cairo_surface_mark_dirty(s);
        }
        // Counted as dirty from the moment it is handed out, so only a completed merge can spare
        // the next render the clearing.
        m_clean[slot] = false;
        return s;
    }

    // The merge leaves both surfaces black again.
    void setClean() { m_clean[0] = m_clean[1] = true; }

    // Big pictures are not kept: one render of a poster should not hold its memory for ever.
    void trim() {
        // The cast comes before the multiplication so that the product cannot overflow an int.
        // 4096 by 1024 is exactly the limit and is kept; at four bytes a pixel that is 32 MB for
        // the pair.
        if (int64_t(m_w) * m_h > kKeptPixels) release();
    }

private:
    static constexpr int64_t kKeptPixels = int64_t(2048) * 2048;

    void release() {
        for (auto& s : m_surfaces) {
            if (s) cairo_surface_destroy(s);
            s = nullptr;
        }
        m_clean[0] = m_clean[1] = false;
        m_w = m_h = 0;
    }

    cairo_surface_t* m_surfaces[2] = {nullptr, nullptr};
    bool m_clean[2] = {false, false};
    int m_w = 0, m_h = 0;
};

// A context made over a cairo_t has no size, and wx clips a DC to its size when a clipping region is
// destroyed: after the first clipped text (rich text clips) nothing else would be drawn. The size is a
// protected member of the base class, reached through a member pointer.
struct CContextSize : wxGraphicsContext {
    static void set(wxGraphicsContext* gc, double w, double h) {
        gc->*(&CContextSize::m_width) = w;
        gc->*(&CContextSize::m_height) = h;
    }
};

// One row of the result: the colour pass's red, green and blue with the cover's red as alpha, in the
// byte order of a pixbuf (unpremultiplied, as a bitmap made from an image holds them). Both passes'
// pixels are cleared as they are read, which saves clearing them before the next render. Four pixels at
// a time in SSE2 (every x86-64 has it), the rest one by one.
void mergeRow(uint32_t* colour, uint32_t* cover, uint32_t* out, int w) {
    int x = 0;
#ifdef __SSE2__
    const __m128i red = _mm_set1_epi32(0xff), green = _mm_set1_epi32(0xff00), blue = _mm_set1_epi32(0xff0000),
                  alpha = _mm_set1_epi32(int(0xff000000u));
    // A streaming store needs a 16-byte aligned address. Moving on by four pixels keeps the
    // alignment, so one test per row is enough.
    const bool aligned = (reinterpret_cast<uintptr_t>(out) & 15) == 0;
    // Stops while fewer than four pixels are left; the loop below takes the remaining 0 to 3.
    for (; x + 4 <= w; x += 4) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colour + x));
        const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cover + x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + x), _mm_setzero_si128());
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cover + x), _mm_setzero_si128());
        const __m128i merged = _mm_or_si128(
            _mm_or_si128(_mm_and_si128(_mm_srli_epi32(c, 16), red), _mm_and_si128(c, green)),
            _mm_or_si128(_mm_and_si128(_mm_slli_epi32(c, 16), blue), _mm_and_si128(_mm_slli_epi32(m, 8), alpha)));
        // The result is not read again here: it goes past the caches.
        if (aligned) _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), merged);
        else _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), merged);
    }
#endif
    for (; x < w; ++x) {
        const uint32_t p = colour[x], m = cover[x];
        colour[x] = cover[x] = 0;
        // Cairo keeps a pixel as 0x00RRGGBB, while red comes first in a pixbuf's bytes, which
        // makes it the lowest byte on a little-endian machine. Colour 0x00102030 under cover
        // 0x00ffffff becomes 0xff302010. The unused top byte of the colour is masked away.
        out[x] = ((p >> 16) & 0xff) | (p & 0xff00) | ((p & 0xff) << 16) | ((m << 8) & 0xff000000u);
    }
}

// Calls paintAll twice, with false for the colours and true for the cover, and merges the two. The
// caller owns the bitmap; null means that surfaces or memory could not be had and another way of
// rendering is needed.
template <class Paint>
wxBitmap* renderThroughSurfaces(int w, int h, Paint&& paintAll) {
    // Renders run on the GUI thread only, so one set serves them all; a render started while one paints
    // (an element drawing a picture of its own) gets a set of its own.
    static CRenderSurfaces kept;
    static bool keptInUse = false;
    CRenderSurfaces own;
    // Read before the flag is set below, otherwise every render would look nested.
    const bool nested = keptInUse;
    CRenderSurfaces& surfaces = nested ? own : kept;
    keptInUse = true;
    // Resets the flag on the early returns as well. A nested render leaves it alone: clearing it
    // would let the next nested render take the surfaces the outer one is still painting on.
    struct Release {
        bool nested;
        ~Release() {
            if (!nested) keptInUse = false;
        }
    } release{nested};
    cairo_surface_t* passes[2] = {surfaces.get(0, w, h), surfaces.get(1, w, h)};
    if (!passes[0] || !passes[1]) return nullptr;
    // The merge writes every byte of the result: it is not cleared first, as gdk_pixbuf_new would.
    auto* pixels = static_cast<guchar*>(g_try_malloc(size_t(w) * 4 * size_t(h)));
    if (!pixels) return nullptr;
    std::unique_ptr<GdkPixbuf, decltype(&g_object_unref)> pixbuf(
        gdk_pixbuf_new_from_data(pixels, GDK_COLORSPACE_RGB, TRUE, 8, w, h, w * 4,
                                 [](guchar* data, gpointer) { g_free(data); }, nullptr),
        &g_object_unref);
    if (!pixbuf) {
        // The pixbuf frees the pixels through its callback, but none was made, so the buffer is
        // still ours to free.
        g_free(pixels);
        return nullptr;
    }
    for (int pass = 0; pass < 2; ++pass) {
        cairo_t* cr = cairo_create(passes[pass]);
        wxGraphicsContext* gc = wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cr);
        CContextSize::set(gc, w, h);
        paintAll(gc, pass == 1);
        cairo_destroy(cr);
        // Drawing may still be pending inside Cairo; the merge reads the memory directly and needs
        // it finished.
        cairo_surface_flush(passes[pass]);
    }
    unsigned char* to = gdk_pixbuf_get_pixels(pixbuf.get());
    unsigned char* colour = cairo_image_surface_get_data(passes[0]);
    unsigned char* cover = cairo_image_surface_get_data(passes[1]);
    // One stride serves both surfaces, as they share width and format.
    const size_t toStride = gdk_pixbuf_get_rowstride(pixbuf.get()), stride = cairo_image_surface_get_stride(passes[0]);
    for (int y = 0; y < h; ++y)
        mergeRow(reinterpret_cast<uint32_t*>(colour + y * stride), reinterpret_cast<uint32_t*>(cover + y * stride),
                 reinterpret_cast<uint32_t*>(to + y * toStride), w);
#ifdef __SSE2__
    // Streaming stores are weakly ordered; the fence completes them before the pixels are used
    // further.
    _mm_sfence();
#endif
    // The merge cleared the pixels without going through Cairo, which has to know before it draws
    // on these surfaces again.
    for (cairo_surface_t* s : passes) cairo_surface_mark_dirty(s);
    surfaces.setClean();
    surfaces.trim();
    // The bitmap takes the pixbuf over.
    return new wxBitmap(pixbuf.release(), 32);
}

}  // namespace

CGraphicContainer::CGraphicContainer() : m_xdatas(CXDatas::create()) {}

CGraphicContainer::~CGraphicContainer() {
    // Raised and not lowered again, so the container counts as updating for the rest of its
    // destruction. Clearing matters because elements hold plain listener pointers and may outlive
    // this container.
    ++m_updates;
    clear();
}

void CGraphicContainer::endUpdate() {
    // Updates nest, and only the outermost end drops the cached box. An end without a beginning is
    // held at zero, so the next update still counts correctly.
    if (--m_updates <= 0) {
        m_updates = 0;
        m_boxValid = false;
    }
}

void CGraphicContainer::recomputeBoundingBox() {
    m_box = CRectD();
    m_boxValid = true;
    if (m_elements.empty()) return;
    // Starts from the first element rather than from an empty rectangle, which would pull the
    // origin in: a single element spanning 100 to 150 must give 100 to 150, not 0 to 150.
    const CRectD first = m_elements[0]->getBoundingRect();
    CPointD tl = first.getPosition(), br = first.getBottomRight();
    for (const auto& e : m_elements) {
        const CRectD r = e->getBoundingRect();
        tl = CPointD::min(tl, r.getPosition());
        br = CPointD::max(br, r.getBottomRight());
    }
    m_box = CRectD::fromCorners(tl, br);
}

void CGraphicContainer::releaseElements() {
    // One call removes all entries for this container, so for an element listed twice the second
    // call finds nothing. The cached box is left to the caller.
    for (const auto& e : m_elements) e->removeListener(this);
    m_elements.clear();
}

void CGraphicContainer::clear() {
    releaseElements();
    m_boxValid = false;
    m_hasContentBox = false;
}

void CGraphicContainer::paint(const CPaintContext& context) {
    // A half-changed list is not painted; whoever ends the update has to ask for the painting.
    if (m_updates > 0) return;
    // A copy: an element may change the list while it paints.
    const ElementList elements = m_elements;
    for (const auto& e : elements)
        if (e->isVisible() && paintable(*e, context)) e->paint(context);
}

void CGraphicContainer::addElement(const vesk::P<CGraphicElement>& element) {
    // Null is ignored. An element already in the list is listed again and gets a second listener
    // entry.
    if (!element) return;
    m_elements.push_back(element);
    element->addListener(this);
    // Called directly instead of through the element, so that the element's other listeners are
    // not told of a change that concerns only this list.
    onGraphicChanged(element.get());
}

void CGraphicContainer::addElements(const CGraphicContainer& source) { addElementsFromList(source.m_elements); }

void CGraphicContainer::addElementsFromList(const ElementList& list) {
    UpdateScope update(*this);
    // The list may be this container's own, which addElement lengthens while the loop runs.
    const ElementList copy = list;
    for (const auto& e : copy) addElement(e);
}

// The index is not checked and must be valid.
void CGraphicContainer::removeAt(size_t index) {
    m_elements[index]->removeListener(this);
    // Taking one listener entry away must not drop the others of a twice-listed element.
    for (size_t k = 0; k < m_elements.size(); ++k)
        if (k != index && m_elements[k] == m_elements[index]) m_elements[index]->addListener(this);
    // Erased last, because the lines above still read the element through its index and this may
    // release the last reference to it.
    m_elements.erase(m_elements.begin() + long(index));
    m_boxValid = false;
}

bool CGraphicContainer::removeElement(const vesk::P<CGraphicElement>& element) {
    // Takes away one listing only, the topmost: removing A from A, B, A leaves A, B.
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i] == element) {
            removeAt(i);
            return true;
        }
    return false;
}

bool CGraphicContainer::removeElementsWithTag(const wxString& tag) {
    bool any = false;
    // Walks backwards so that an erase shifts only entries already visited.
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i]->hasTag(tag)) {
            removeAt(i);
            any = true;
        }
    return any;
}

bool CGraphicContainer::removeElementsWithStyleBit02() {
    bool any = false;
    for (size_t i = m_elements.size(); i-- > 0;)
        if (m_elements[i]->isStyleBit02Set()) {
            removeAt(i);
            any = true;
        }
    return any;
}

void CGraphicContainer::replaceElement(const vesk::P<CGraphicElement>& old, const vesk::P<CGraphicElement>& replacement) {
    // Only the first listing is replaced, at its own place in the painting order. An unknown old
    // element or a null replacement changes nothing.
    const int i = indexOf(old);
    if (i < 0 || !replacement) return;
    old->removeListener(this);
    m_elements[size_t(i)] = replacement;
    replacement->addListener(this);
    // The removal above dropped all listener entries of the old element, so one is added back for
    // each listing that remains.
    for (const auto& e : m_elements)
        if (e == old) old->addListener(this);
    m_boxValid = false;
}

void CGraphicContainer::replaceElementEverywhere(const vesk::P<CGraphicElement>& old,
                                                 const vesk::P<CGraphicElement>& replacement) {
    // Mirrors may show each other's documents: each document is visited once.
    std::set<CGraphicContainer*> visited;
    std::vector<CGraphicContainer*> pending{this};
    while (!pending.empty()) {
        CGraphicContainer* doc = pending.back();
        pending.pop_back();
        // A document met before is skipped, which ends the walk when mirrors form a circle.
        if (!visited.insert(doc).second) continue;
        // Replaced before the mirrors are looked at, so that a replacement which is itself a
        // mirror is followed too.
        doc->replaceElement(old, replacement);
        for (const auto& e : doc->m_elements)
            if (e->getType() == GT_MIRROR)
                if (auto* mirror = dynamic_cast<CGraphicMirror*>(e.get()))
                    if (const auto shown = mirror->getDocument()) pending.push_back(shown.get());
    }
}

void CGraphicContainer::moveElementTo(const vesk::P<CGraphicElement>& element, int index) {
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i] == element && int(i) != index) {
            m_elements.erase(m_elements.begin() + long(i));
            // The index counts in the list without the element: moving A to 2 in A, B, C gives B,
            // C, A. A negative index means the front, one too large the end. Neither the bounding
            // box nor the listener entries depend on the order, so both stay as they are.
            const size_t at = std::min(size_t(std::max(index, 0)), m_elements.size());
            m_elements.insert(m_elements.begin() + long(at), element);
            return;
        }
}

vesk::P<CGraphicElement> CGraphicContainer::getElement(int i) const {
    // Any index outside the list gives null, so the -1 of indexOf can be passed on directly.
    if (i < 0 || i >= getCount()) return nullptr;
    return m_elements[size_t(i)];
}

int CGraphicContainer::indexOf(const vesk::P<CGraphicElement>& element) const {
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (m_elements[i] == element) return int(i);
    return -1;
}

vesk::P<CGraphicElement> CGraphicContainer::findByTag(const wxString& tag) const {
    // With several matches the lowest in the painting order wins.
    for (const auto& e : m_elements)
        if (e->hasTag(tag)) return e;
    return nullptr;
}

std::vector<wxString> CGraphicContainer::getAllTags() const {
    // The set drops duplicates and sorts the result; tags switched off on an element are not
    // reported by getTags.
    std::set<wxString> tags;
    for (const auto& e : m_elements)
        for (const wxString& t : e->getTags()) tags.insert(t);
    return {tags.begin(), tags.end()};
}

void CGraphicContainer::addTagToAll(const wxString& tag) {
    UpdateScope update(*this);
    for (const auto& e : m_elements) e->addTag(tag);
}

void CGraphicContainer::setAllVisible(bool visible) {
    // Each element notifies on its own; the end of the scope drops the box once for all of them.
    UpdateScope update(*this);
    for (const auto& e : m_elements) e->setVisible(visible);
}

CRectD CGraphicContainer::getBoundingBox() {
    if (!m_boxValid) recomputeBoundingBox();
    return m_box;
}

// A content box that was set takes precedence over the computed one, so fitting and rendering can
// use an area other than what the elements cover.
CRectD CGraphicContainer::getContentBox() { return m_hasContentBox ? m_contentBox : getBoundingBox(); }

void CGraphicContainer::transform(const CMatrixD& matrix) {
    UpdateScope update(*this);
    for (const auto& e : m_elements) e->transform(matrix);
}

void CGraphicContainer::fitInto(const CRectD& rect) {
    const CRectD b = getContentBox();
    // A box without width or height, such as a straight level line, has no scale and is left as it
    // is.
    if (b.width == 0 || b.height == 0) return;
    const CPointD from = b.getCenter(), to = rect.getCenter();
    // Moves the box's centre to the origin, scales, then moves it to the centre of the target. The
    // axes scale separately, so proportions may change: a 100 by 50 box fitted into 200 by 200 is
    // scaled by 2 and 4.
    CMatrixD m = CMatrixD::product(CMatrixD::translationFromPoint(from.negate()),
                                   CMatrixD::scaling(rect.width / b.width, rect.height / b.height));
    m = CMatrixD::product(m, CMatrixD::translationFromPoint(to));
    transform(m);
}

vesk::P<CGraphicElement> CGraphicContainer::elementAt(double x, double y, const CPaintContext& context, int mask) const {
    // From the top down, so the element the user sees at the point is found first.
    for (size_t i = m_elements.size(); i-- > 0;) {
        const auto& e = m_elements[i];
        if (!e->isVisible() || (e->getFlags() & mask) == 0 || !e->containsPoint(x, y)) continue;
        // Only elements with this tag let a hit fall through their transparent places; the others
        // are hit wherever containsPoint accepts the point. The transparency test comes last, so
        // it runs only for elements that passed the rest.
        if (e->hasTag("transparent-hit") && e->isTransparentAt(x, y, context)) continue;
        return e;
    }
    return nullptr;
}

CGraphicContainer::ElementList CGraphicContainer::elementsInRect(double x, double y, double width, double height,
                                                                 int mask) const {
    ElementList found;
    const CRectD area(x, y, width, height);
    // The result is in reverse painting order, topmost first.
    for (size_t i = m_elements.size(); i-- > 0;) {
        const auto& e = m_elements[i];
        if (!e->isStyleBit20Set() || (e->getFlags() & mask) == 0) continue;
        const CRectD box = e->getRotatedFrame().getBounds();
        if (!box.intersects(area)) continue;
        // When the mask has bit 0x10 or 0x1000, an element whose box contains the corner x, y is
        // left out. For an area starting at 10, 10, a box from 0 to 50 on both axes is skipped,
        // while one from 20 to 40 is found.
        if ((mask & 0x1010) != 0 && box.contains({x, y})) continue;
        found.push_back(e);
    }
    return found;
}

vesk::P<CGraphicDocument> CGraphicContainer::clone() const {
    auto copy = vesk::create<CGraphicDocument>();
    copy->m_box = m_box;
    copy->m_boxValid = m_boxValid;
    copy->m_contentBox = m_contentBox;
    copy->m_hasContentBox = m_hasContentBox;
    copy->m_text = m_text;
    copy->copyElementsFrom(*this);
    return copy;
}

// Shares the elements and the xdata with the source instead of cloning them as copyElementsFrom
// does, so an edit to a shared element shows in both containers.
void CGraphicContainer::assign(const CGraphicContainer& source) {
    if (&source == this) return;
    m_elements = source.m_elements;
    m_box = source.m_box;
    m_boxValid = source.m_boxValid;
    m_contentBox = source.m_contentBox;
    m_hasContentBox = source.m_hasContentBox;
    m_text = source.m_text;
    m_xdatas = source.m_xdatas;
}

void CGraphicContainer::copyElementsFrom(const CGraphicContainer& source) {
    UpdateScope update(*this);
    m_xdatas = source.m_xdatas ? source.m_xdatas->clone() : nullptr;
    // A copy of the list, so that copying from this same container does not loop over what is
    // being added.
    const ElementList elements = source.m_elements;
    // Leads from each original to its clone. An element listed twice is cloned twice, and the
    // later clone stays here.
    std::map<const CGraphicElement*, vesk::P<CGraphicElement>> copies;
    ElementList added;
    for (const auto& e : elements) {
        vesk::P<CGraphicElement> copy = e->clone();
        copies[e.get()] = copy;
        added.push_back(copy);
        addElement(copy);
    }
    // Mirrors show the copies of the elements copied here, and the same elements otherwise.
    for (const auto& copy : added) {
        auto* mirror = copy->getType() == GT_MIRROR ? dynamic_cast<CGraphicMirror*>(copy.get()) : nullptr;
        const auto shown = mirror ? mirror->getDocument() : nullptr;
        if (!shown) continue;
        // A new document is filled instead of changing the one the mirror shows, which others may
        // be using.
        auto doc = vesk::create<CGraphicDocument>();
        for (int i = 0; i < shown->getCount(); ++i) {
            const auto e = shown->getElement(i);
            const auto found = copies.find(e.get());
            doc->addElement(found != copies.end() ? found->second : e);
        }
        mirror->setDocument(doc);
    }
}

bool CGraphicContainer::copyToClipboard() { return CClipboard::getInstance()->copyDocument(*this); }

// The rectangle is in document coordinates, since it is compared with bounding boxes the context's
// matrix has not touched.
void CGraphicContainer::paintIntersecting(const CPaintContext& context, const CRectD& rect) {
    const ElementList elements = m_elements;
    for (const auto& e : elements)
        if (e->isVisible() && e->getBoundingRect().intersects(rect) && paintable(*e, context)) e->paint(context);
}

void CGraphicContainer::paintMasked(const CPaintContext& context, const vesk::P<CGraphicContainer>& mask) {
    // Without a usable mask or without a DC this is an ordinary paint.
    if (!mask || mask->isEmpty() || !context.dc) return paint(context);
    // A mask of the right class is used itself; other containers lend their elements to a
    // temporary one for this call.
    vesk::P<CGraphicDocumentMask> masking = vesk::P<CGraphicDocumentMask>::share(dynamic_cast<CGraphicDocumentMask*>(mask.get()));
    if (!masking) {
        masking = vesk::create<CGraphicDocumentMask>();
        masking->assign(*mask);
    }
    if (!masking->getMask(context)) return;
    const wxImage& coverage = masking->getCoverage();
    const int w = coverage.GetWidth(), h = coverage.GetHeight();
    // Cairo DCs cannot be read back: the document is drawn into a picture of its own, transparent
    // where the mask is black, and that picture is drawn over the target.
    const auto* outer = dynamic_cast<const CEffectDC*>(context.dc);
    // When the target is itself in its cover pass, the colour picture is drawn in mask mode too,
    // so that cover values and not colours reach the target.
    const bool maskMode = outer && outer->isMaskMode();
    const auto pass = [&](wxImage& target, bool coverPass) {
        // Each pass has a DC of its own that ends with the lambda, so the drawing is finished
        // before the image is read.
        CEffectDC dc(wxGraphicsContext::Create(target));
        if (coverPass || maskMode) dc.setMaskMode(true);
        paint(context.forDC(&dc, context.userData));
    };
    wxImage picture(w, h), cover(w, h);
    pass(picture, false);
    pass(cover, true);
    picture.InitAlpha();
    unsigned char* alpha = picture.GetAlpha();
    const unsigned char* covered = cover.GetData();
    const unsigned char* masked = coverage.GetData();
    // The mask only decides between hidden and shown: where its red is 0 the alpha is 0, otherwise
    // the cover passes unchanged. Cover 200 stays 200 under a mask value of 1 as well as 255. The
    // factor 3 steps over RGB triples.
    for (size_t k = 0, n = size_t(w) * size_t(h); k < n; ++k)
        alpha[k] = masked[3 * k] == 0 ? 0 : covered[3 * k];
    // Drawn at the origin because paint has already applied the context's matrix.
    context.dc->DrawBitmap(wxBitmap(picture, 32), 0, 0, true);
}

wxBitmap* CGraphicContainer::renderDocumentsToBitmap(double width, double height, const CRectD& source, int count,
                                                     const vesk::P<CGraphicContainer>* documents,
                                                     const vesk::P<CGraphicContainer>* masks, bool centre,
                                                     const CPointD& offset, int unitMode) {
    return onGuiThread([&]() -> wxBitmap* {
        const int w = truncToInt(width), h = truncToInt(height);
        // A target below one pixel or a source that cannot be scaled gives a transparent bitmap
        // instead of null. NaN counts as different from 0, so the finite tests have to catch it.
        if (w <= 0 || h <= 0 || !(source.width != 0) || !(source.height != 0) || !std::isfinite(source.width) ||
            !std::isfinite(source.height))
            return transparentBitmap(w, h);
        // One scale for both axes keeps the proportions, with two pixels left free in each
        // direction: a 50 by 50 source in 102 by 52 gives the smaller of 2 and 1, so 1.
        const double k = std::min((width - 2) / source.width, (height - 2) / source.height);
        // A scale no real document needs (a damaged file) fits nothing, like an empty source.
        if (!(k > 1e-7 && k < 1e7)) return transparentBitmap(w, h);
        // A source point is first shifted by the source's corner, then scaled, then centred and
        // offset, which puts the offset in target pixels. With corner 10, 20 and scale 2, the
        // point 15, 25 lands on 10, 10 before centring and offset.
        CMatrixStack stack;
        stack.push(CMatrixD::translationFromPoint(offset));
        if (centre) {
            CRectD united;
            bool first = true;
            for (int i = 0; i < count; ++i) {
                if (!documents[i]) continue;
                const CRectD box = documents[i]->getContentBox();
                // The first box is taken as it is; uniting it with the default rectangle could
                // stretch the result to the origin.
                if (first) united = box;
                else united.unite(box);
                first = false;
            }
            stack.push(CMatrixD::translation(width / 2 - k * united.width / 2, height / 2 - k * united.height / 2));
        }
        stack.push(CMatrixD::scaling(k, k));
        stack.push(CMatrixD::translation(-source.x, -source.y));

        // Shared by the fast path and the fallback, and run once per pass. Both passes must paint
        // the same shapes in the same places, as the second supplies the alpha for the first.
        auto paintAll = [&](wxGraphicsContext* gc, bool maskPass) {
            CEffectDC dc(gc);
            if (maskPass) dc.setMaskMode(true);
            CPaintContext context(&dc, nullptr);
            context.matrix = stack.current;
            context.unitMode = unitMode;
            context.targetRect = context.updateRect = CRectD(0, 0, width, height);
            for (int i = 0; i < count; ++i) {
                if (!documents[i]) continue;
                // The mask array may be absent, and so may single entries; such documents are
                // painted plainly.
                if (masks && masks[i]) documents[i]->paintMasked(context, masks[i]);
                else documents[i]->paint(context);
            }
        };
        if (wxBitmap* fast = renderThroughSurfaces(w, h, paintAll)) return fast;
        // Pictures too large for Cairo's surfaces go through images.
        wxImage image(w, h);
        wxImage cover(w, h);
        paintAll(wxGraphicsContext::Create(image), false);
        paintAll(wxGraphicsContext::Create(cover), true);
        // The context may have given the image an alpha channel, and InitAlpha expects none. The
        // alpha wanted here comes from the cover alone.
        if (image.HasAlpha()) image.ClearAlpha();
        image.InitAlpha();
        unsigned char* alpha = image.GetAlpha();
        const unsigned char* red = cover.GetData();
        for (size_t k = 0, n = size_t(w) * size_t(h); k < n; ++k) alpha[k] = red[3 * k];
        return new wxBitmap(image, 32);
    });
}

wxBitmap* CGraphicContainer::renderDocumentToBitmap(double width, double height, const CRectD& source,
                                                    const vesk::P<CGraphicContainer>& document,
                                                    const vesk::P<CGraphicContainer>& mask, bool centre,
                                                    const CPointD& offset, int unitMode) {
    // The single document and mask are passed as arrays of one; a null mask is then a null entry,
    // which the renderer accepts.
    return renderDocumentsToBitmap(width, height, source, 1, &document, &mask, centre, offset, unitMode);
}

wxBitmap* CGraphicContainer::renderDocument(double width, double height, const vesk::P<CGraphicContainer>& document,
                                            const vesk::P<CGraphicContainer>& mask, bool centre, const CPointD& offset,
                                            int unitMode) {
    const CRectD source = document ? document->getContentBox() : CRectD();
    return renderDocumentToBitmap(width, height, source, document, mask, centre, offset, unitMode);
}

void CGraphicContainer::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    onGuiThread([&] { writeXmlHere(node, store); });
}

void CGraphicContainer::readXml(wxXmlNode* node, IResourceInputStore* store) {
    onGuiThread([&] { readXmlHere(node, store); });
}

void CGraphicContainer::writeXmlHere(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeString(node, "version", "1");
    // Written but not read back by readXmlHere, where the box is computed afresh when next needed.
    xml::writeRectD(node, "bounding-box", getBoundingBox());
    // The node's presence is what tells the reader that a content box was set.
    if (m_hasContentBox) xml::writeRectD(node, "content-box", m_contentBox);
    const ElementList elements = m_elements;
    for (const auto& e : elements) {
        wxXmlNode* child = xml::appendElement(node, GraphicTypeToXml(e->getType()));
        wxString type = e->getTypeName();
        // The node name stands in for a missing type name. The reader falls back to the same name,
        // so both sides have to stay in step.
        if (type.empty()) type = child->GetName();
        store->storeReusable(child, type, e.get());
    }
    if (m_xdatas && !m_xdatas->isEmpty()) m_xdatas->writeXml(xml::appendElement(node, "xdata"), store);
}

void CGraphicContainer::readXmlHere(wxXmlNode* node, IResourceInputStore* store) {
    UpdateScope update(*this);
    // Old elements go first, with their listener entries, so reading replaces the contents instead
    // of adding to them.
    releaseElements();
    const wxXmlNode* content = xml::findChild(node, "content-box");
    m_hasContentBox = content != nullptr;
    if (content) xml::readRectD(node, "content-box", &m_contentBox);
    for (wxXmlNode* child = node->GetChildren(); child; child = child->GetNext()) {
        if (child->GetType() != wxXML_ELEMENT_NODE) continue;
        const wxString name = child->GetName();
        const bool tableContent = name == "table-content";
        // Nodes such as content-box and xdata are children of the same parent, and unknown names
        // are passed over rather than failing the whole read.
        if (!tableContent && !isBuiltInType(name)) continue;
        vesk::P<CGraphicElement> element;
        if (tableContent) {
            element = createElementByType(GT_TABLE);
        } else {
            const int kind = GraphicTypeFromXml(name);
            // The type-name value goes before the type known to the store; with neither, the node
            // name picks a built-in kind.
            wxString typeName;
            xml::readString(child, "type-name", &typeName);
            if (typeName.empty()) typeName = store->getType(child);
            element = typeName.empty() ? createElementByType(kind) : CSheetItemFormat::NewInstance(typeName);
        }
        wxString reuseType = store->getType(child);
        if (reuseType.empty()) reuseType = name;
        // The element made above is only offered to the store; what the store returns is added,
        // which need not be the same object.
        const vesk::P<IReusableResource> used = store->getReusable(child, reuseType, element);
        addElement(vesk::P<CGraphicElement>::share(vesk::castTo<CGraphicElement>(used.get())));
    }
    if (wxXmlNode* xdata = xml::findChild(node, "xdata")) {
        // Read into a new object and put in place only afterwards. Without an xdata node the
        // present one stays.
        auto fresh = CXDatas::create();
        fresh->readXml(xdata, store);
        m_xdatas = fresh;
    }
}

}  // namespace graphics
