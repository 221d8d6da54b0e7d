#pragma once
// What the graphics adapters can do for the GPU video path, surveyed once at start-up.
#include <cstdint>
#include <string>
#include <vector>

#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"
#include "vesk/String.h"

class TiXmlElement;

namespace kmf2::video {

class IDeviceInfo : public virtual vesk::IBase {
public:
    // Never throws and never ends the process: a missing display, GLX or driver leaves no record.
    virtual void survey() = 0;
    // Indexes outside the records answer false, 0.0 or 0; so do the preferred forms without records.
    virtual bool isDeviceFound(int adapter) = 0;
    virtual bool isDeviceFound() = 0;
    virtual double getPixelShaderVersion(int adapter) = 0;
    virtual double getPixelShaderVersion() = 0;
    virtual double getVertexShaderVersion(int adapter) = 0;
    virtual double getVertexShaderVersion() = 0;
    virtual int getMaxTextureWidth(int adapter) = 0;
    virtual int getMaxTextureWidth() = 0;
    virtual int getMaxTextureHeight(int adapter) = 0;
    virtual int getMaxTextureHeight() = 0;
    virtual vesk::String getGraphicInfo() = 0;
    // The first adapter whose vendor contains "nvidia" or "amd", else 0.
    virtual int getPreferredAdapter() = 0;
};

class CDeviceInfo : public vesk::CObject, public virtual IDeviceInfo {
public:
    struct SAdapter {
        bool nonSquareTextures = false;
        bool deviceFound = false;
        bool nonPowerOfTwoTextures = false;
        double pixelShaderVersion = 0.0;
        double vertexShaderVersion = 0.0;
        vesk::String vendor = vesk::String::makeEmpty();
        uint32_t maxTextureWidth = 0;
        uint32_t maxTextureHeight = 0;
    };

    CDeviceInfo() = default;
    ~CDeviceInfo() override;

    void survey() override;
    bool isDeviceFound(int adapter) override;
    bool isDeviceFound() override { return isDeviceFound(getPreferredAdapter()); }
    double getPixelShaderVersion(int adapter) override;
    double getPixelShaderVersion() override { return getPixelShaderVersion(getPreferredAdapter()); }
    double getVertexShaderVersion(int adapter) override;
    double getVertexShaderVersion() override { return getVertexShaderVersion(getPreferredAdapter()); }
    int getMaxTextureWidth(int adapter) override;
    int getMaxTextureWidth() override { return getMaxTextureWidth(getPreferredAdapter()); }
    int getMaxTextureHeight(int adapter) override;
    int getMaxTextureHeight() override { return getMaxTextureHeight(getPreferredAdapter()); }
    vesk::String getGraphicInfo() override;
    int getPreferredAdapter() override;

    // The records as they stand; tests put their own in place to check the answers.
    std::vector<SAdapter>& adapters() { return m_adapters; }

private:
    const SAdapter* record(int adapter) const;
    void buildIdentification();

    std::vector<SAdapter> m_adapters;
    TiXmlElement* m_identification = nullptr;
    bool m_surveyed = false;
    // GL strings of the test device, for the identification.
    std::string m_renderer;
    std::string m_glVersion;
};

void createDeviceInfo(vesk::P<IDeviceInfo>& out);

// The GL driver version of a GL_VERSION text ("4.5 (Compatibility Profile) Mesa 22.3.6"): the last
// dotted number, packed as four 16-bit numbers, the first highest; 0 when there is none.
uint64_t packDriverVersion(const std::string& glVersion);

}  // namespace kmf2::video

VESK_DECLARE_GLOBAL(kmf2::video::IDeviceInfo)
