/*
 * Runs the loader at most once, at the first opening or the first request for a document or the
 * count, and keeps the documents after the last close.
 */
#include "med/Theme.h"

namespace med::theme {

void CTheme::loadOnce() {
    if (m_loaded) return;
    m_loaded = true;
    if (m_loader) m_documents = m_loader();
}

void CTheme::open() {
    if (m_openings++ == 0) loadOnce();
}

void CTheme::close() {
    if (m_openings > 0) --m_openings;
}

int CTheme::getDocumentCount() {
    loadOnce();
    return int(m_documents.size());
}

vesk::P<graphics::CGraphicDocument> CTheme::getDocument(int index) {
    loadOnce();
    return index >= 0 && index < int(m_documents.size()) ? m_documents[size_t(index)] : nullptr;
}

}  // namespace med::theme
