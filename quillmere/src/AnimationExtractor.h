// The preview's picture source over the render core: frames rendered when nextFrame asks.
#pragma once

#include <atomic>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "EngineObject.h"
#include "core/Render.h"
#include "quillmere/MovieDisc.h"

namespace quillmere {

class CAnimationExtractor final : public CountedObject<moviedisc::IAnimationExtractor> {
public:
    // Frames rendered ahead of the player, on worker threads, in order.
    static constexpr int32_t kReportedCapacity = 8;

    CAnimationExtractor(core::Movie movie, core::RenderSettings settings, int fpsNum, int fpsDen,
                        moviedisc::IBufferListener* listener);
    ~CAnimationExtractor() override;

    bool prepare() override { return true; }
    void rewind() override;
    void position(double seconds, int32_t flag) override;
    bool nextFrame() override;
    double getFrameTime() override;
    double getFrameLength() override { return double(m_fpsDen) / m_fpsNum; }
    double getDuration() override { return m_renderer.getDuration(); }
    // Any message drops the frames rendered ahead (after a seek they are stale).
    void handle(moviedisc::IMessage* message) override;
    void seek(double seconds, int32_t flag) override { position(seconds, flag); }
    bool stepAfterSeek() override { return nextFrame(); }
    bool isFrameAvailable() override;
    void frameTaken() override {}
    void setRate(double rate) override;

    int32_t getWidth() override { return m_renderer.getSettings().width; }
    int32_t getHeight() override { return m_renderer.getSettings().height; }
    bool lockFrame(void** pixels, int32_t* stride) override;
    void unlockFrame() override;
    double getStartTime() override { return 0.0; }
    void setFrameDrop(double) override {}
    int32_t info(int32_t key) override;

private:
    long long frameCount() const;
    double timeOf(long long k) const { return double(k) * m_fpsDen / m_fpsNum * m_rate; }
    // Starts renders until the ring is full (the caller holds m_mutex).
    void fill();
    void drop();

    core::Renderer m_renderer;
    const int m_fpsNum;
    const int m_fpsDen;
    moviedisc::IBufferListener* m_listener;
    std::mutex m_mutex;
    long long m_next = 0;     // the frame nextFrame renders
    long long m_current = -1;  // the frame in m_pixels
    std::vector<uint8_t> m_pixels;
    long long m_queued = 0;  // the first frame not started yet
    std::deque<std::future<std::vector<uint8_t>>> m_ahead;
    std::atomic<int> m_ready{0};  // rendered frames nobody took yet
    double m_rate = 1.0;
};

// Resource folders of a request: its own folders, then the program's filter and animations folders.
std::vector<std::string> resourceFolders(const char* const* uris, int count);

}  // namespace quillmere
