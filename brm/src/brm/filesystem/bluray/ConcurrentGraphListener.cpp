/*
 * Turns the callbacks of several encoding graphs into one stream of reports for the disc creator's
 * listener. Each item converts its graph's position into a fraction and hands it to the
 * aggregator, which forwards it with the item's id and index. Status and position reports also
 * drive the merge, which sums the weighted fractions and estimates the time left. The aggregator
 * holds references to its items while they point back with a plain pointer, so it must live as
 * long as their graphs report.
 */
#include "brm/filesystem/bluray/ConcurrentGraphListener.h"

#include <chrono>

#include "kmf2/common/ColourConversion.h"

namespace brm::filesystem::bluray {

namespace {

uint32_t steadyTick() {
    using namespace std::chrono;
    // The 32-bit count wraps after about 49.7 days. Unsigned differences between two ticks stay
    // right across one wrap.
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// The last report time comes from calling m_tick, which works because the class declares m_tick
// before m_lastReport. Keep that order.
CVideoEncoderConcurrentGraphListener::CVideoEncoderConcurrentGraphListener(vesk::P<IDiscCreatorListener> listener,
                                                                           std::function<uint32_t()> tick)
    : m_listener(std::move(listener)), m_memory(vesk::create<vesk::CMemoryManager>(30, true)),
      m_abort(vesk::createSignal()), m_tick(tick ? std::move(tick) : std::function<uint32_t()>(steadyTick)),
      m_lastReport(m_tick()) {}

// Items and weights are paired by index, so both grow under one lock. The merged total reaches 1
// at the end only if the weights add up to 1.
void CVideoEncoderConcurrentGraphListener::addItem(const vesk::P<CVideoEncoderConcurrentGraphListenerItem>& item,
                                                   double weight) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_items.push_back(item);
    m_weights.push_back(weight);
}

void CVideoEncoderConcurrentGraphListener::status(CVideoEncoderConcurrentGraphListenerItem* item, int32_t value) {
    if (m_listener) m_listener->onStatusChanged(item->getId(), item->getIndex(), value);
    merge();
}

// The listener gets the item's own figure at once, while the merged total is computed afresh from
// fraction() and does not use e.
void CVideoEncoderConcurrentGraphListener::progress(CVideoEncoderConcurrentGraphListenerItem* item, int32_t a,
                                                    double e) {
    if (m_listener) m_listener->onFinalPhaseProgress(item->getId(), item->getIndex(), a, e);
    merge();
}

void CVideoEncoderConcurrentGraphListener::merge() {
    const uint32_t now = m_tick();
    // The exchange lets exactly one thread start the clock. Time is thus measured from the first
    // report, not from construction, and that first call reports nothing.
    if (!m_started.exchange(true)) {
        m_start = now;
        m_lastReport = now;
        return;
    }
    // At least 5000 ms must lie between reports. The test stands before the lock, so frequent
    // callbacks stay cheap.
    if (now - m_lastReport <= 4999) return;
    // Held through the listener call as well, and fraction() takes each item's lock inside it.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    double total = 0;
    // Two items of weight 0.5 at 0.4 and 0.2 give 0.3. After 30 seconds that means 30 / 0.3 - 30 =
    // 70 seconds left.
    for (size_t i = 0; i < m_items.size(); ++i) total += m_weights[i] * m_items[i]->fraction();
    const double elapsed = double(now - m_start);
    // Nothing done yet: the time left is unknown, which the listener reads from a value below 0.
    const double remaining = total > 0 ? (elapsed / total - elapsed) / 1000 : -1;
    m_lastReport = now;
    if (m_listener) m_listener->onEncodeProgress(total, remaining);
}

void CVideoEncoderConcurrentGraphListener::picture(CVideoEncoderConcurrentGraphListenerItem* item,
                                                   moviedisc::kmfstatus::IImage* image) {
    if (!m_listener || !image) return;
    // RGB pictures go on unchanged with their own stride. YUV 4:2:0 ones are converted first, and
    // other kinds are dropped.
    if (auto* rgb = dynamic_cast<moviedisc::kmfstatus::IRGBImage*>(image)) {
        m_listener->onPreviewImage(item->getId(), item->getIndex(), rgb->getWidth(), rgb->getHeight(),
                                   rgb->getPixels(), rgb->getStride());
        return;
    }
    auto* yuv = dynamic_cast<moviedisc::kmfstatus::IYUV420Image*>(image);
    if (!yuv) return;
    const int32_t width = yuv->getWidth(), height = yuv->getHeight();
    // Only packed planes: the conversion reads rows of width and width / 2 bytes.
    if (width <= 0 || height <= 0 || yuv->getYStride() != width || yuv->getUStride() != width / 2 ||
        yuv->getVStride() != width / 2 || !yuv->getY() || !yuv->getU() || !yuv->getV())
        return;
    // Computed in 64 bits, because the product can exceed the 32-bit size that the memory manager
    // takes.
    const int64_t bytes = int64_t(width) * height * 4;
    if (bytes > INT32_MAX) return;
    // The block is held until this method returns, so the pixels stay valid during the listener
    // call.
    vesk::P<vesk::IMemoryBlock> block = m_memory->getBlock(int32_t(bytes));
    // A picture that can't be converted is skipped, and encoding goes on without it.
    if (!kmf2::common::yv12ToRgb(width, height, yuv->getY(), yuv->getU(), yuv->getV(), block->getData())) return;
    m_listener->onPreviewImage(item->getId(), item->getIndex(), width, height, block->getData(), width * 4);
}

// With no listener nothing here sets the signal, so the answer stays false.
bool CVideoEncoderConcurrentGraphListener::isAborted() {
    if (m_abort->isSet()) return true;
    if (m_listener && m_listener->isAborted()) m_abort->set();
    return m_abort->isSet();
}

CVideoEncoderConcurrentGraphListenerItem::CVideoEncoderConcurrentGraphListenerItem(
    CVideoEncoderConcurrentGraphListener* aggregator, const vesk::String& id, int32_t index, double duration,
    bool audio, double share)
    : m_duration(duration), m_audio(audio), m_share(share), m_id(id), m_index(index), m_aggregator(aggregator) {}

// The share splits an infile's progress between its two streams. With share 0.1, audio at half its
// duration gives 0.05, and video at half gives 0.1 + 0.5 * 0.9 = 0.55.
void CVideoEncoderConcurrentGraphListenerItem::onPosition(int kind, double seconds) {
    double e = 0;
    {
        // Released before forwarding, so a report and a merge on another thread never wait for each other.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // A duration of 0 or less gives part 0 instead of a division by zero.
        const double part = m_duration > 0 ? seconds / m_duration : 0;
        if (m_audio) {
            // Audio positions that don't advance are dropped without a report, whereas a video
            // position is always taken.
            if (!(seconds > m_time)) return;
            m_time = seconds;
            e = part * m_share;
        } else {
            m_time = seconds;
            e = m_share + part * (1 - m_share);
        }
    }
    if (m_aggregator) m_aggregator->progress(this, kind, e);
}

void CVideoEncoderConcurrentGraphListenerItem::onImage(moviedisc::kmfstatus::IImage* image) {
    if (m_aggregator) m_aggregator->picture(this, image);
}

bool CVideoEncoderConcurrentGraphListenerItem::isAborted() { return m_aggregator && m_aggregator->isAborted(); }

// The graph gives its encoder, not a number: the status carries 0.
void CVideoEncoderConcurrentGraphListenerItem::onWork(mge::IEncoder*) {
    if (m_aggregator) m_aggregator->status(this, 0);
}

// The lock is needed because a merge started by another graph's thread can read m_time while
// onPosition writes it. The share plays no part here; the weights given to addItem do that work.
double CVideoEncoderConcurrentGraphListenerItem::fraction() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An item of duration 0 counts nothing until its graph reports, then all of it.
    if (m_duration <= 0) return m_time > 0 ? 1 : 0;
    return m_time / m_duration;
}

}  // namespace brm::filesystem::bluray
