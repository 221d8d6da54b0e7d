// What producing a slideshow to a file needs besides the window: the encoder settings made from the
// produce wizard's answers, their log lines, and the actions the finished-production dialog offers.
#pragma once

#include <string>
#include <vector>

#include <wx/string.h>

#include "med/production/BitrateCalculator.h"
#include "mge/Encoding.h"

namespace med {

// Format kinds of the catalogue that production tells apart.
enum ProduceFormatKind { kFormatAvi = 1, kFormatMpeg2 = 3, kFormatWmv = 5, kFormatM2ts = 6 };

// Two passes below HD width, or at a quality of one half or less.
bool isTwoPassEncoding(int width, double quality);

// The texts the encoder settings point into; they must outlive the settings. The render descriptions are
// UTF-8, so paths outside Latin-1 reach the renderer whole.
struct SEncoderTexts {
    std::string video, audio, filterUri, animationsUri;
    std::string baseUri = "file:///";
};

mge::VideoEncoderInfo makeVideoEncoderInfo(const CBitrateCalculatorResult& result, int formatKind,
                                           const SEncoderTexts& texts,
                                           const vesk::P<moviedisc::kmfstatus::IProcessListener>& listener);
mge::AudioEncoderInfo makeAudioEncoderInfo(const CBitrateCalculatorResult& result, const SEncoderTexts& texts);
// "Videoprofile:" and "Audioprofile:" with their values, as the log shows them.
std::vector<wxString> encoderProfileLines(const mge::VideoEncoderInfo& video, const mge::AudioEncoderInfo& audio);

// Results of the finished-production dialog.
enum FinishedAction { kFinishedNone = 0, kFinishedNewProject = 1, kFinishedOpenProject = 2, kFinishedOpenFolder = 3,
                      kFinishedPlayVideo = 4, kFinishedOpenUploadedUrl = 5 };
// Opens the produced file's folder, the file itself, or the uploaded address when it is http or https,
// with the desktop's default program (never through a shell). False when nothing was opened; results 1
// and 2 are the window's own.
bool openFinishedTarget(int action, const wxString& outputPath, const wxString& uploadedUrl);

}  // namespace med
