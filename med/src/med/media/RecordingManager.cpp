/*
 * Keeps the list of recordings, one per full path, and manages their files on disk. Removing a
 * recording deletes its file but keeps the item in a second list until clear. Clearing deletes the
 * whole recordings folder and empties both lists.
 */
#include "med/media/RecordingManager.h"

#include <wx/filefn.h>
#include <wx/log.h>

#include <string>

#include "med/services/DivadAvidavApp.h"
#include "vesk/win32/Trace.h"

namespace med {

namespace {

bool sameFile(const wxFileName& a, const wxFileName& b) { return a.GetFullPath() == b.GetFullPath(); }

}  // namespace

// A null item or one whose file is already listed is ignored; the earlier item stays.
void CRecordingManager::addRecording(const vesk::P<CMusicItem>& recording) {
    if (!recording) return;
    for (const auto& listed : m_recordings)
        if (sameFile(listed->getFileName(), recording->getFileName())) return;
    m_recordings.push_back(recording);
}

int CRecordingManager::traceCount() const {
    const std::string line = "RecordingManager-count: " + std::to_string(getCount()) + "\n";
    // Widening character by character is enough, as the line holds only ASCII.
    const std::u16string wide(line.begin(), line.end());
    vesk::win32::debugOutput(wide.c_str());
    return getCount();
}

int CRecordingManager::indexOfFileName(const wxString& fullName) const {
    traceCount();
    return indexOf(fullName);
}

// Compares the name with extension but without folder, and returns the first match or -1.
int CRecordingManager::indexOf(const wxString& fullName) const {
    for (size_t i = 0; i < m_recordings.size(); ++i)
        if (m_recordings[i]->getFileName().GetFullName() == fullName) return int(i);
    return -1;
}

void CRecordingManager::removeAt(int index) {
    if (index < 0 || index >= getCount()) return;
    removeRecording(m_recordings[size_t(index)]);
}

void CRecordingManager::removeRecording(const vesk::P<CMusicItem>& recording) {
    if (!recording) return;
    // Copied up front: removeAt passes a reference into m_recordings, whose contents are swapped
    // out below.
    const wxFileName file = recording->getFileName();
    std::vector<vesk::P<CMusicItem>> kept;
    bool removed = false;
    for (const auto& listed : m_recordings) {
        if (sameFile(listed->getFileName(), file)) {
            m_removedRecordings.push_back(listed);
            removed = true;
        } else {
            kept.push_back(listed);
        }
    }
    m_recordings.swap(kept);
    wxLogNull quiet;
    // The file is deleted only if it was listed, so an unknown item leaves the disk untouched.
    if (removed && file.FileExists()) wxRemoveFile(file.GetFullPath());
}

void CRecordingManager::copyRecordingsTo(const wxFileName& folder) const {
    wxLogNull quiet;
    for (const auto& recording : m_recordings) {
        const wxFileName target(folder.GetPath(), recording->getFileName().GetFullName());
        // A file of the same name in the target folder is kept, not overwritten.
        if (target.FileExists()) continue;
        wxCopyFile(recording->getFileName().GetFullPath(), target.GetFullPath(), true);
    }
}

void CRecordingManager::clear() {
    deleteRecordingsFolder();
    m_recordings.clear();
    m_removedRecordings.clear();
}

void CRecordingManager::deleteRecordingsFolder() {
    const auto& app = vesk::getGlobal<CDivadAvidavApp>();
    if (!app) return;
    const wxFileName folder = app->getRecordingDir();
    wxLogNull quiet;
    // Removes everything in the folder, including files that were never listed.
    if (folder.DirExists()) wxFileName::Rmdir(folder.GetPath(), wxPATH_RMDIR_RECURSIVE);
}

}  // namespace med
