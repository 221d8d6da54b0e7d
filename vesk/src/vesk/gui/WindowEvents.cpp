/*
 * Keeps a drop event's files in an array of its own, filled at construction and through addFile,
 * and hands them out as an enumeration.
 */
#include "vesk/gui/WindowEvents.h"

#include "vesk/Exception.h"

namespace vesk::gui {

CFileDropEvent::CFileDropEvent(IBase* source, const CPoint& position, IArray* files)
    : CEvent(source), m_position(position), m_files(create<CArray>()) {
    if (files) m_files->addAll(files);
}

P<IEnum> CFileDropEvent::getFiles() const { return m_files->getEnum(); }

void CFileDropEvent::addFile(IURI* file) {
    if (!file) throw CInvalidArgError(String(u"file"), String(u"CFileDropEvent::addFile"), this);
    m_files->add(file);
}

}  // namespace vesk::gui
