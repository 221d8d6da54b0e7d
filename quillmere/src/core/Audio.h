// The sound of a movie description: every active, enabled audio track mixed in float and
// delivered as signed 16-bit stereo at one rate.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Movie.h"

namespace quillmere::core {

// Decoded samples of one file at the mixer's rate, two channels.
class AudioReader {
public:
    virtual ~AudioReader() = default;
    // frames stereo float frames from source frame `first` on; silence where the file has none.
    void read(int64_t first, int frames, float* out) { readChecked(first, frames, out); }
    // The same; false when the file holds none of those frames (past its end).
    virtual bool readChecked(int64_t first, int frames, float* out) = 0;
};

// Opens files through the media client's plug-ins; null when no plug-in reads the file.
std::unique_ptr<AudioReader> openAudioReader(const std::string& path, int sampleRate);

class AudioMixer {
public:
    static constexpr int kChannels = 2;

    // A rate of 0 or less means 44100.
    AudioMixer(Movie movie, int sampleRate);
    ~AudioMixer();

    int getSampleRate() const { return m_rate; }
    double getDuration() const { return m_movie.audio.duration; }
    // Sample frames of the whole list.
    int64_t getFrameCount() const;
    const Movie& getMovie() const { return m_movie; }
    // Extra gain on the whole mix (the loudness analysis's, when the list asks for normalising).
    void setGain(double gain) { m_gain = float(gain); }

    // frames interleaved stereo frames from frame `first` on; frames past the end are silence.
    // One caller at a time (the extractors lock around it).
    void mix(int64_t first, int frames, int16_t* out);
    // The same before the soft clip, as float.
    void mixFloat(int64_t first, int frames, float* out);

private:
    struct Voice;

    void addTrack(const Track& track, double offset, std::vector<std::unique_ptr<Voice>>& voices);
    void addItem(const Voice& voice, int64_t first, int frames, float* out);

    Movie m_movie;
    int m_rate;
    float m_gain = 1.0f;
    std::vector<std::unique_ptr<Voice>> m_voices;
    std::vector<float> m_scratch;
    std::vector<float> m_mix;
};

// Soft clip: unchanged below the knee, bent smoothly towards (but never reaching) full scale.
float softClip(float x);

}  // namespace quillmere::core
