/*
 * Produces the frames of two cross-fades. In both, setImages takes image copies of the bitmaps and
 * resets the progress, step adds ten percent and updates a working image, and paintFrame draws
 * that image at the origin. The full fade mixes old and new pixels into a separate frame. The fast
 * one draws the old bitmap and lays the new picture over it with a rising alpha, so step touches
 * only alpha bytes.
 */
#include "graphics/components/FadeTransition.h"

#include <wx/dc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace graphics::components {

namespace {
std::unique_ptr<wxImage> imageOf(const wxBitmap* bitmap) {
    if (!bitmap || !bitmap->IsOk()) return nullptr;
    auto image = std::make_unique<wxImage>(bitmap->ConvertToImage());
    if (!image->IsOk()) return nullptr;
    return image;
}
#if defined(__clang__)
#define FADE_VECTORIZED  // clang vectorises this loop at -O2 without being asked
#else
// GCC does not vectorise loops at every optimisation level, so the attribute asks for it on this
// function alone.
#define FADE_VECTORIZED __attribute__((optimize("tree-vectorize")))
#endif
// In 16-bit lanes: x / 100 for every x up to 25500 is ((x >> 2) * 5243) >> 17.
FADE_VECTORIZED void blendBytes(const unsigned char* __restrict from,
                                                             const unsigned char* __restrict to,
                                                             unsigned char* __restrict out, size_t count, uint32_t p,
                                                             uint32_t q) {
    const uint16_t p16 = uint16_t(p), q16 = uint16_t(q);
    for (size_t i = 0; i < count; ++i) {
        // As p + q is 100, the sum is at most 255 * 100 = 25500 and fits 16 bits. Example: from
        // 200, to 100, p 30 gives 200 * 70 + 100 * 30 = 17000; then 17000 >> 2 = 4250, and 4250 *
        // 5243 >> 17 = 170.
        const uint16_t x = uint16_t(uint16_t(from[i] * q16) + uint16_t(to[i] * p16));
        out[i] = (unsigned char)((uint32_t(uint16_t(x >> 2)) * 5243u) >> 17);
    }
}
}  // namespace

void CFadeTransitionController::setImages(wxBitmap* oldImage, wxBitmap* newImage) {
    CTransitionController::setImages(oldImage, newImage);
    m_newImage = imageOf(getNewBitmap());
    m_oldImage = imageOf(getOldBitmap());
    // A third image, not m_oldImage itself: step writes here and blends from the untouched
    // originals each time, so rounding errors do not add up.
    m_frame = imageOf(getOldBitmap());
    m_percent = 0;
    m_finished = false;
    // step uses one byte count for all three buffers, so different sizes would read or write past
    // the end of the smaller one.
    if (!m_newImage || !m_oldImage || m_newImage->GetSize() != m_oldImage->GetSize()) {
        m_frame = m_newImage ? std::make_unique<wxImage>(m_newImage->Copy()) : nullptr;
        m_percent = 100;
        m_finished = true;
    }
}

void CFadeTransitionController::step() {
    if (m_finished) return;
    m_percent += 10;
    if (m_percent >= 100) {
        m_percent = 100;
        m_finished = true;
    }
    if (!m_frame) return;
    const size_t n = size_t(m_frame->GetWidth()) * m_frame->GetHeight();
    // Whole percents in 16-bit integers: exact where doubles would round 0.7 x 100 down, and the
    // loop vectorises.
    const uint16_t p = uint16_t(std::lround(m_percent));
    const uint16_t q = uint16_t(100 - p);
    auto blend = [p, q](const unsigned char* from, const unsigned char* to, unsigned char* out, size_t count) {
        blendBytes(from, to, out, count, p, q);
    };
    blend(m_oldImage->GetData(), m_newImage->GetData(), m_frame->GetData(), n * 3);
    // The alpha planes are separate from the RGB data and optional; if one is missing, the frame
    // keeps the alpha it has.
    if (m_frame->HasAlpha() && m_oldImage->HasAlpha() && m_newImage->HasAlpha())
        blend(m_oldImage->GetAlpha(), m_newImage->GetAlpha(), m_frame->GetAlpha(), n);
}

void CFastFadeTransitionController::paintFrame(wxDC& dc) {
    if (getOldBitmap() && getOldBitmap()->IsOk()) dc.DrawBitmap(*getOldBitmap(), 0, 0, true);
    if (m_overlay) dc.DrawBitmap(wxBitmap(*m_overlay, 32), 0, 0, true);
}

void CFadeTransitionController::paintFrame(wxDC& dc) {
    if (m_frame) dc.DrawBitmap(wxBitmap(*m_frame, 32), 0, 0, true);
}

void CFastFadeTransitionController::setImages(wxBitmap* oldImage, wxBitmap* newImage) {
    CTransitionController::setImages(oldImage, newImage);
    m_overlay = imageOf(getNewBitmap());
    m_percent = 0;
    m_finished = false;
    m_sourceAlpha.clear();
    if (!m_overlay) return;
    if (!m_overlay->HasAlpha()) m_overlay->InitAlpha();
    if (!m_overlay->HasAlpha()) return;
    const size_t n = size_t(m_overlay->GetWidth()) * m_overlay->GetHeight();
    // step overwrites the overlay's alpha, so the threshold has to be tested against this copy;
    // otherwise the first step would change which pixels pass in the next.
    m_sourceAlpha.assign(m_overlay->GetAlpha(), m_overlay->GetAlpha() + n);
}

void CFastFadeTransitionController::step() {
    if (m_finished) return;
    m_percent += 10;
    if (m_percent >= 100) {
        m_percent = 100;
        m_finished = true;
    }
    if (!m_overlay || m_sourceAlpha.empty()) return;
    // With a target alpha of 200, the third step (30 percent) gives 60 and the tenth gives 200.
    const int a = std::clamp(std::min(int(m_targetAlpha * m_percent / 100.0), m_targetAlpha), 0, 255);
    unsigned char* alpha = m_overlay->GetAlpha();
    const size_t n = m_sourceAlpha.size();
    // Threshold 0 sets every pixel, even those with a source alpha of 0, which the strict
    // comparison below would pass over. Otherwise pixels at or under the threshold keep their own
    // alpha.
    if (m_threshold == 0) {
        std::memset(alpha, a, n);
    } else {
        for (size_t i = 0; i < n; ++i)
            if (m_sourceAlpha[i] > m_threshold) alpha[i] = (unsigned char)a;
    }
}

}  // namespace graphics::components
