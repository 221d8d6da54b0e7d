// Frame animations: the interface every animation kind implements, the frame animation of animation
// packages and documents with its scaled copies made by worker tasks, the registry of kinds, and the
// painter that steps an animation by the clock while drawing it.
#pragma once

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/xml/xml.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "graphics/EffectDC.h"
#include "graphics/Geometry.h"
#include "graphics/Resources.h"

namespace graphics::animation {

// The system's tick count in milliseconds; tests replace the clock (null restores it).
uint32_t getTickCount();
void setTickSource(std::function<uint32_t()> source);

class IAnimation : public virtual vesk::IBase {
public:
    virtual void rewind() = 0;
    virtual bool next() = 0;
    // Owned by the animation; null without frames.
    virtual wxBitmap* getFirstFrame() = 0;
    virtual wxBitmap* getCurrentFrame() = 0;
    virtual void setLoop(bool loop) = 0;
    virtual bool isLoop() = 0;
    virtual int getDelay() = 0;
    virtual void clear() = 0;
    virtual bool isEmpty() = 0;
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual void writeXml(wxXmlNode* node, IResourceOutputStore* store) = 0;
    virtual void readXml(wxXmlNode* node, IResourceInputStore* store) = 0;
    virtual void play() = 0;
    virtual bool isPlaying() = 0;
    virtual void stop() = 0;
    virtual void paint(TEffectGraphicsContext* gc, const CRectD& rect) = 0;
    virtual vesk::P<IAnimation> newInstance() = 0;
    virtual wxString getKindName() = 0;
    virtual void setFrameSize(const wxSize& size) = 0;
};

class CAnimation : public vesk::CObject, public virtual IAnimation {
public:
    // Scaled copies of more pixels are not made.
    static constexpr int64_t kMaxScaledPixels = int64_t(1) << 26;

    // delay -1: not set.
    explicit CAnimation(int delay);
    ~CAnimation() override;

    void rewind() override { m_currentIndex = 0; }
    bool next() override;
    wxBitmap* getFirstFrame() override { return frameAt(0); }
    wxBitmap* getCurrentFrame() override { return frameAt(m_currentIndex); }
    void setLoop(bool loop) override { m_loop = loop; }
    bool isLoop() override { return m_loop; }
    int getDelay() override;
    void clear() override;
    bool isEmpty() override { return m_frames.empty(); }
    int getWidth() override;
    int getHeight() override;
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    void play() override { m_playing = true; }
    bool isPlaying() override { return m_playing; }
    void stop() override { m_playing = false; }
    void paint(TEffectGraphicsContext* gc, const CRectD& rect) override;
    vesk::P<IAnimation> newInstance() override;
    wxString getKindName() override { return "animation"; }
    void setFrameSize(const wxSize& size) override;

    // Replaces the frames by the package's; true when at least one frame was loaded. A box side of 0 or
    // more fits every frame into (maxWidth, maxHeight).
    bool loadPackage(const wxFileName& fileName, int maxWidth = -1, int maxHeight = -1);
    void addFrame(wxBitmap* bitmap, bool takeOwnership);
    int getFrameCount() const { return int(m_frames.size()); }
    int getCurrentIndex() const { return m_currentIndex; }
    // How many scaling tasks were started so far.
    int getScalingTaskCount() const { return m_tasksStarted; }

private:
    wxBitmap* frameAt(int index);
    void dropPending();

    std::vector<std::unique_ptr<wxBitmap>> m_ownedFrames;
    std::vector<wxBitmap*> m_frames;
    std::vector<std::unique_ptr<wxBitmap>> m_scaledFrames;
    int m_currentIndex = 0;
    int m_delay;
    bool m_loop = false;
    bool m_playing = false;
    // Width in the high, height in the low 32 bits: read by the tasks.
    std::shared_ptr<std::atomic<int64_t>> m_frameSize;
    std::vector<std::future<std::unique_ptr<wxImage>>> m_pendingFrames;
    struct CTasks;
    std::unique_ptr<CTasks> m_tasks;
    int m_tasksStarted = 0;
};

void registerAnimationKind(const vesk::P<IAnimation>& prototype);
// A new empty animation of the kind (exact name), or null.
vesk::P<IAnimation> createAnimationByKind(const wxString& kindName);

class CAnimationPainter : public vesk::CObject {
public:
    virtual void paint(IAnimation* animation, bool loop, wxDC& dc, const CPointD& position);
    virtual int getRemaining(IAnimation* animation);

private:
    uint32_t m_lastChange = 0;
    vesk::P<IAnimation> m_current;
};

}  // namespace graphics::animation
