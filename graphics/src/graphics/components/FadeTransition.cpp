#include "graphics/components/FadeTransition.h"

#include <wx/dc.h>

#include <algorithm>
#include <cstring>

namespace graphics::components {

namespace {
std::unique_ptr<wxImage> imageOf(const wxBitmap* bitmap) {
    if (!bitmap || !bitmap->IsOk()) return nullptr;
    auto image = std::make_unique<wxImage>(bitmap->ConvertToImage());
    if (!image->IsOk()) return nullptr;
    return image;
}
}  // namespace

void CFadeTransitionController::setImages(wxBitmap* oldImage, wxBitmap* newImage) {
    CTransitionController::setImages(oldImage, newImage);
    m_newImage = imageOf(getNewBitmap());
    m_oldImage = imageOf(getOldBitmap());
    m_frame = imageOf(getOldBitmap());
    m_percent = 0;
    m_finished = false;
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
    const double c = m_percent / 100.0;
    const size_t n = size_t(m_frame->GetWidth()) * m_frame->GetHeight();
    const unsigned char* o = m_oldImage->GetData();
    const unsigned char* w = m_newImage->GetData();
    unsigned char* f = m_frame->GetData();
    for (size_t i = 0; i < n * 3; ++i) f[i] = (unsigned char)(int)((1 - c) * o[i] + c * w[i]);
    if (m_frame->HasAlpha() && m_oldImage->HasAlpha() && m_newImage->HasAlpha()) {
        const unsigned char* oa = m_oldImage->GetAlpha();
        const unsigned char* na = m_newImage->GetAlpha();
        unsigned char* fa = m_frame->GetAlpha();
        for (size_t i = 0; i < n; ++i) fa[i] = (unsigned char)(int)((1 - c) * oa[i] + c * na[i]);
    }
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
    const int a = std::clamp(std::min(int(m_targetAlpha * m_percent / 100.0), m_targetAlpha), 0, 255);
    unsigned char* alpha = m_overlay->GetAlpha();
    const size_t n = m_sourceAlpha.size();
    if (m_threshold == 0) {
        std::memset(alpha, a, n);
    } else {
        for (size_t i = 0; i < n; ++i)
            if (m_sourceAlpha[i] > m_threshold) alpha[i] = (unsigned char)a;
    }
}

}  // namespace graphics::components
