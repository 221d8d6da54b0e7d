/*
 * Lets video code reach the services of the audio context, the GPU managers and the video settings
 * through one object. Callers work with the interface, and the class behind it mostly stores what
 * the setters are given. The exceptions are the render size, which falls back to the texture
 * limit, and library loading, which goes through a cache. Replacing a manager affects later getter
 * calls only; a caller that already holds the old one keeps using it.
 */
#pragma once
// The media context of video work: the audio context's services plus the GPU objects of an
// Irrlicht driver, a cache of libraries loaded by URI and the video settings.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "kmf2/audio/KMFContextAudio.h"
#include "kmf2/video/GpuObjects.h"
#include "vesk/DynamicLibrary.h"

namespace kmf2::video {

class IKMFContextVideo : public virtual audio::IKMFContextAudio {
public:
    virtual void setVideoSwitchA(bool on) = 0;
    virtual bool getVideoSwitchA() = 0;
    virtual void setVideoValue(double value) = 0;
    virtual double getVideoValue() = 0;
    virtual int getMaxTextureSize() = 0;
    // Stored as given and not compared with what the driver can do. It also changes what
    // getRenderSize() answers while no full render size is set.
    virtual void setMaxTextureSize(int size) = 0;
    virtual void setTextureManager(ITextureManager* manager) = 0;
    // Null when the context was made without a driver, until a manager is set. The same holds for
    // the render texture stack and the pixel shader manager.
    virtual vesk::P<ITextureManager> getTextureManager() = 0;
    virtual void setVideoLevel(uint8_t level) = 0;
    virtual uint8_t getVideoLevel() = 0;
    virtual void setRenderTextureStack(IRenderTextureStack* stack) = 0;
    virtual vesk::P<IRenderTextureStack> getRenderTextureStack() = 0;
    // Loads once per URI text; raises CKMFError when the library cannot be loaded.
    virtual vesk::P<vesk::IDynamicLibrary> loadLibrary(const vesk::IURI* uri) = 0;
    virtual void setVideoSwitchB(bool on) = 0;
    virtual bool getVideoSwitchB() = 0;
    // Both values are the maximum texture size while either is 0.
    virtual std::pair<int, int> getRenderSize() = 0;
    // Passing 0 for either side returns to the maximum texture size. The value lives only in
    // memory and is not serialized.
    virtual void setRenderSize(int width, int height) = 0;
    virtual bool getVideoSwitchC() = 0;
    virtual void setVideoSwitchC(bool on) = 0;
    virtual vesk::P<IPixelShaderManager> getPixelShaderManager() = 0;
    virtual void setPixelShaderManager(IPixelShaderManager* manager) = 0;
    virtual bool getVideoSwitchD() = 0;
    virtual void setVideoSwitchD(bool on) = 0;
    virtual vesk::P<vesk::IURI> getResourceURI() = 0;
    // Null is allowed and resets the resource to an empty URI.
    virtual void setResourceURI(const vesk::IURI* uri) = 0;
};

class CKMFContextVideo : public audio::CKMFContextAudio, public virtual IKMFContextVideo {
public:
    // The GPU objects exist only with a driver; production works without one.
    explicit CKMFContextVideo(irr::video::IVideoDriver* driver);

    void setVideoSwitchA(bool on) override { m_videoSwitchA = on; }
    bool getVideoSwitchA() override { return m_videoSwitchA; }
    void setVideoValue(double value) override { m_videoValue = value; }
    double getVideoValue() override { return m_videoValue; }
    int getMaxTextureSize() override { return m_maxTextureSize; }
    void setMaxTextureSize(int size) override { m_maxTextureSize = size; }
    void setTextureManager(ITextureManager* manager) override { m_textures = manager; }
    vesk::P<ITextureManager> getTextureManager() override { return m_textures; }
    void setVideoLevel(uint8_t level) override { m_videoLevel = level; }
    uint8_t getVideoLevel() override { return m_videoLevel; }
    void setRenderTextureStack(IRenderTextureStack* stack) override { m_targets = stack; }
    vesk::P<IRenderTextureStack> getRenderTextureStack() override { return m_targets; }
    vesk::P<vesk::IDynamicLibrary> loadLibrary(const vesk::IURI* uri) override;
    void setVideoSwitchB(bool on) override { m_videoSwitchB = on; }
    bool getVideoSwitchB() override { return m_videoSwitchB; }
    std::pair<int, int> getRenderSize() override;
    void setRenderSize(int width, int height) override { m_renderSize = {width, height}; }
    bool getVideoSwitchC() override { return m_videoSwitchC; }
    void setVideoSwitchC(bool on) override { m_videoSwitchC = on; }
    vesk::P<IPixelShaderManager> getPixelShaderManager() override { return m_shaders; }
    void setPixelShaderManager(IPixelShaderManager* manager) override { m_shaders = manager; }
    bool getVideoSwitchD() override { return m_videoSwitchD; }
    void setVideoSwitchD(bool on) override { m_videoSwitchD = on; }
    vesk::P<vesk::IURI> getResourceURI() override { return m_resource; }
    void setResourceURI(const vesk::IURI* uri) override;

    void serialize(vesk::IDataOutStream* out) override;
    bool deserialize(vesk::IDataInStream* in) override;

private:
    // Never null after construction: the constructor, the setter and deserialize() each store a
    // fresh URI object.
    vesk::P<vesk::IURI> m_resource;
    bool m_videoSwitchB = false;
    // The constructor lowers this to 2048 when the driver's maximum width is below 4096, and
    // deserialize() replaces it with the stored number.
    int32_t m_maxTextureSize = 4096;
    vesk::P<ITextureManager> m_textures;
    vesk::P<IRenderTextureStack> m_targets;
    double m_videoValue = 0.0;
    bool m_videoSwitchA = false;
    // Starts at the top of its range, 0 to 255, and is stored as a single byte.
    uint8_t m_videoLevel = 255;
    bool m_videoSwitchC = false;
    vesk::P<IPixelShaderManager> m_shaders;
    bool m_videoSwitchD = false;
    // {0, 0} means not set.
    std::pair<int, int> m_renderSize{0, 0};
    std::vector<vesk::P<vesk::IDynamicLibrary>> m_libraries;
    // Keyed by the URI's text, not by the file it leads to, so two spellings of one path are two
    // entries.
    std::map<std::string, vesk::P<vesk::IDynamicLibrary>> m_libraryByURI;
};

// Returns the concrete class, for callers that need more than the interface offers;
// createContextVideo() wraps it and returns the interface.
vesk::P<CKMFContextVideo> makeContextVideo(irr::video::IVideoDriver* driver);
vesk::P<IKMFContextVideo> createContextVideo(irr::video::IVideoDriver* driver);

}  // namespace kmf2::video
