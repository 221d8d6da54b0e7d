/*
 * Estimates file sizes from quality ladders and, for a wanted size, picks the video and audio
 * entries that fit it. The frame count fixed in the constructor and the duration drive all the
 * sums: pixels and overhead scale with frames, audio with seconds. computeResult takes its ladders
 * as arguments, while the smallest and largest sizes come from those given at construction. The
 * free functions choose the ladders and frame rate to feed in and turn the results into gauge
 * values and texts.
 */
#include "med/production/BitrateCalculator.h"

#include <algorithm>
#include <cmath>

#include "med/services/Helpers.h"

namespace med {

namespace {
// Bits in a megabyte: 8 × 1024 × 1024.
constexpr double kTwoPow23 = 8388608.0;

double parameter(profile::IMediaParameter* set, const char* name, double defaultValue) {
    return set ? set->getDouble(name, defaultValue) : defaultValue;
}
}  // namespace

CBitrateCalculator::CBitrateCalculator(vesk::P<profile::IVideoAspect> video, vesk::P<profile::IAudio> audio,
                                       double duration, int a, int b)
    : m_video(std::move(video)), m_audio(std::move(audio)), m_duration(duration) {
    // a / b is the seconds per frame, and the count is cut to whole frames: 60 s at 100/2997 give
    // 1798.2, so 1798. An a of 0 gives no frames.
    m_frames = a != 0 ? int64_t(duration * b / a) : 0;
}

vesk::P<CBitrateCalculator> CBitrateCalculator::create(const vesk::P<profile::IVideoAspect>& video,
                                                       const vesk::P<profile::IAudio>& audio, double duration, int a,
                                                       int b) {
    return vesk::adopt(new CBitrateCalculator(video, audio, duration, a, b));
}

double CBitrateCalculator::audioSize(profile::IAudioQuality* audio) const {
    // Kilobits a second to megabytes: 192 for 600 s is 192 × 600 / 8 / 1024 = 14.0625.
    return audio ? audio->getBitrate() * m_duration * 0.125 / 1024.0 : 0.0;
}

double CBitrateCalculator::overheadSize() {
    if (!m_video) return 0.0;
    return double(m_frames) * parameter(m_video->getParameters().get(), "overheadperframe", 0.0);
}

double CBitrateCalculator::minVideoSize() {
    if (!m_video || m_video->getQualityCount() <= 0) return -1.0;
    // The ladder is taken to run from the largest entry down, so the last one gives the smallest
    // size and maxSize reads the first.
    auto last = m_video->getQuality(m_video->getQualityCount() - 1);
    return double(last->getWidth()) * last->getHeight() * parameter(last->getParameters().get(), "minbpp", -1.0) *
           double(m_frames) / kTwoPow23;
}

double CBitrateCalculator::minAudioSize() {
    if (!m_audio || m_audio->getQualityCount() <= 0) return -1.0;
    return audioSize(m_audio->getQuality(m_audio->getQualityCount() - 1).get());
}

// The -1 of a missing ladder goes into the sum; estimatedMegabytes lifts a negative total to 0.
double CBitrateCalculator::minSize() { return overheadSize() + minAudioSize() + minVideoSize(); }

double CBitrateCalculator::maxSize() {
    if (!m_video || m_video->getQualityCount() <= 0) return -1.0;
    auto first = m_video->getQuality(0);
    auto params = first->getParameters();
    double size = double(first->getWidth()) * first->getHeight() * parameter(params.get(), "maxbpp", -1.0) *
                  double(m_frames) / kTwoPow23;
    // A cap in bytes; 0 or an absent value means none.
    const double limit = parameter(params.get(), "maxsizebytes", 0.0);
    if (limit != 0.0) size = std::min(size, limit / 1024.0 / 1024.0);
    return size;
}

double CBitrateCalculator::bitsPerPixel(double targetSize, profile::IVideoQuality* video,
                                        profile::IAudioQuality* audio) {
    const double rest = targetSize - overheadSize() - audioSize(audio);
    const double pixels = double(m_frames) * (video ? double(video->getWidth()) * video->getHeight() : 0.0);
    if (rest < 0 || pixels <= 0) return 0.0;
    return rest * 1024.0 * 1024.0 * 8.0 / pixels;
}

int CBitrateCalculator::videoBitrate(double targetSize, profile::IVideoQuality* video,
                                     profile::IAudioQuality* audio) {
    if (m_duration <= 0) return 0;
    // For 100 MB over 600 s with 14.0625 MB of audio and no overhead: 85.9375 × 8192 / 600 =
    // 1173.33, so 1173, before the entry's limit.
    const double rate = std::trunc((targetSize - overheadSize() - audioSize(audio)) * 1024.0 * 8.0 / m_duration);
    const double limit = video ? video->getParameters()->getInt("maxbitrate", 2000000) : 2000000;
    return int(std::max(0.0, std::min(rate, limit)));
}

vesk::P<CBitrateCalculatorResult> CBitrateCalculator::computeResult(double target,
                                                                    const vesk::P<profile::IVideoAspect>& videoLadder,
                                                                    const vesk::P<profile::IAudio>& audioLadder) {
    if (!videoLadder || !audioLadder || videoLadder->getQualityCount() <= 0 || audioLadder->getQualityCount() <= 0)
        return nullptr;
    // Both count from 1, so getQuality(vi) is the entry after the current one. The walk starts at
    // the top of both ladders and steps down one at a time until the picture gets its
    // minbppcalculation; an entry without that value is accepted at once, as bitsPerPixel is never
    // below 0.
    int vi = 1, ai = 1;
    vesk::P<profile::IVideoQuality> video;
    vesk::P<profile::IAudioQuality> audio;
    for (;;) {
        video = videoLadder->getQuality(vi - 1);
        audio = audioLadder->getQuality(ai - 1);
        const double m = video->getParameters()->getDouble("minbppcalculation", -1.0);
        if (bitsPerPixel(target, video.get(), audio.get()) >= m) break;
        const bool nextVideo = vi < videoLadder->getQualityCount();
        const bool nextAudio = ai < audioLadder->getQualityCount();
        if (!nextVideo && !nextAudio) break;
        // The ladder whose next entry loses less is stepped: 0.9 for video against 0.7 for audio
        // loses 0.1 against 0.3, so video moves, as it does on a tie. 2.0 is above any loss of a
        // quality from 0 to 1, so a finished ladder is not stepped.
        const double lossVideo = nextVideo ? 1.0 - videoLadder->getQuality(vi)->getQuality() : 2.0;
        const double lossAudio = nextAudio ? 1.0 - audioLadder->getQuality(ai)->getQuality() : 2.0;
        if (lossVideo <= lossAudio)
            ++vi;
        else
            ++ai;
    }
    double factor = std::min(video->getQuality(), audio->getQuality());
    const double b = bitsPerPixel(target, video.get(), audio.get());
    const double m2 = video->getParameters()->getDouble("minbppcalculation", b);
    // Reached when both ladders ran out below the wanted bits per pixel. The factor shrinks by
    // where the room left for video lies between the least and the needed size: least 20, rest 30
    // and need 40 halve it.
    if (m2 > b) {
        const double rest = target - overheadSize() - audioSize(audio.get());
        const double need = double(video->getWidth()) * video->getHeight() * m2 * double(m_frames) / kTwoPow23;
        const double least = minVideoSize();
        if (need - least != 0) factor *= (rest - least) / (need - least);
    }
    return vesk::adopt(new CBitrateCalculatorResult(factor, videoBitrate(target, video.get(), audio.get()),
                                                    audio->getBitrate(), video, audio));
}

double estimatedMegabytes(CBitrateCalculator& calculator, double q) {
    const double least = std::max(calculator.minSize(), 0.0);
    // Never below the smallest size, so a larger q cannot show a smaller file: 20 and 120 give 70
    // at 0.5.
    const double most = std::max(calculator.maxSize(), least);
    return least + (most - least) * q;
}

void frameRateOfNorm(int norm, int& a, int& b) {
    if (norm == 1) {
        a = 1;
        b = 25;
    } else if (norm == 2) {
        a = 100;
        b = 2997;
    } else {
        a = b = -1;
    }
}

vesk::P<profile::IVideoAspect> videoLadderOf(profile::IProfile* profile, int aspectMode) {
    if (!profile || profile->getVideoCount() <= 0) return nullptr;
    auto video = profile->getVideo(0);
    if (!video) return nullptr;
    auto usable = [](const vesk::P<profile::IVideoAspect>& ladder) { return ladder && ladder->getQualityCount() > 0; };
    if (aspectMode == 1) {
        if (auto wide = video->getAspect169(); usable(wide)) return wide;
        if (auto narrow = video->getAspect43(); usable(narrow)) return narrow;
        return nullptr;
    }
    if (aspectMode == 2) {
        // No exchange in this direction: a 4:3 project gets null from a profile with just a 16:9
        // ladder.
        if (auto narrow = video->getAspect43(); usable(narrow)) return narrow;
    }
    return nullptr;
}

vesk::P<profile::IAudio> audioLadderOf(profile::IProfile* profile) {
    if (!profile || profile->getAudioCount() <= 0) return nullptr;
    auto audio = profile->getAudio(0);
    return audio && audio->getQualityCount() > 0 ? audio : nullptr;
}

int qualityGaugeValue(int range, double q) {
    // A cube root above 0.5 and a straight line from 0 below, which meet at 0.5: on a range of 100
    // both give 79 there, while 0.25 gives 39 and 1 gives 100.
    if (q > 0.5) return int(range * std::cbrt(q));
    return int(range * std::cbrt(0.5) * 2.0 * q);
}

wxString uploadTimeText(double kilobytes, double kilobytesPerSecond) {
    const double seconds = kilobytesPerSecond > 0 ? kilobytes / kilobytesPerSecond : 0.0;
    // Rounded to whole seconds, then cut to minutes; from two minutes on one is added, so 150 s
    // show as 3 minutes. A speed of 0 or less counts as 0 seconds and gets the shortest text.
    const int64_t minutes = int64_t(seconds + 0.5) / 60;
    if (minutes == 0) return localizeWx(vesk::String("med.CEncodeWizard.estimated.seconds"), vesk::String("Less than a minute"));
    if (minutes == 1) return localizeWx(vesk::String("med.CEncodeWizard.estimated.minute"), vesk::String("One minute"));
    wxString text = localizeWx(vesk::String("med.CEncodeWizard.estimated.minutes"), vesk::String("~ %MINUTES% minutes"));
    text.Replace("%MINUTES%", wxString::Format("%d", int(minutes + 1)));
    return text;
}

wxString fileSizeLabel(double megabytes) {
    wxString text = localizeWx(vesk::String("med.CEncodeWizard.filesizelabel"),
                               vesk::String("Resulting filesize: %SIZEMB% MB"));
    // Numbers never follow the user's locale.
    text.Replace("%SIZEMB%", wxString::FromCDouble(megabytes, 2));
    return text;
}

}  // namespace med
