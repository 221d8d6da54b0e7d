/*
 * Fills a file's size and times from one file object made for the URI, dividing its time values by
 * 1000 for CFileTimes.
 */
#include "vesk/win32/FileInformation.h"

#include "vesk/win32/FileObject.h"

namespace vesk::win32 {

CFileInformation::CFileInformation(const IURI& uri) {
    for (String& text : m_texts) text = String::makeEmpty();
    CFileSystemFileObject file(uri);
    m_size = file.getSize();
    m_times = adopt<IFileTimes>(
        new CFileTimes(file.getCreationTime() / 1000, file.getAccessTime() / 1000, file.getModificationTime() / 1000));
}

}  // namespace vesk::win32
