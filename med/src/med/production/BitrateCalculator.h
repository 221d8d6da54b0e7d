// From a profile's quality ladders, the movie's length and its frame rate: the smallest and largest
// sensible file size, and for a size in between the video and audio entries and bitrates that reach it.
// Sizes are megabytes of 1024 × 1024 bytes, bitrates kilobits per second.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "med/services/MediaFormats.h"
#include "vesk/Object.h"

namespace med {

class CBitrateCalculatorResult : public vesk::CObject {
public:
    CBitrateCalculatorResult(double qualityFactor, int videoBitrate, int audioBitrate,
                             vesk::P<profile::IVideoQuality> video, vesk::P<profile::IAudioQuality> audio)
        : m_qualityFactor(qualityFactor), m_videoBitrate(videoBitrate), m_audioBitrate(audioBitrate),
          m_video(std::move(video)), m_audio(std::move(audio)) {}
    double getQualityFactor() const { return m_qualityFactor; }
    int getVideoBitrate() const { return m_videoBitrate; }
    int getAudioBitrate() const { return m_audioBitrate; }
    const vesk::P<profile::IVideoQuality>& getVideoQuality() const { return m_video; }
    const vesk::P<profile::IAudioQuality>& getAudioQuality() const { return m_audio; }

private:
    double m_qualityFactor;
    int m_videoBitrate;
    int m_audioBitrate;
    vesk::P<profile::IVideoQuality> m_video;
    vesk::P<profile::IAudioQuality> m_audio;
};

class CBitrateCalculator : public vesk::CObject {
public:
    CBitrateCalculator(vesk::P<profile::IVideoAspect> video, vesk::P<profile::IAudio> audio, double duration, int a,
                       int b);
    static vesk::P<CBitrateCalculator> create(const vesk::P<profile::IVideoAspect>& video,
                                              const vesk::P<profile::IAudio>& audio, double duration, int a, int b);

    double overheadSize();
    double minVideoSize();
    double minAudioSize();
    double minSize();
    double maxSize();
    double bitsPerPixel(double targetSize, profile::IVideoQuality* video, profile::IAudioQuality* audio);
    // Never below 0: a target under the overhead and audio gives the video nothing.
    int videoBitrate(double targetSize, profile::IVideoQuality* video, profile::IAudioQuality* audio);
    // Null when either ladder is empty.
    vesk::P<CBitrateCalculatorResult> computeResult(double targetSize, const vesk::P<profile::IVideoAspect>& video,
                                                    const vesk::P<profile::IAudio>& audio);

    int64_t getFrameCount() const { return m_frames; }
    double audioSize(profile::IAudioQuality* audio) const;

private:
    vesk::P<profile::IVideoAspect> m_video;
    vesk::P<profile::IAudio> m_audio;
    double m_duration;
    int64_t m_frames;
};

// The size the quality page shows for q (0 to 1), in megabytes: from the smallest to the largest sensible size.
double estimatedMegabytes(CBitrateCalculator& calculator, double q);
// The frame-rate pair of a TV norm: PAL (1) 1/25, NTSC (2) 100/2997, anything else -1/-1.
void frameRateOfNorm(int norm, int& a, int& b);
// The video ladder the estimate uses for an aspect mode (1 16:9, 2 4:3): a 16:9 project takes the 4:3
// ladder of a profile that has no 16:9 one. Null when the profile has no usable ladder.
vesk::P<profile::IVideoAspect> videoLadderOf(profile::IProfile* profile, int aspectMode);
vesk::P<profile::IAudio> audioLadderOf(profile::IProfile* profile);
// The quality gauge's value for q (0 to 1) on a gauge of that range.
int qualityGaugeValue(int range, double q);
// The estimated time to send that many kilobytes at that many kilobytes per second.
wxString uploadTimeText(double kilobytes, double kilobytesPerSecond);
wxString fileSizeLabel(double megabytes);

}  // namespace med
