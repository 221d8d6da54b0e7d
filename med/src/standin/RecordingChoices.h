// The recordings' default file names and the application's recording device, as far as the record
// settings dialog uses them, until the recordings manager lands.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>

#include "med/DivadAvidavApp.h"
#include "med/Helpers.h"
#include "med/Managers.h"
#include "vesk/media/Audio.h"

namespace med::standin {

// The first of name.mp3, name1.mp3, ... in the recordings folder that is neither a file nor a recording.
inline wxFileName defaultRecordingName(const wxString& key) {
    const auto app = vesk::getGlobal<CDivadAvidavApp>();
    const wxString folder = app ? app->getRecordingDir().GetPath() : wxString();
    if (!folder.empty() && !wxFileName::DirExists(folder)) wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    const wxString base = localizeWx(fromWx(key), "slideshow");
    for (int n = 0;; ++n) {
        const wxFileName candidate(folder, (n == 0 ? base : wxString::Format("%s%d", base, n)) + ".mp3");
        const bool listed = app && app->getRecordingManager() &&
                            app->getRecordingManager()->indexOf(candidate.GetFullName()) >= 0;
        if (!candidate.FileExists() && !listed) return candidate;
    }
}

inline vesk::P<vesk::media::IAudioInDevice>& recordingDevice() {
    static vesk::P<vesk::media::IAudioInDevice> device;
    return device;
}

inline void setRecordingDevice(const vesk::P<vesk::media::IAudioInDevice>& device, const wxString& text) {
    recordingDevice() = device;
    if (const auto app = vesk::getGlobal<CDivadAvidavApp>()) app->getSettings().recordingAudioInDevice = text;
}

}  // namespace med::standin
