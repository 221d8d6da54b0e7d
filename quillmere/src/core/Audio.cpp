/*
 * Turns the audio tracks of a movie description into stereo sound. The AudioMixer constructor
 * flattens the tracks, nested lists included, into voices with their movie times. mix calls
 * mixFloat, which opens a voice's file on first use and has addItem add its samples, and then
 * soft-clips the sum to 16 bits. Underneath, the file reader keeps a sliding buffer of decoded
 * samples around the read position and seeks only on larger jumps. Readers and scratch buffers
 * carry over between calls, so a mixer serves one caller at a time.
 */
#include "Audio.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>

#include "Picture.h"
#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "vesk/URI.h"

namespace quillmere::core {

namespace {

// A file read through the media client's plug-ins, resampled to two 16-bit channels.
class KmfAudioReader final : public AudioReader {
public:
    KmfAudioReader(vesk::P<kmf2::common::IPluginHandler> handler, vesk::P<kmf2::common::IAudioSource> source,
                   int rate)
        : m_handler(std::move(handler)), m_source(std::move(source)), m_rate(rate) {}

    ~KmfAudioReader() override {
        try {
            // An exception leaving a destructor would end the program, so a failing close is
            // swallowed.
            m_source->close();
        } catch (...) {
        }
    }

    bool readChecked(int64_t first, int frames, float* out) override {
        std::fill(out, out + size_t(std::max(0, frames)) * 2, 0.0f);
        if (first < 0) {
            // Frames before the source's start stay silent: first = -100 with 441 frames leaves
            // 100 silent and reads 341 from frame 0.
            const int skip = int(std::min<int64_t>(frames, -first));
            out += size_t(skip) * 2, frames -= skip, first = 0;
        }
        if (frames <= 0) return false;
        // A jump back, or one well ahead, seeks; small gaps are read through.
        if (first < m_bufferStart || first > bufferEnd() + m_rate) seek(first);
        while (!m_ended && bufferEnd() < first + frames) pull();
        // This is the part of the request that the buffer holds; the rest keeps the silence filled
        // in at the top. When from is not below to, nothing is copied and the answer is false.
        const int64_t from = std::max(first, m_bufferStart), to = std::min(first + frames, bufferEnd());
        for (int64_t f = from; f < to; ++f) {
            const size_t at = size_t(f - m_bufferStart) * 2, o = size_t(f - first) * 2;
            out[o] = m_buffer[at] * (1.0f / 32768.0f);
            out[o + 1] = m_buffer[at + 1] * (1.0f / 32768.0f);
        }
        // Keep a little behind the read position for overlapping reads.
        // Past the file's end the buffer holds less than the distance: never drop more than it holds.
        const int64_t keep = first - m_rate / 10;
        // At 44100 Hz, a read at frame 44100 drops what lies before 39690, so a later read up to a
        // tenth of a second back needs no seek.
        if (keep > m_bufferStart) {
            const int64_t drop = std::min<int64_t>(keep - m_bufferStart, int64_t(m_buffer.size() / 2));
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + ptrdiff_t(drop) * 2);
            m_bufferStart += drop;
        }
        return from < to;
    }

private:
    int64_t bufferEnd() const { return m_bufferStart + int64_t(m_buffer.size() / 2); }

    void seek(int64_t frame) {
        m_buffer.clear();
        m_ended = false;
        m_aligned = false;
        // The buffer is taken to begin at the asked frame wherever the source lands; pull() lines
        // the first chunk up with it.
        m_bufferStart = frame;
        m_source->skipToTime(double(frame) / m_rate);
    }

    void pull() {
        vesk::P<kmf2::audio::IAudioChunk> chunk = m_source->getNextAudioChunk();
        if (!chunk) {
            m_ended = true;
            return;
        }
        const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->getSampleData());
        // Bytes become samples, rounded down to whole stereo pairs: 4098 bytes are 2049 samples,
        // of which 2048 are taken.
        const size_t count = size_t(std::max(0, chunk->getSampleSize())) / 2 & ~size_t(1);
        // An empty chunk does not mean the end; readChecked simply pulls again.
        if (!samples || count == 0) return;
        size_t skip = 0;
        if (!m_aligned) {
            // The first chunk after a seek says where the file really is.
            const int64_t at = std::llround(chunk->getTimestamp() * m_rate);
            m_aligned = true;
            // Zeros fill the gap before a chunk that starts late, so index 0 still stands for
            // m_bufferStart: 0.01 s late at 44100 Hz inserts 441 frames.
            if (at > m_bufferStart) m_buffer.insert(m_buffer.end(), size_t(at - m_bufferStart) * 2, 0);
            else skip = std::min(count, size_t(m_bufferStart - at) * 2);
        }
        m_buffer.insert(m_buffer.end(), samples + skip, samples + count);
    }

    // Declared before the source, so that the source is released first.
    vesk::P<kmf2::common::IPluginHandler> m_handler;
    vesk::P<kmf2::common::IAudioSource> m_source;
    const int m_rate;
    std::deque<int16_t> m_buffer;
    int64_t m_bufferStart = 0;
    bool m_ended = false;
    bool m_aligned = false;
};

}  // namespace

std::unique_ptr<AudioReader> openAudioReader(const std::string& path, int sampleRate) {
    if (!isRegularFile(path)) return nullptr;
    try {
        vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
        context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
        context->addPluginModule(vesk::String(u"kmf2_zuzeva"));
        vesk::P<kmf2::common::IPluginHandler> handler = kmf2::common::CPluginHandler::create(context.get(), false);
        vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(path));
        // pull() reads the chunks as 16-bit stereo, so the format asked for here must match it.
        vesk::P<kmf2::common::IAudioSource> source = handler->createAudioSource(uri.get(), sampleRate, 2, 2, true);
        if (!source) return nullptr;
        if (!source->isOpened()) source->open();
        return std::make_unique<KmfAudioReader>(handler, source, sampleRate);
    } catch (...) {
        return nullptr;
    }
}

float softClip(float x) {
    constexpr float knee = 0.9f, room = 1.0f - knee;
    const float a = std::fabs(x);
    // Above the knee, 1.0 becomes 0.9 + 0.1 * tanh(1) * 0.999, about 0.976. The result stays
    // within 0.9999, so scaling by 32767 in mix() cannot overflow int16_t.
    if (a <= knee) return x;
    const float bent = knee + room * std::tanh((a - knee) / room) * 0.999f;
    return x < 0 ? -bent : bent;
}

// One playing item in movie time.
struct AudioMixer::Voice {
    double from = 0, to = 0;  // where the track lets it sound
    double origin = 0;        // movie time of the item's local time 0
    double period = 0;        // a loop's length; 0: plays once
    double length = 0;        // how long one pass sounds
    // Points into the mixer's m_movie, which must stay unchanged while the voices exist.
    const Item* item = nullptr;
    std::string path;
    bool opened = false;
    std::unique_ptr<AudioReader> reader;
};

AudioMixer::AudioMixer(Movie movie, int sampleRate) : m_movie(std::move(movie)), m_rate(sampleRate > 0 ? sampleRate : 44100) {
    for (const Track& track : m_movie.audio.tracks) addTrack(track, 0.0, m_voices);
}

// Defined here because destroying the voices needs the complete Voice type, which the header only
// declares.
AudioMixer::~AudioMixer() = default;

int64_t AudioMixer::getFrameCount() const { return std::max<int64_t>(0, std::llround(getDuration() * m_rate)); }

void AudioMixer::addTrack(const Track& track, double offset, std::vector<std::unique_ptr<Voice>>& voices) {
    if (!track.enabled || track.duration <= 0) return;
    const Item* item = &track.item;
    double period = 0;
    if (item->kind == Item::Kind::Loop) {
        if (!item->child) return;
        item = item->child.get();
        // A loop repeats its child at this interval; without a positive length the child plays
        // once.
        period = item->ownDuration();
        if (period <= 0) period = 0;
    }
    if (item->kind == Item::Kind::List && item->list && period == 0) {
        // A nested list plays in its track's time, cut to the track.
        for (const Track& inner : item->list->tracks) {
            const size_t before = voices.size();
            addTrack(inner, offset + track.start, voices);
            for (size_t i = before; i < voices.size(); ++i) {
                // An inner track at 3 s lasting 4 s, in a list track at 10 s lasting 5 s, runs
                // from 13 to 17 and is cut to 15. origin does not move, so a sound cut at its
                // front starts part-way in.
                voices[i]->from = std::max(voices[i]->from, offset + track.start);
                voices[i]->to = std::min(voices[i]->to, offset + track.start + track.duration);
            }
        }
        return;
    }
    if (item->kind != Item::Kind::Audio && item->kind != Item::Kind::Video) return;
    if (item->isSilent() || !item->infileId.empty()) return;
    auto voice = std::make_unique<Voice>();
    voice->from = offset + track.start;
    voice->to = voice->from + track.duration;
    voice->origin = voice->from;
    voice->period = period;
    const double own = item->ownDuration();
    // A 10 s item in a 6 s track counts as 6 s, so its fade-out ends at the cut. A loop keeps its
    // full pass, and an item of unknown length takes the track's.
    voice->length = own > 0 ? (period > 0 ? own : std::min(own, track.duration)) : track.duration;
    voice->item = item;
    voice->path = pathFromUri(item->src);
    voices.push_back(std::move(voice));
}

void AudioMixer::addItem(const Voice& voice, int64_t first, int frames, float* out) {
    const Item& item = *voice.item;
    const int64_t originFrame = std::llround(voice.origin * m_rate);
    const int64_t lengthFrames = std::llround(voice.length * m_rate);
    // At least one frame, because 0 stands for no loop here.
    const int64_t periodFrames = voice.period > 0 ? std::max<int64_t>(1, std::llround(voice.period * m_rate)) : 0;
    const int64_t sourceBase = std::llround(item.startTime * m_rate);
    const int64_t a = std::max<int64_t>(first, std::llround(voice.from * m_rate));
    const int64_t b = std::min<int64_t>(first + frames, std::llround(voice.to * m_rate));
    for (int64_t f = a; f < b;) {
        int64_t local = f - originFrame;
        int64_t runEnd = b;
        if (periodFrames) {
            // from is never earlier than origin, so local is not negative. With a period of 88200
            // frames, offset 100000 lies 11800 into the second pass, which has 76400 frames left.
            local %= periodFrames;
            runEnd = std::min(b, f + (periodFrames - local));
        }
        // Past the item's own length the track stays silent until the next pass.
        if (local >= lengthFrames) {
            f = runEnd;
            continue;
        }
        runEnd = std::min(runEnd, f + (lengthFrames - local));
        const int n = int(runEnd - f);
        m_scratch.resize(size_t(n) * 2);
        voice.reader->read(sourceBase + local, n, m_scratch.data());
        float* target = out + size_t(f - first) * 2;
        for (int i = 0; i < n; ++i) {
            // Fades follow the item's local time, so a loop fades anew on each pass; half a second
            // into a 2 s fade-in the factor is 0.25.
            const double u = double(local + i) / m_rate;
            double g = item.volume;
            if (item.fadeIn > 0) g *= std::clamp(u / item.fadeIn, 0.0, 1.0);
            if (item.fadeOut > 0) g *= std::clamp((voice.length - u) / item.fadeOut, 0.0, 1.0);
            target[i * 2] += float(g) * m_scratch[size_t(i) * 2];
            target[i * 2 + 1] += float(g) * m_scratch[size_t(i) * 2 + 1];
        }
        f = runEnd;
    }
}

void AudioMixer::mixFloat(int64_t first, int frames, float* out) {
    std::fill(out, out + size_t(std::max(0, frames)) * 2, 0.0f);
    if (frames <= 0) return;
    for (auto& voice : m_voices) {
        if (first >= std::llround(voice->to * m_rate) || first + frames <= std::llround(voice->from * m_rate)) continue;
        if (!voice->opened) {
            // Set before opening, so a file that cannot be read is tried once and then stays
            // silent.
            voice->opened = true;
            voice->reader = openAudioReader(voice->path, m_rate);
        }
        if (voice->reader) addItem(*voice, first, frames, out);
    }
    if (m_gain != 1.0f)
        for (int i = 0; i < frames * 2; ++i) out[i] *= m_gain;
}

void AudioMixer::mix(int64_t first, int frames, int16_t* out) {
    if (frames <= 0) return;
    m_mix.resize(size_t(frames) * 2);
    mixFloat(first, frames, m_mix.data());
    for (size_t i = 0; i < m_mix.size(); ++i) out[i] = int16_t(std::lrint(softClip(m_mix[i]) * 32767.0f));
}

}  // namespace quillmere::core
