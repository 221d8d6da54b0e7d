// The animated image element, the GIF animation and the factory of animated image elements.
#pragma once

#include <wx/filename.h>

#include <memory>
#include <vector>

#include "graphics/Animation.h"
#include "graphics/GraphicElement.h"
#include "graphics/SkinManager.h"

namespace graphics::animation {

// Playback control for an element, separate from its drawing. Virtual inheritance keeps a single
// vesk::IBase when a class also reaches it virtually through another interface.
class IAnimationElement : public virtual vesk::IBase {
public:
    virtual void stopAnimation() = 0;
    virtual void startAnimation() = 0;
    virtual bool isAnimationPlaying() = 0;
    virtual bool hasAnimation() = 0;
    virtual bool getStyleFlag4() = 0;
    virtual vesk::P<IAnimation> getAnimation() = 0;
};

// GIF frames composed once into full-size pictures.
class CGIFAnimation : public vesk::CObject, public virtual IAnimation {
public:
    // A GIF beyond this many bytes of composed frames is refused.
    static constexpr int64_t kMaxComposedBytes = int64_t(1) << 30;
    // Nor is one whose screen is larger than 8192 x 8192 pixels.
    static constexpr int64_t kMaxScreenPixels = int64_t(1) << 26;

    CGIFAnimation() = default;
    ~CGIFAnimation() override;

    virtual bool loadGif(const wxFileName& fileName);
    // The same from bytes in memory.
    bool loadGifData(const void* data, size_t length);

    // Valid without frames too, because getCurrentFrame and getDelay check the index against the
    // lists.
    void rewind() override { m_currentIndex = 0; }
    bool next() override;
    wxBitmap* getFirstFrame() override { return m_frames.empty() ? nullptr : m_frames[0].get(); }
    wxBitmap* getCurrentFrame() override;
    void setLoop(bool loop) override { m_loop = loop; }
    bool isLoop() override { return m_loop; }
    int getDelay() override;
    void clear() override;
    bool isEmpty() override { return m_frames.empty(); }
    int getWidth() override { return m_size.x; }
    int getHeight() override { return m_size.y; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;
    // Sets only the flag: frames advance when next() is called, as CGraphicAnimationImage does
    // while painting.
    void play() override { m_playing = true; }
    bool isPlaying() override { return m_playing; }
    void stop() override { m_playing = false; }
    void paint(TEffectGraphicsContext* gc, const CRectD& rect) override;
    // Gives an empty animation of the same kind, not a copy of this one.
    vesk::P<IAnimation> newInstance() override { return vesk::create<CGIFAnimation>(); }
    wxString getKindName() override { return "gif"; }
    // Ignored, as the size comes from the GIF's screen or from XML.
    void setFrameSize(const wxSize&) override {}

    int getFrameCount() const { return int(m_frames.size()); }
    // Throws std::out_of_range for a bad index, unlike getDelay, which answers 1000.
    int getFrameDelay(int index) const { return m_delays.at(size_t(index)); }

private:
    // Runs parallel to m_delays: both loaders add one entry to each per frame. After readXml an
    // entry can be a bitmap that is not OK.
    std::vector<std::unique_ptr<wxBitmap>> m_frames;
    wxSize m_size;
    // Milliseconds, when filled from a GIF.
    std::vector<int> m_delays;
    bool m_loop = false;
    bool m_playing = false;
    int m_currentIndex = 0;
};

class CGraphicAnimationImage : public CGraphicElement, public virtual IAnimationElement {
public:
    CGraphicAnimationImage();

    void paint(const CPaintContext& context) override;
    // Looks only at whether an animation is set; one without any frames still counts as content.
    bool isEmpty() const override { return !m_animation; }
    wxString getHint() const override;
    vesk::P<CGraphicElement> clone() const override;
    void assignFrom(const CGraphicElement& other) override;
    int getType() const override { return GT_ANIMATION; }
    wxString getTypeName() const override { return "animation-image"; }
    // Gives up this element's reference only; a clone that shares the animation keeps it.
    void clear() override { m_animation = nullptr; }
    void writeXml(wxXmlNode* node, IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, IResourceInputStore* store) override;

    // Does not start playback; startAnimation does that and needs the animation to be set first.
    virtual void setAnimation(const vesk::P<IAnimation>& animation) { m_animation = animation; }
    virtual void writeAnimationXml(wxXmlNode* node, IResourceOutputStore* store);
    virtual void paintAnimation(TEffectGraphicsContext* gc, const CRectD& rect);

    void stopAnimation() override;
    void startAnimation() override;
    bool isAnimationPlaying() override { return m_playing; }
    bool hasAnimation() override { return bool(m_animation); }
    bool getStyleFlag4() override { return isStyleBit04Set(); }
    // Hands out the shared object itself, so changes made through it show in this element.
    vesk::P<IAnimation> getAnimation() override { return m_animation; }

private:
    vesk::P<IAnimation> m_animation;
    // Tick of the last frame change, or of the first paint after a start; 0 means the clock has
    // not started.
    uint32_t m_lastTick = 0;
    // The element's own flag beside the animation's. paint steps frames only while both are set.
    bool m_playing = false;
    // May be null; paint then uses fixed greys and no placeholder picture.
    vesk::P<CSkinManager> m_skin;
};

// Makes CGraphicAnimationImage elements from their type name, the one getTypeName reports.
class CGraphicElementAnimationFactory : public vesk::CObject, public virtual IGraphicElementFactory {
public:
    // Registers the kinds "animation" and "gif".
    CGraphicElementAnimationFactory();
    vesk::P<CGraphicElement> create(const wxString& typeName) override;
};

}  // namespace graphics::animation
