/*
 * Turns the bitrate calculator's result into settings for the video and audio encoders, formats
 * them for the log, and opens a finished production on the desktop. The two make functions fill
 * their structures from the chosen qualities and point them at the caller's SEncoderTexts;
 * encoderProfileLines then reads the filled structures, so the log shows the values as set there.
 * openFinishedTarget is independent of these: it checks the path or address for the chosen action
 * and passes it to openWithDesktop, which starts xdg-open as a detached process.
 */
#include "med/production/ProduceWorkflow.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include <wx/filename.h>
#include <wx/tokenzr.h>
#include <wx/uri.h>
#include <wx/utils.h>

#include "med/services/Helpers.h"
#include "med/services/MediaFormats.h"

namespace med {

// Either condition is enough: 1024 wide at 0.9 gives two passes, and so does 1920 at 0.5, while
// 1280 at 0.6 gives one.
bool isTwoPassEncoding(int width, double quality) { return width < 1280 || quality <= 0.5; }

namespace {
// Gives 0 for a null quality or one without parameters, and passes 0 as the fallback for the name,
// so callers need no checks of their own.
int parameter(const vesk::P<profile::IVideoQuality>& quality, const char* name) {
    if (!quality) return 0;
    vesk::P<profile::IMediaParameter> parameters = quality->getParameters();
    return parameters ? parameters->getInt(name, 0) : 0;
}
}  // namespace

// The text fields come from c_str(), so the strings in texts must be neither destroyed nor
// modified while the returned settings are in use.
mge::VideoEncoderInfo makeVideoEncoderInfo(const CBitrateCalculatorResult& result, int formatKind,
                                           const SEncoderTexts& texts,
                                           const vesk::P<moviedisc::kmfstatus::IProcessListener>& listener) {
    mge::VideoEncoderInfo info;
    const vesk::P<profile::IVideoQuality>& quality = result.getVideoQuality();
    // Without a quality, width and height keep the structure's initial values, and the three
    // looked-up parameters below become 0.
    if (quality) {
        info.width = quality->getWidth();
        info.height = quality->getHeight();
    }
    // The maximum is twice the target and the minimum 0.7 of it, cut to an integer: a result of
    // 1000 gives 1024000, 2048000 and 716800.
    info.bitrate = result.getVideoBitrate() * 1024;
    info.maxbitrate = result.getVideoBitrate() * 2048;
    info.minbitrate = int32_t(0.7 * info.bitrate);
    info.vbvbufsize = parameter(quality, "vbvsize");
    info.numofbframes = parameter(quality, "bframes");
    info.gopsize = parameter(quality, "gop");
    info.bitratetolerance = 0;
    // The rate is a fraction, 25/1, and is the same for every format and quality.
    info.framerate_num = 25;
    info.framerate_den = 1;
    // Only AVI and MPEG-2 get the quantiser range 5 to 16; the other kinds, WMV and M2TS among
    // them, get 0 for both ends.
    const bool quantised = formatKind == kFormatAvi || formatKind == kFormatMpeg2;
    info.qmin = quantised ? 5 : 0;
    info.qmax = quantised ? 16 : 0;
    info.infile = texts.video.c_str();
    info.baseuri = texts.baseUri.c_str();
    info.listener = listener;
    info.filterbaseuri = texts.filterUri.c_str();
    info.animationbaseuri = texts.animationsUri.c_str();
    info.pixelaspect_num = info.pixelaspect_den = 1;
    return info;
}

mge::AudioEncoderInfo makeAudioEncoderInfo(const CBitrateCalculatorResult& result, const SEncoderTexts& texts) {
    mge::AudioEncoderInfo info;
    // Taken over as it is, without the factor of 1024 applied to the video bitrate, so the two
    // figures in the log are scaled differently.
    info.bitrate = result.getAudioBitrate();
    if (const vesk::P<profile::IAudioQuality>& quality = result.getAudioQuality()) {
        info.samplerate = quality->getSampleRate();
        info.channelcount = quality->getChannels();
    }
    info.pcmframesperpacket = 240;
    info.infile = texts.audio.c_str();
    info.baseuri = texts.baseUri.c_str();
    info.normalizeaudio = false;
    return info;
}

std::vector<wxString> encoderProfileLines(const mge::VideoEncoderInfo& video, const mge::AudioEncoderInfo& audio) {
    return {"Videoprofile:",
            wxString::Format("   Bitrate=%d, MaxBitrate=%d, WidthxHeight=%dx%d, VBVSize=%d, BFrames=%d", video.bitrate,
                             video.maxbitrate, video.width, video.height, video.vbvbufsize, video.numofbframes),
            "Audioprofile:",
            wxString::Format("   Bitrate=%d, Samplerate=%d, Channels=%d", audio.bitrate, audio.samplerate,
                             audio.channelcount)};
}

namespace {

// The desktop's opener in a process of its own, not waited for: wx's own launching shares one wake-up
// pipe between calls and trips over several at once. False when no xdg-open is on the PATH.
bool openWithDesktop(const wxString& target) {
    std::string opener;
    const char* path = std::getenv("PATH");
    wxStringTokenizer folders(wxString::FromUTF8(path ? path : ""), ":");
    // The first folder with an executable xdg-open wins, as in a shell's search; an unset PATH
    // yields no folders and so no opener.
    while (opener.empty() && folders.HasMoreTokens()) {
        const std::string candidate = folders.GetNextToken().utf8_string() + "/xdg-open";
        if (::access(candidate.c_str(), X_OK) == 0) opener = candidate;
    }
    if (opener.empty()) return false;
    // Built before the fork: in a process with several threads the child may only make
    // async-signal-safe calls until exec, which rules out allocating strings there. As a single
    // argv entry, the target keeps its spaces and quotes literally.
    const std::string argument = fileNameBytes(target);
    char* const argv[] = {const_cast<char*>(opener.c_str()), const_cast<char*>(argument.c_str()), nullptr};
    // Twice forked, so the opener belongs to init and leaves no zombie behind.
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        ::setsid();
        if (::fork() == 0) {
            ::closefrom(3);
            ::execv(argv[0], argv);
            ::_exit(127);
        }
        ::_exit(0);
    }
    // This reaps the middle process, which exits right after its own fork, so the wait is short
    // however long the opener runs. A wait interrupted by a signal is repeated.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool openFinishedTarget(int action, const wxString& outputPath, const wxString& uploadedUrl) {
    switch (action) {
        case kFinishedOpenFolder: {
            // Only the folder has to exist, not the file: "/home/a/film.avi" opens "/home/a". A
            // bare file name has no folder part and is refused.
            const wxString folder = wxFileName(outputPath).GetPath(wxPATH_GET_VOLUME);
            return !folder.empty() && wxFileName::DirExists(folder) && openWithDesktop(folder);
        }
        case kFinishedPlayVideo:
            return !outputPath.empty() && wxFileName::FileExists(outputPath) && openWithDesktop(outputPath);
        case kFinishedOpenUploadedUrl: {
            // Only a web address the portal gave us: nothing that would run or reach a local file.
            const wxURI uri(uploadedUrl);
            const wxString scheme = uri.GetScheme().Lower();
            if ((scheme != "http" && scheme != "https") || !uri.HasServer()) return false;
            return openWithDesktop(uploadedUrl);
        }
        default:
            return false;
    }
}

}  // namespace med
