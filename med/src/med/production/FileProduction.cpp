#include "med/production/FileProduction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include "med/services/Error.h"
#include "med/services/Helpers.h"
#include "med/production/ProduceWorkflow.h"
#include "wxutil/Utils.h"

#include <wx/filename.h>

namespace med {

vesk::P<CBitrateCalculatorResult> bitrateForQuality(profile::IProfile* profile, double duration, double quality,
                                                    int videoNorm, int aspectMode) {
    if (!profile) return nullptr;
    int a = -1, b = -1;
    frameRateOfNorm(videoNorm, a, b);
    vesk::P<profile::IVideoAspect> video = videoLadderOf(profile, aspectMode);
    vesk::P<profile::IAudio> audio = audioLadderOf(profile);
    if (!video || !audio) return nullptr;
    vesk::P<CBitrateCalculator> calculator = CBitrateCalculator::create(video, audio, duration, a, b);
    const double q = std::clamp(quality, 0.0, 1.0);
    const double target = calculator->minSize() + (calculator->maxSize() - calculator->minSize()) * q;
    return calculator->computeResult(target, video, audio);
}

void removeEncodedFile(const wxString& encoded) {
    if (encoded.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(fileNameBytes(encoded), ignored);
    std::filesystem::remove(fileNameBytes(encoded + ".metadata"), ignored);
}

wxString reserveEncodingSibling(const wxString& target) {
    static std::mt19937 random{std::random_device{}()};
    const wxFileName file(target);
    for (int attempt = 0; attempt < 16; ++attempt) {
        wxString name = "." + file.GetName() + wxString::Format(".tvl_%08x", unsigned(random()));
        if (file.HasExt()) name += "." + file.GetExt();
        const wxString path = wxFileName(file.GetPath(), name).GetFullPath();
        const int fd = ::open(fileNameBytes(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST) break;
    }
    return wxString();
}

wxString replaceWithEncodedFile(const wxString& encoded, const wxString& target) {
    const std::string from = fileNameBytes(encoded), to = fileNameBytes(target);
    // A movie is never empty: an encoder that wrote nothing (or wrote under another name) costs no old file.
    struct stat made {};
    if (::stat(from.c_str(), &made) != 0) return wxString::FromUTF8(std::strerror(errno));
    if (made.st_size == 0) return localizeWx("med.FileProduction.nothingencoded", "the encoder wrote nothing into it");
    struct stat old {};
    if (::stat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::chmod(from.c_str(), old.st_mode & 07777);
    // One rename in the same folder: the name holds the old file or the new one, never a part.
    if (std::rename(from.c_str(), to.c_str()) != 0) return wxString::FromUTF8(std::strerror(errno));
    std::error_code ignored;
    if (std::filesystem::exists(from + ".metadata", ignored))
        std::filesystem::rename(from + ".metadata", to + ".metadata", ignored);
    return wxString();
}

bool produceVideoFile(const SVideoFileJob& job, const VideoFileRunner& run) {
    if (!job.profile || !job.format || !job.bitrate) throw CError(CError::kInternal, "the produce wizard gave no profile");
    const wxString encodedPath = reserveEncodingSibling(job.outputPath);
    if (encodedPath.empty()) throw CError(CError::kInternal, "the folder of \"" + job.outputPath + "\" takes no new file");
    // Whatever ends the run, the sibling goes; after the replacement there is nothing under its name.
    struct SSibling {
        wxString path;
        ~SSibling() { removeEncodedFile(path); }
    } sibling{encodedPath};
    const vesk::P<vesk::IURI> output = vesk::uriFromPath(fromWx(encodedPath));
    const vesk::P<vesk::IURI> temp = vesk::uriFromPath(fromWx(job.tempDir));
    const std::string videoExtension =
        job.profile->getVideoCount() > 0 ? job.profile->getVideo(0)->getExtension() : "";
    const std::string audioExtension =
        job.profile->getAudioCount() > 0 ? job.profile->getAudio(0)->getExtension() : "";

    std::vector<wxString> lines;
    vesk::P<mge::IGraphBuilderFactory> factory = mge::moviedisc_kmf2::createGraphBuilderFactory(nullptr, nullptr);
    lines.push_back(wxString::FromUTF8(job.format->getText()));
    lines.push_back(wxString::Format("   Extensions: Video=%s, Audio=%s", wxString::FromUTF8(videoExtension),
                                     wxString::FromUTF8(audioExtension)));
    const int width = job.bitrate->getVideoQuality() ? job.bitrate->getVideoQuality()->getWidth() : 0;
    const bool twoPass = job.showsFirstPass && isTwoPassEncoding(width, job.quality);
    vesk::P<mge::IGraphBuilder> builder = factory->createElementaryStreamGraphBuilder(
        true, output, vesk::String::fromStdString(videoExtension), vesk::String::fromStdString(audioExtension), temp,
        twoPass, job.format->getType() == kFormatM2ts);

    SEncoderTexts texts;
    texts.video = job.videoText.utf8_string();
    texts.audio = job.audioText.utf8_string();
    texts.filterUri = wxutil::pathToURI(job.filterDir).utf8_string();
    texts.animationsUri = wxutil::pathToURI(job.animationsDir).utf8_string();
    std::vector<mge::VideoEncoderInfo> video{makeVideoEncoderInfo(
        *job.bitrate, job.format->getType(), texts,
        job.listener ? job.listener(twoPass) : vesk::P<moviedisc::kmfstatus::IProcessListener>())};
    std::vector<mge::AudioEncoderInfo> audio{makeAudioEncoderInfo(*job.bitrate, texts)};
    for (const wxString& line : encoderProfileLines(video[0], audio[0])) lines.push_back(line);
    if (job.log) {
        job.log("Selectedprofile");
        for (const wxString& line : lines) job.log(line);
    }
    vesk::P<mge::IEncoder> encoder = builder->createEncoder(video, audio, nullptr);
    if (!encoder) throw CError(CError::kInternal, "no encoder for the profile");
    return run(*builder, *encoder, twoPass, output);
}

}  // namespace med
