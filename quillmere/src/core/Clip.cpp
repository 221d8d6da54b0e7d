/*
 * Decodes video files through the plug-ins and finds the picture shown at a given time. open
 * builds the source and the reader; frameAt then seeks where needed, decodes until one picture
 * lies past the asked time and picks from a short list of recent ones. The source position, the
 * list and the end flag are shared state, so frameAt holds the mutex throughout, and decodeOne and
 * seek must run under it.
 */
#include "Clip.h"

#include <cmath>

#include "Picture.h"
#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/slave/PluginHandler.h"
#include "vesk/URI.h"

namespace quillmere::core {

namespace {

// Frames kept for renders that arrive out of order from the workers.
constexpr size_t kRecent = 16;
// A jump further ahead than this seeks instead of decoding through.
constexpr double kReadThrough = 2.0;

}  // namespace

std::unique_ptr<ClipReader> ClipReader::open(const std::string& path) {
    if (!isRegularFile(path)) return nullptr;
    try {
        vesk::P<kmf2::audio::CKMFContextAudio> context = kmf2::audio::makeContextAudio();
        context->addPluginModule(vesk::String(u"kmf2_ffmpeg"));
        context->addPluginModule(vesk::String(u"kmf2_zuzeva"));
        vesk::P<kmf2::common::IPluginHandler> handler = kmf2::common::CPluginHandler::create(context.get(), false);
        vesk::P<vesk::IURI> uri = vesk::uriFromPath(vesk::String::fromStdString(path));
        kmf2::common::SSourceParams params;
        params.bKeepOpened = 1;
        vesk::P<kmf2::common::IVideoSource> source = handler->createVideoSource(uri.get(), &params);
        if (!source) return nullptr;
        if (!source->isOpened()) source->open();
        if (source->getWidth() <= 0 || source->getHeight() <= 0) return nullptr;
        // detach hands the reference over to the reader, whose destructor closes the source and
        // releases it.
        return std::unique_ptr<ClipReader>(new ClipReader(source.detach()));
    } catch (...) {
        return nullptr;
    }
}

ClipReader::ClipReader(kmf2::common::IVideoSource* source) : m_source(source) {
    if (source->getPixelAspectNum() > 0 && source->getPixelAspectDen() > 0)
        m_parNum = source->getPixelAspectNum(), m_parDen = source->getPixelAspectDen();
    // Without a stated frame length the default of 0.04 s stays, which sets how far seek() backs
    // up.
    if (source->getFrameDuration() > 0) m_frameLength = source->getFrameDuration();
}

ClipReader::~ClipReader() {
    try {
        m_source->close();
    } catch (...) {
    }
    m_source->release();
}

bool ClipReader::decodeOne() {
    vesk::P<kmf2::common::IKMFPicture> decoded = m_source->getNextPicture();
    if (!decoded) {
        m_ended = true;
        return false;
    }
    vesk::P<kmf2::common::IKMFPicture> rgb = decoded->toRGBPicture();
    auto picture = std::make_shared<Picture>();
    picture->width = rgb->getWidth();
    picture->height = rgb->getHeight();
    picture->pixels.resize(size_t(picture->width) * picture->height * 4);
    rgb->copyRect(picture->pixels.data(), picture->width * 4, 0, 0, picture->width, picture->height);
    for (size_t i = 3; i < picture->pixels.size(); i += 4) picture->pixels[i] = 255;
    picture->opaque = true;
    m_recent.emplace_back(decoded->getTimestamp(), std::move(picture));
    if (m_recent.size() > kRecent) {
        m_recent.pop_front();
        // Pictures before the new front are gone, so an earlier time now needs a seek.
        m_floor = m_recent.front().first;
    }
    return true;
}

void ClipReader::seek(double t) {
    m_recent.clear();
    m_ended = false;
    // The source drops pictures before the seek time; start a little earlier to find the one
    // shown at t.
    m_floor = std::max(0.0, t - 2 * m_frameLength);
    m_source->skipToTime(m_floor);
}

std::shared_ptr<const Picture> ClipReader::frameAt(double t) {
    std::lock_guard lock(m_mutex);
    try {
        const double eps = 1e-6;
        // A time between m_floor and the first picture has nothing earlier to find, so that
        // picture serves without a seek. Once the end is reached, later times keep the last
        // picture.
        if (!m_recent.empty() && ((t < m_recent.front().first - eps && t < m_floor - eps) ||
                                  t > m_recent.back().first + kReadThrough))
            if (!(m_ended && t > m_recent.back().first)) seek(t);
        // A seek that gave no picture leaves the reader ended and empty; without a new one, every
        // later call would return null.
        if (m_recent.empty() && m_ended) seek(t);
        while (!m_ended && (m_recent.empty() || m_recent.back().first <= t + eps)) {
            // One frame past t tells that the one before is the frame shown.
            if (!decodeOne()) break;
        }
        if (m_recent.empty()) return nullptr;
        // At 25 frames a second from the start, t = 0.05 decodes 0, 0.04 and 0.08 and shows 0.04.
        // The shared pointer keeps the picture alive after it leaves the list.
        std::shared_ptr<const Picture> shown = m_recent.front().second;
        for (const auto& [time, picture] : m_recent)
            if (time <= t + eps) shown = picture;
        return shown;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace quillmere::core
