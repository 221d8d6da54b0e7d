// The project's narration recordings: one list per application, the files of removed recordings
// deleted, the files copied beside a saved project.
#pragma once

#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "med/project/ProjectParts.h"
#include "vesk/Object.h"

namespace med {

class CRecordingManager : public vesk::CObject {
public:
    // Appended unless a recording of the same file is listed already.
    void addRecording(const vesk::P<CMusicItem>& recording);
    vesk::P<CMusicItem> getRecordingAt(int index) const { return m_recordings.at(size_t(index)); }
    vesk::P<CMusicItem> getRecording(int index) const { return getRecordingAt(index); }
    // Null outside the list.
    vesk::P<CMusicItem> getAt(int index) const {
        return index >= 0 && index < getCount() ? m_recordings[size_t(index)] : nullptr;
    }
    int getCount() const { return int(m_recordings.size()); }
    // getCount with a line on the debugger output.
    int traceCount() const;
    // The first recording whose file's name with extension is the text (case-sensitive); -1 for none.
    int indexOfFileName(const wxString& fullName) const;
    int indexOf(const wxString& fullName) const;

    void removeAt(int index);
    // Every entry of the item's file leaves the list and its file is deleted; an earlier removed
    // recording's file is left alone, since a new recording may have taken its name since.
    void removeRecording(const vesk::P<CMusicItem>& recording);
    const std::vector<vesk::P<CMusicItem>>& getRemovedRecordings() const { return m_removedRecordings; }

    // Copies each file into the folder unless a file of its name is there; a failing copy is skipped.
    void copyRecordingsTo(const wxFileName& folder) const;
    void copyRecordingsToFolder(const wxFileName& folder) const { copyRecordingsTo(folder); }

    // deleteRecordingsFolder, then both lists emptied.
    void clear();
    // Only the list; the folder stays.
    void clearList() { m_recordings.clear(); }
    void deleteRecordingsFolder();

private:
    std::vector<vesk::P<CMusicItem>> m_recordings;
    std::vector<vesk::P<CMusicItem>> m_removedRecordings;
};

}  // namespace med
