/*
 * Turns the renderer's reports into events queued for the status dialog and then lets pending GUI
 * events run, so the dialog stays responsive during the encoding.
 */
#include "med/production/MoviediscEncodeProcess.h"

#include <algorithm>
#include <cmath>

#include "med/production/EncodeStatusDialog.h"

namespace med {

CMoviediscEncodeProcess::CMoviediscEncodeProcess(CEncodeStatusDialog* dialog, bool twoPasses, double total)
    : m_dialog(dialog), m_twoPasses(twoPasses), m_total(total) {}

// A position lower than the one before marks the start of the second pass. With two passes and a
// total of 100, position 50 gives 0.2 in the first pass and 0.4 + 0.3 = 0.7 in the second.
double CMoviediscEncodeProcess::fractionOf(double position) {
    if (!m_secondPass && position < m_lastPosition) m_secondPass = true;
    m_lastPosition = position;
    // A movie without length is done at once rather than divided by zero.
    if (!(m_total > 0)) return 1.0;
    double fraction = m_twoPasses ? (m_secondPass ? 0.4 + position * 0.6 / m_total : position * 0.4 / m_total)
                                  : position / m_total;
    if (!std::isfinite(fraction)) fraction = 0.0;
    return std::clamp(fraction, 0.0, 1.0);
}

void CMoviediscEncodeProcess::onPosition(int, double position) {
    const double fraction = fractionOf(position);
    // Every eleventh report reaches the dialog. The fraction is computed before this test, because
    // a skipped report may be the one that starts the second pass.
    if (++m_reports <= 10) return;
    m_reports = 0;
    if (!m_dialog) return;
    m_dialog->GetEventHandler()->AddPendingEvent(CEncodeStatusSetPositionEvent(fraction, m_secondPass ? 2 : 1));
    dispatchPendingGuiEvents();
}

void CMoviediscEncodeProcess::onImage(moviedisc::kmfstatus::IImage* image) {
    auto* rgb = dynamic_cast<moviedisc::kmfstatus::IRGBImage*>(image);
    // Images of another kind, or without pixels, are dropped.
    if (!rgb || !m_dialog || !rgb->getPixels()) return;
    m_dialog->GetEventHandler()->AddPendingEvent(
        CEncodeStatusSetPictureEvent(rgb->getWidth(), rgb->getHeight(), rgb->getPixels(), rgb->getStride()));
    dispatchPendingGuiEvents();
}

bool CMoviediscEncodeProcess::isAborted() { return m_dialog && m_dialog->isAborted(); }

}  // namespace med
