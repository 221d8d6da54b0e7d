// The recording device of the last run, found again among the system's input devices by its text.
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/media/AudioRecorder.h"
#include "vesk/Array.h"
#include "vesk/media/Audio.h"

namespace med {

void CDivadAvidavApp::selectRecordingDevice() {
    const wxString stored = m_settings.recordingAudioInDevice;
    if (stored.empty()) return;
    auto& system = vesk::getGlobal<vesk::media::ISystem>();
    if (!system) return;
    vesk::P<vesk::IArray> devices = system->getAudioInDevices();
    if (!devices) return;
    for (int32_t i = 0; i < devices->getCount(); ++i) {
        auto* device = dynamic_cast<vesk::media::IAudioInDevice*>(devices->get(i));
        if (!device || toWx(CAudioRecorder::getDeviceDisplayName(device)) != stored) continue;
        setRecordingDevice(vesk::P<vesk::media::IAudioInDevice>::share(device), stored);
        return;
    }
}

}  // namespace med
