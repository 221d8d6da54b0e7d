// One progress figure, one preview stream and one abort answer for the Blu-ray clip encoder's graphs
// that run at once: an item per graph and stream, an aggregator that weighs and merges them.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "brm/filesystem/DiscCreator.h"
#include "mge/Encoding.h"
#include "moviedisc/kmfstatus/Image.h"
#include "vesk/MemoryManager.h"
#include "vesk/Signal.h"

namespace brm::filesystem::bluray {

class CVideoEncoderConcurrentGraphListenerItem;

class CVideoEncoderConcurrentGraphListener : public vesk::CObject {
public:
    // tick: milliseconds of a steady clock (tests give their own).
    explicit CVideoEncoderConcurrentGraphListener(vesk::P<IDiscCreatorListener> listener,
                                                  std::function<uint32_t()> tick = {});

    void addItem(const vesk::P<CVideoEncoderConcurrentGraphListenerItem>& item, double weight);
    void status(CVideoEncoderConcurrentGraphListenerItem* item, int32_t value);
    void progress(CVideoEncoderConcurrentGraphListenerItem* item, int32_t a, double e);
    void picture(CVideoEncoderConcurrentGraphListenerItem* item, moviedisc::kmfstatus::IImage* image);
    // Sticky: once an abort was seen every later query answers true without asking the listener.
    bool isAborted();

private:
    void merge();

    vesk::P<IDiscCreatorListener> m_listener;
    vesk::P<vesk::CMemoryManager> m_memory;
    vesk::P<vesk::ISignal> m_abort;
    std::recursive_mutex m_lock;
    std::vector<double> m_weights;
    std::vector<vesk::P<CVideoEncoderConcurrentGraphListenerItem>> m_items;
    std::function<uint32_t()> m_tick;
    std::atomic<uint32_t> m_lastReport;
    std::atomic<uint32_t> m_start{0};
    std::atomic<bool> m_started{false};
};

class CVideoEncoderConcurrentGraphListenerItem : public vesk::CObject,
                                                 public virtual mge::IGraphWorkListener,
                                                 public virtual moviedisc::kmfstatus::IProcessListener {
public:
    // share: 0.1 for the audio item; for the video item 0.1 when the infile normalises its audio, else 0.
    CVideoEncoderConcurrentGraphListenerItem(CVideoEncoderConcurrentGraphListener* aggregator, const vesk::String& id,
                                             int32_t index, double duration, bool audio, double share);

    void onPosition(int kind, double seconds) override;
    void onImage(moviedisc::kmfstatus::IImage* image) override;
    bool isAborted() override;
    void onWork(mge::IEncoder* encoder) override;

    double fraction();
    const vesk::String& getId() const { return m_id; }
    int32_t getIndex() const { return m_index; }

private:
    std::recursive_mutex m_lock;
    double m_duration;
    double m_time = 0;
    bool m_audio;
    double m_share;
    vesk::String m_id;
    int32_t m_index;
    CVideoEncoderConcurrentGraphListener* m_aggregator;
};

}  // namespace brm::filesystem::bluray
