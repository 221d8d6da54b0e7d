/*
 * Looks for the next or previous scene cut of a clip by decoding the source in two-second windows
 * and comparing neighbouring frames. The thread turns the clip position into source time, fetches
 * the source, runs the detector and posts the answer as clip time, so the search between works in
 * source time throughout. isCut both feeds and judges by a history of recent differences, so its
 * answers depend on the frames compared before.
 */
#include "med/media/VideoCutDetector.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "med/services/DivadAvidavApp.h"

namespace med {

wxDEFINE_EVENT(EVT_MED_FOUND_CUT, wxCommandEvent);

namespace {
constexpr size_t kHistory = 20;
// The newest difference is itself part of the average, so with up to five entries none can exceed
// five times it. With 19 entries of 0.01, the twentieth must pass about 0.063 to count as a cut.
constexpr double kCutFactor = 5.0;
constexpr double kWindow = 2.0;

std::mutex g_makerMutex;
std::function<vesk::P<IKMFVideo>(const wxFileName&)> g_videoMaker;
}  // namespace

bool CVideoCutDetector::isCut(const CCutImage& a, const CCutImage& b) {
    // Frames that cannot be compared leave the history as it was.
    if (a.width <= 0 || a.height <= 0 || a.width != b.width || a.height != b.height) return false;
    const size_t pixels = size_t(a.width) * size_t(a.height);
    if (a.size() < pixels * 3 || b.size() < pixels * 3) return false;
    const unsigned char* p = a.data();
    const unsigned char* q = b.data();
    uint64_t sums[3] = {0, 0, 0};
    // Per row, so that the partial sums stay in 32 bits and the loop has no division.
    for (size_t done = 0; done < pixels;) {
        // A run is at most 1,048,576 pixels, so at 255 a pixel a channel's sum reaches 267,386,880
        // and fits 32 bits.
        const size_t run = std::min<size_t>(pixels - done, 1u << 20);
        uint32_t r = 0, g = 0, bl = 0;
        for (size_t k = 0; k < run; ++k, p += 3, q += 3) {
            r += uint32_t(std::abs(int(p[0]) - int(q[0])));
            g += uint32_t(std::abs(int(p[1]) - int(q[1])));
            bl += uint32_t(std::abs(int(p[2]) - int(q[2])));
        }
        sums[0] += r, sums[1] += g, sums[2] += bl;
        done += run;
    }
    std::array<double, 3> difference;
    for (int c = 0; c < 3; ++c) difference[size_t(c)] = double(sums[c]) / (double(pixels) * 255.0);
    m_history.push_back(difference);
    if (m_history.size() > kHistory) m_history.pop_front();
    for (int c = 0; c < 3; ++c) {
        double average = 0;
        for (const auto& entry : m_history) average += entry[size_t(c)];
        average /= double(m_history.size());
        // One channel is enough. The comparison is strict, so a still picture with an average of 0
        // gives no cut.
        if (difference[size_t(c)] > kCutFactor * average) return true;
    }
    return false;
}

bool CVideoCutDetector::onFrame(const CVideoBitmapEntry& entry, bool& stop) {
    if (aborted()) {
        stop = true;
        return false;
    }
    if (m_progress && m_frameCount % 5 == 0 && entry.image.IsOk()) {
        const wxImage& image = entry.image;
        const unsigned char* data = image.GetData();
        std::vector<unsigned char> rgb(data, data + size_t(image.GetWidth()) * size_t(image.GetHeight()) * 3);
        m_progress->onProgress(this, entry.time, rgb, image.GetWidth(), image.GetHeight());
    }
    ++m_frameCount;
    return true;
}

bool CVideoCutDetector::grabFrames(IKMFVideo* video, double from, double to, std::vector<CCutImage>& out) {
    if (from > to) std::swap(from, to);
    out.clear();
    if (const std::vector<CVideoBitmapEntry>* frames = video->getBitmapRange(from, to, this)) {
        for (const CVideoBitmapEntry& frame : *frames) {
            if (!frame.image.IsOk()) continue;
            CCutImage image;
            image.time = frame.time;
            image.width = frame.image.GetWidth();
            image.height = frame.image.GetHeight();
            // Borrowed from the source's window, not copied: the images in out are good until the
            // next getBitmapRange.
            image.pixels = frame.image.GetData();
            out.push_back(std::move(image));
        }
    }
    // True means that no usable frame came.
    return out.empty();
}

double CVideoCutDetector::findNextCut(IKMFVideo* video, const Cuts& cuts, double start, double lower, double upper) {
    return search(video, cuts, start, lower, upper, 1);
}

double CVideoCutDetector::findPreviousCut(IKMFVideo* video, const Cuts& cuts, double start, double lower,
                                          double upper) {
    return search(video, cuts, start, lower, upper, -1);
}

double CVideoCutDetector::search(IKMFVideo* video, const Cuts& cuts, double start, double lower, double upper,
                                 int direction) {
    double position = std::max(lower, std::min(upper, start + 0.1 * direction));
    double fallback = direction < 0 ? lower : upper;
    if (direction < 0) {
        // Relies on cuts in ascending order. With a removed area of 4 to 6, a backward search from
        // 9 stops at 6 and falls back to 3.99, just across the area; a forward one from 2 stops at
        // 4 and falls back to 6.01.
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it)
            if (it->second < start) {
                lower = it->second;
                fallback = it->first - 0.01;
                break;
            }
    } else {
        for (const auto& cut : cuts)
            if (cut.first > start) {
                upper = cut.first;
                fallback = cut.second + 0.01;
                break;
            }
    }
    if (!video) return fallback;
    video->open();
    std::vector<CCutImage> frames;
    while (lower < position && position < upper) {
        const double a = std::max(lower, std::min(position, position + kWindow * direction));
        const double b = std::min(upper, std::max(position, position + kWindow * direction));
        if (grabFrames(video, a, b, frames)) return aborted() ? start : fallback;
        const size_t n = frames.size();
        for (size_t k = 0; k + 1 < n; ++k) {
            if (aborted()) return start;
            // Pairs run in search order: of four frames, backward compares 3 with 2, 2 with 1,
            // then 1 with 0. The time returned is the second frame's, the first one past the cut
            // in that direction.
            const size_t first = direction > 0 ? k : n - 1 - k;
            const size_t second = direction > 0 ? k + 1 : n - 2 - k;
            if (isCut(frames[first], frames[second])) return frames[second].time;
        }
        position += kWindow * direction;
    }
    return fallback;
}

double clipToSourceTime(double clipTime, double sourceStart, const CVideoCutDetector::Cuts& cuts) {
    double value = clipTime + sourceStart;
    // Needs ascending cuts. With start 10 and an area of 12 to 15, clip time 5 gives 15, which is
    // past 12, so 18; clip time 2 gives 12 and stays there.
    for (const auto& cut : cuts) {
        if (!(value > cut.first)) break;
        value += cut.second - cut.first;
    }
    return value;
}

double sourceToClipTime(double sourceTime, double sourceStart, const CVideoCutDetector::Cuts& cuts) {
    double value = sourceTime;
    for (const auto& cut : cuts)
        if (cut.second <= sourceTime) value -= cut.second - cut.first;
    return value - sourceStart;
}

CCutFinderThread::CCutFinderThread(const vesk::P<vesk::ISignal>& running, const vesk::P<vesk::ISignal>& abort,
                                   wxEvtHandler* target, IVideoCutDetectorProgressListener* progress,
                                   SCutSearchClip clip, double position, bool forward)
    : wxThread(wxTHREAD_DETACHED),
      m_running(running),
      m_abort(abort),
      m_target(target),
      m_progress(progress),
      m_clip(std::move(clip)),
      m_position(position),
      m_forward(forward) {
    // Set on the creating thread, so the signal is up before the thread runs. A detached thread
    // deletes itself at its end; the target and the listener are plain pointers that must outlive
    // their use here.
    m_running->set();
}

void CCutFinderThread::setVideoMaker(std::function<vesk::P<IKMFVideo>(const wxFileName&)> maker) {
    std::lock_guard<std::mutex> lock(g_makerMutex);
    g_videoMaker = std::move(maker);
}

wxThread::ExitCode CCutFinderThread::Entry() {
    double result = -1;
    const double start = clipToSourceTime(m_position, m_clip.sourceStart, m_clip.cuts);
    try {
        auto detector = vesk::create<CVideoCutDetector>();
        detector->setAbortSignal(m_abort);
        detector->setProgressListener(m_progress);
        double cutLength = 0;
        for (const auto& cut : m_clip.cuts) cutLength += cut.second - cut.first;
        const double lower = m_clip.sourceStart, upper = m_clip.sourceStart + m_clip.duration + cutLength;
        vesk::P<IKMFVideo> video;
        {
            std::function<vesk::P<IKMFVideo>(const wxFileName&)> maker;
            {
                std::lock_guard<std::mutex> lock(g_makerMutex);
                // Copied under the lock and called outside it, so a slow maker does not hold up
                // setVideoMaker.
                maker = g_videoMaker;
            }
            video = maker ? maker(m_clip.file) : vesk::getGlobal<CDivadAvidavApp>()->getVideoManager()->getVideo(m_clip.file, 3);
        }
        result = m_forward ? detector->findNextCut(video.get(), m_clip.cuts, start, lower, upper)
                           : detector->findPreviousCut(video.get(), m_clip.cuts, start, lower, upper);
    } catch (...) {
        // A clip that cannot be decoded leaves the panel where it was.
        result = start;
    }
    // QueueEvent takes over the event. It is queued before the running signal drops, so whoever
    // sees the signal down has the result already waiting.
    if (result >= 0) m_target->QueueEvent(new CFoundCutEvent(sourceToClipTime(result, m_clip.sourceStart, m_clip.cuts)));
    m_running->reset();
    return 0;
}

}  // namespace med
