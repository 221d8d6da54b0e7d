#include "DataExtractor.h"

#include <cmath>

#include "kmf2/common/ColourConversion.h"
#include "kmf2/common/Picture.h"
#include "kmf2/common/PluginModule.h"
#include "vesk/MemoryBlock.h"
#include "vesk/MemoryManager.h"

namespace quillmere {

// ---- pictures

namespace {

// Each frame ahead renders on a worker of its own: bands spread over every core besides would fight the
// encoder's threads for them, and spin while they wait.
core::RenderSettings onOwnWorkers(core::RenderSettings settings) {
    settings.bandsOnWorkers = false;
    return settings;
}

}  // namespace

CRenderedVideoSource::CRenderedVideoSource(core::Movie movie, core::RenderSettings settings, int fpsNum, int fpsDen)
    : m_memory(vesk::makeMemoryManager()),
      m_renderer(std::move(movie), onOwnWorkers(std::move(settings))),
      m_fpsNum(fpsNum),
      m_fpsDen(fpsDen),
      // Frame k is shown while k * den / num lies inside the list.
      m_frames(std::max<int64_t>(0, int64_t(std::ceil(m_renderer.getDuration() * fpsNum / fpsDen - 1e-9)))) {}

CRenderedVideoSource::~CRenderedVideoSource() { drop(); }

void CRenderedVideoSource::drop() {
    std::lock_guard lock(m_mutex);
    // Each future waits for its render; no worker outlives the source.
    m_ahead.clear();
    m_queued = m_next;
}

void CRenderedVideoSource::close() { drop(); }

vesk::P<kmf2::common::IKMFPicture> CRenderedVideoSource::render(int64_t k, int32_t layout) {
    const int w = getWidth(), h = getHeight();
    // Pooled blocks: a frame's pages are touched once, not for every frame.
    vesk::P<vesk::IMemoryBlock> block = m_memory->getBlock(int32_t(int64_t(w) * h * 4));
    m_renderer.renderFrame(timeOf(k), block->getData(), w * 4);
    if (layout == kmf2::common::kPictureRGB)
        return kmf2::common::makeRGBPicture(m_memory.get(), timeOf(k), block.get(), w, h, false);
    // Converted here, on the frame's own worker, so the encoder's thread only hands the planes on.
    vesk::P<vesk::IMemoryBlock> planes = m_memory->getBlock(int32_t(int64_t(w) * h * 3 / 2));
    uint8_t* luma = planes->getData();
    uint8_t* chroma = luma + int64_t(w) * h;
    if (layout == kmf2::common::kPictureNV12) {
        if (!kmf2::common::rgbToNv12(w, h, block->getData(), luma, chroma))
            throw kmf2::common::CKMFError(vesk::String(u"quillmere: the frame could not be converted"));
        return vesk::create<kmf2::common::CNV12Picture>(m_memory.get(), timeOf(k), planes.get(), w, h, false);
    }
    // YV12 keeps V before U.
    const int64_t quarter = int64_t(w / 2) * (h / 2);
    if (!kmf2::common::rgbToYuv420Planar(w, h, block->getData(), luma, chroma + quarter, chroma))
        throw kmf2::common::CKMFError(vesk::String(u"quillmere: the frame could not be converted"));
    return vesk::create<kmf2::common::CYV12Picture>(m_memory.get(), timeOf(k), planes.get(), w, h, false);
}

bool CRenderedVideoSource::choosePictureLayout(int32_t type) {
    const bool yuv = type == kmf2::common::kPictureNV12 || type == kmf2::common::kPictureYV12;
    if (type != kmf2::common::kPictureRGB && (!yuv || getWidth() % 2 != 0 || getHeight() % 2 != 0)) return false;
    // Frames already started keep the layout they were started in: another layout starts them again.
    bool same;
    {
        std::lock_guard lock(m_mutex);
        same = type == m_layout;
    }
    if (!same) drop();
    std::lock_guard lock(m_mutex);
    m_layout = type;
    // The renders start now, beside whatever the encoder still sets up before it asks for the first one.
    fill();
    return true;
}

void CRenderedVideoSource::fill() {
    while (int64_t(m_ahead.size()) < kAhead && m_queued < m_frames) {
        const int64_t k = m_queued++;
        m_ahead.push_back(std::async(std::launch::async, [this, k, layout = m_layout] { return render(k, layout); }));
    }
}

void CRenderedVideoSource::skipToTime(double timestamp) {
    drop();
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(timestamp) || timestamp < 0) timestamp = 0;
    m_next = std::min(m_frames, int64_t(std::ceil(timestamp * m_fpsNum / m_fpsDen - 1e-6)));
    m_queued = m_next;
}

int32_t CRenderedVideoSource::getBufferStatus() {
    std::lock_guard lock(m_mutex);
    return int32_t(m_ahead.size());
}

bool CRenderedVideoSource::isEOF() {
    std::lock_guard lock(m_mutex);
    return m_next >= m_frames;
}

double CRenderedVideoSource::peekNextPictureTimestamp() {
    std::lock_guard lock(m_mutex);
    return m_next < m_frames ? timeOf(m_next) : -1.0;
}

vesk::P<kmf2::common::IKMFPicture> CRenderedVideoSource::getNextPicture() {
    std::lock_guard lock(m_mutex);
    if (m_next >= m_frames) return nullptr;
    fill();
    std::future<vesk::P<kmf2::common::IKMFPicture>> frame = std::move(m_ahead.front());
    m_ahead.pop_front();
    ++m_next;
    fill();
    return frame.get();
}

// ---- sound

CMixedAudioSource::CMixedAudioSource(core::Movie movie, int sampleRate) : m_mixer(std::move(movie), sampleRate) {}

void CMixedAudioSource::skipToTime(double timestamp) {
    std::lock_guard lock(m_mutex);
    if (!std::isfinite(timestamp) || timestamp < 0) timestamp = 0;
    m_next = std::min(m_mixer.getFrameCount(), int64_t(std::llround(timestamp * m_mixer.getSampleRate())));
}

bool CMixedAudioSource::isEOF() {
    std::lock_guard lock(m_mutex);
    return m_next >= m_mixer.getFrameCount();
}

vesk::P<kmf2::common::IAudioStreamInfos> CMixedAudioSource::getAudioStreamInfos() {
    vesk::P<kmf2::common::CAudioStreamInfos> infos = vesk::create<kmf2::common::CAudioStreamInfos>();
    kmf2::common::SAudioStreamInfo info;
    info.codec = vesk::String(u"pcm_s16le");
    info.nSampleRate = m_mixer.getSampleRate();
    info.nChannels = core::AudioMixer::kChannels;
    infos->addStream(info);
    return infos;
}

void CMixedAudioSource::setAudioStream(int32_t audioIndex) {
    if (audioIndex != 0) throw kmf2::common::CKMFError(vesk::String(u"quillmere: no such audio stream"));
}

vesk::P<kmf2::audio::IAudioChunk> CMixedAudioSource::getNextAudioChunk() {
    std::lock_guard lock(m_mutex);
    const int64_t left = m_mixer.getFrameCount() - m_next;
    if (left <= 0) return nullptr;
    const int frames = int(std::min<int64_t>(left, kChunkFrames));
    vesk::P<vesk::IMemoryBlock> block =
        vesk::create<vesk::CMemoryBlock>(int32_t(frames * core::AudioMixer::kChannels * sizeof(int16_t)));
    m_mixer.mix(m_next, frames, reinterpret_cast<int16_t*>(block->getData()));
    const double timestamp = double(m_next) / m_mixer.getSampleRate();
    m_next += frames;
    return vesk::create<kmf2::audio::CAudioChunk>(timestamp, block.get());
}

}  // namespace quillmere
