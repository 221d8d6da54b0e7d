#include "graphics/AnimationImage.h"

#include <wx/gifdecod.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/Placeholder.h"
#include "graphics/WxText.h"
#include "graphics/Xml.h"

namespace graphics::animation {

namespace {

int elementChildren(const wxXmlNode* node) {
    int n = 0;
    for (const wxXmlNode* c = node ? node->GetChildren() : nullptr; c; c = c->GetNext())
        if (c->GetType() == wxXML_ELEMENT_NODE) ++n;
    return n;
}

CRectD positive(const CRectD& r) {
    CRectD p = r;
    if (p.width < 0) {
        p.x += p.width;
        p.width = -p.width;
    }
    if (p.height < 0) {
        p.y += p.height;
        p.height = -p.height;
    }
    return p;
}

}  // namespace

CGIFAnimation::~CGIFAnimation() = default;

bool CGIFAnimation::loadGif(const wxFileName& fileName) {
    wxLogNull quiet;
    wxFileInputStream file(fileName.GetFullPath());
    if (!file.IsOk()) return false;
    wxMemoryOutputStream bytes;
    file.Read(bytes);
    const wxStreamBuffer* buffer = bytes.GetOutputStreamBuffer();
    return loadGifData(buffer->GetBufferStart(), size_t(bytes.GetLength()));
}

// GTK's wxAnimation tells no frame positions or disposal: the generic decoder does. The frames are
// composed on one running canvas: what a frame leaves for the next is its disposal applied to it.
bool CGIFAnimation::loadGifData(const void* data, size_t length) {
    wxLogNull quiet;
    wxMemoryInputStream in(data, length);
    wxGIFDecoder decoder;
    if (decoder.LoadGIF(in) != wxGIF_OK || decoder.GetFrameCount() == 0) return false;
    const wxSize size = decoder.GetAnimationSize();
    const int w = size.x, h = size.y;
    const unsigned count = decoder.GetFrameCount();
    if (w <= 0 || h <= 0 || int64_t(w) * h * 4 * count > kMaxComposedBytes) return false;
    const wxColour background = decoder.GetBackgroundColour();
    uint8_t bg[4] = {0, 0, 0, 0};
    if (background.IsOk()) {
        bg[0] = background.Red();
        bg[1] = background.Green();
        bg[2] = background.Blue();
        bg[3] = 255;
    }
    const size_t pixels = size_t(w) * size_t(h);
    std::vector<uint8_t> canvas(pixels * 4), previous;
    for (size_t k = 0; k < pixels; ++k) std::memcpy(&canvas[k * 4], bg, 4);
    std::vector<std::unique_ptr<wxBitmap>> frames;
    std::vector<int> delays;
    for (unsigned i = 0; i < count; ++i) {
        wxImage frame;
        if (!decoder.ConvertToImage(i, &frame) || !frame.IsOk()) return false;
        const wxPoint at = decoder.GetFramePosition(i);
        const int fw = frame.GetWidth(), fh = frame.GetHeight();
        const wxAnimationDisposal disposal = decoder.GetDisposalMethod(i);
        if (disposal == wxANIM_TOPREVIOUS) previous = canvas;
        const bool masked = frame.HasMask();
        const unsigned char mr = frame.GetMaskRed(), mg = frame.GetMaskGreen(), mb = frame.GetMaskBlue();
        const unsigned char* rgb = frame.GetData();
        const int x0 = std::max(at.x, 0), y0 = std::max(at.y, 0);
        const int x1 = std::min(at.x + fw, w), y1 = std::min(at.y + fh, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = rgb + (size_t(y - at.y) * fw + size_t(x - at.x)) * 3;
                if (masked && p[0] == mr && p[1] == mg && p[2] == mb) continue;
                uint8_t* q = &canvas[(size_t(y) * w + x) * 4];
                q[0] = p[0];
                q[1] = p[1];
                q[2] = p[2];
                q[3] = 255;
            }
        wxImage composed(w, h, false);
        composed.InitAlpha();
        unsigned char* out = composed.GetData();
        unsigned char* alpha = composed.GetAlpha();
        for (size_t k = 0; k < pixels; ++k) {
            std::memcpy(out + k * 3, &canvas[k * 4], 3);
            alpha[k] = canvas[k * 4 + 3];
        }
        frames.push_back(std::make_unique<wxBitmap>(composed, 32));
        delays.push_back(int(decoder.GetDelay(i)));
        if (disposal == wxANIM_TOBACKGROUND) {
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) std::memcpy(&canvas[(size_t(y) * w + x) * 4], bg, 4);
        } else if (disposal == wxANIM_TOPREVIOUS && !previous.empty()) {
            canvas.swap(previous);
        }
    }
    m_size = size;
    for (auto& f : frames) m_frames.push_back(std::move(f));
    m_delays.insert(m_delays.end(), delays.begin(), delays.end());
    return true;
}

bool CGIFAnimation::next() {
    if (m_currentIndex + 1 >= int(m_frames.size())) return false;
    ++m_currentIndex;
    return true;
}

wxBitmap* CGIFAnimation::getCurrentFrame() {
    if (m_currentIndex < 0 || m_currentIndex >= int(m_frames.size())) return nullptr;
    return m_frames[m_currentIndex].get();
}

int CGIFAnimation::getDelay() {
    // Without a current frame there is no delay of its own.
    if (m_currentIndex < 0 || m_currentIndex >= int(m_delays.size())) return 1000;
    return m_delays[m_currentIndex];
}

void CGIFAnimation::clear() {
    m_frames.clear();
    m_delays.clear();
}

void CGIFAnimation::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    xml::writeInt(node, "count", int(m_frames.size()));
    xml::writeBool(node, "loop", m_loop);
    xml::writePoint(node, "size", wxPoint(m_size.x, m_size.y));
    if (!store) return;
    for (size_t i = 0; i < m_frames.size(); ++i) {
        wxXmlNode* child = xml::appendElement(node, wxString::Format("frame%d", int(i)));
        if (m_frames[i] && m_frames[i]->IsOk()) store->storeBitmap(child, "frame", *m_frames[i], wxFileName());
        xml::writeInt(child, "delay", i < m_delays.size() ? m_delays[i] : 0);
    }
}

void CGIFAnimation::readXml(wxXmlNode* node, IResourceInputStore* store) {
    int count = 0;
    xml::readInt(node, "count", &count);
    xml::readBool(node, "loop", &m_loop);
    wxPoint size(m_size.x, m_size.y);
    if (xml::readPoint(node, "size", &size)) m_size = wxSize(size.x, size.y);
    count = std::min(count, elementChildren(node));
    for (int i = 0; i < count; ++i) {
        wxXmlNode* child = xml::findChild(node, wxString::Format("frame%d", i));
        if (!child) continue;
        wxFileName file;
        wxBitmap* bitmap = store ? store->loadBitmap(child, "frame", &file) : nullptr;
        m_frames.emplace_back(bitmap ? bitmap : new wxBitmap());
        int delay = 0;
        xml::readInt(child, "delay", &delay);
        m_delays.push_back(delay);
    }
}

void CGIFAnimation::paint(TEffectGraphicsContext* gc, const CRectD& rect) {
    if (m_frames.empty() || !gc) return;
    gc->PushState();
    gc->setInterpolation(4);
    wxBitmap* bitmap = m_playing ? getCurrentFrame() : getFirstFrame();
    if (bitmap && bitmap->IsOk()) gc->DrawBitmap(*bitmap, rect.x, rect.y, rect.width, rect.height);
    gc->PopState();
}

CGraphicAnimationImage::CGraphicAnimationImage() : m_skin(vesk::getGlobal<CSkinManager>()) {
    addStyleFlags(0x10 | 0x20);
}

void CGraphicAnimationImage::stopAnimation() {
    m_playing = false;
    if (m_animation) m_animation->stop();
}

void CGraphicAnimationImage::startAnimation() {
    m_playing = bool(m_animation);
    if (m_animation) m_animation->play();
    m_lastTick = 0;
    if (m_playing) m_animation->rewind();
}

wxString CGraphicAnimationImage::getHint() const {
    if (!getHintText().empty() || !isStyleBit20Set()) return getHintText();
    if (!m_animation)
        return localizeWx("graphics.CGraphicAnimationImage.DoubleClickToLoadImage", "Double click to load an animation");
    return CGraphicElement::getHint();
}

vesk::P<CGraphicElement> CGraphicAnimationImage::clone() const {
    auto copy = vesk::create<CGraphicAnimationImage>();
    copy->assignFrom(*this);
    return copy;
}

void CGraphicAnimationImage::assignFrom(const CGraphicElement& other) {
    CGraphicElement::assignFrom(other);
    // Both elements then share one animation: its frames, current frame and flags.
    if (const auto* image = dynamic_cast<const CGraphicAnimationImage*>(&other))
        setAnimation(const_cast<CGraphicAnimationImage*>(image)->getAnimation());
}

void CGraphicAnimationImage::writeXml(wxXmlNode* node, IResourceOutputStore* store) {
    CGraphicElement::writeXml(node, store);
    if (m_animation) writeAnimationXml(node, store);
}

void CGraphicAnimationImage::writeAnimationXml(wxXmlNode* node, IResourceOutputStore* store) {
    if (!m_animation) return;
    wxXmlNode* child = xml::appendElement(node, "animation");
    xml::writeString(child, "type", m_animation->getKindName());
    m_animation->writeXml(child, store);
}

void CGraphicAnimationImage::readXml(wxXmlNode* node, IResourceInputStore* store) {
    CGraphicElement::readXml(node, store);
    wxXmlNode* child = xml::findChild(node, "animation");
    if (!child) return;
    wxString type;
    xml::readString(child, "type", &type);
    if (type.empty()) return;
    m_animation = createAnimationByKind(type);
    if (m_animation) m_animation->readXml(child, store);
}

void CGraphicAnimationImage::paintAnimation(TEffectGraphicsContext* gc, const CRectD& rect) {
    if (m_animation) m_animation->paint(gc, rect);
}

void CGraphicAnimationImage::paint(const CPaintContext& context) {
    if (!context.dc) return;
    const CNinePointFrame frame = CMatrixD::transformFrame(context.matrix, getRotatedFrame());
    const CRectD B = frame.getBounds();
    const CRectD R = positive(CMatrixD::transformRect(context.matrix, CRectD::fromCenter(getCenter(), getSize())));
    {
        CEffectScope scope(context.dc);
        CEffectDC* dc = scope.get();
        vesk::P<TEffectGraphicsContext> gc =
            vesk::P<TEffectGraphicsContext>::share(vesk::dynamicCast<TEffectGraphicsContext>(context.effectContext.get()));
        if (!gc && dc) gc = createEffectGraphicsContext(*dc);
        if (dc) dc->setFontCaching(true);
        if (gc && gc->getContext()) {
            gc->setInterpolation(1);
            const wxGraphicsMatrix saved = gc->GetTransform();
            wxGraphicsMatrix m = gc->CreateMatrix();
            m.Concat(saved);
            const CPointD c = B.getCenter();
            m.Translate(c.x, c.y);
            if (std::fabs(getRotation()) > 0.001) m.Rotate(getRotation() * kDegToRad);
            m.Scale(getFlag(1) ? -1 : 1, getFlag(0) ? -1 : 1);
            m.Translate(-c.x, -c.y);
            gc->SetTransform(m);
            if (!m_animation) {
                paintAnimation(gc.get(), R);
            } else if (m_playing && !m_animation->isEmpty() && m_animation->isPlaying()) {
                const uint32_t now = getTickCount();
                const int delay = m_animation->getDelay();
                int64_t elapsed;
                if (m_lastTick != 0) {
                    elapsed = int64_t(uint32_t(now - m_lastTick));
                } else {
                    elapsed = delay;
                    m_lastTick = now ? now : 1;
                }
                if (elapsed > delay) {
                    if (!m_animation->next()) {
                        if (m_animation->isLoop()) m_animation->rewind();
                        else stopAnimation();
                    }
                    if (delay > 0) elapsed %= delay;
                    m_lastTick = now ? now : 1;
                }
                m_animation->paint(gc.get(), R);
                if (m_playing) {
                    const int64_t wait = delay - elapsed;
                    context.lowerUpdateHint(wait == 0 ? 10 : int(std::clamp<int64_t>(wait, 1, INT32_MAX)));
                }
            } else {
                paintAnimation(gc.get(), R);
                if (m_playing) context.lowerUpdateHint(100);
            }
            // The shared context is handed back as it came.
            gc->SetTransform(saved);
        }
        if (dc && dc->GetGraphicsContext()) dc->GetGraphicsContext()->Flush();
    }
    if (context.paintMode != 1 && context.paintMode != 2) return;
    wxDC& dc = *context.dc;
    CPolygonD outline;
    outline.fromFrame(frame);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxColour first = m_skin ? m_skin->getFrameColour(0) : wxColour(191, 191, 191);
    const wxColour second = m_skin ? m_skin->getFrameColour(1) : wxColour(128, 128, 128);
    if (!isStyleBit04Set()) {
        dc.SetPen(wxPen(first, 1));
        if (!m_animation) dc.DrawLines(outline.getCount(), outline.wxPoints);
    } else if (isStyleBit10Set() && !m_animation) {
        dc.SetPen(wxPen(second, 1));
        dc.DrawLines(outline.getCount(), outline.wxPoints);
    }
    if (!m_animation)
        drawPlaceholder(dc, localizeWx("graphics.Image.ClickMe", "Click me!"), B, isStyleBit04Set(),
                        m_skin ? m_skin->getBitmap("22x22_ClickImage.png", true) : nullptr);
}

CGraphicElementAnimationFactory::CGraphicElementAnimationFactory() {
    registerAnimationKind(vesk::create<CAnimation>(-1));
    registerAnimationKind(vesk::create<CGIFAnimation>());
}

vesk::P<CGraphicElement> CGraphicElementAnimationFactory::create(const wxString& typeName) {
    if (typeName.IsSameAs("animation-image", false)) return vesk::create<CGraphicAnimationImage>();
    return nullptr;
}

}  // namespace graphics::animation
