// The catalogue of output formats: formats, their quality profiles, video and audio settings and the
// named parameters every level inherits from the one above. Read once and never changed.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <wx/string.h>

#include "vesk/Object.h"

class wxXmlNode;

namespace med::profile {

class IMediaParameter : public virtual vesk::IBase {
public:
    // The default when the name is absent or its value is no whole base-10 number.
    virtual int getInt(const char* name, int defaultValue) = 0;
    // The default when the name is absent, empty or no number.
    virtual double getDouble(const char* name, double defaultValue) = 0;
    // The stored value, valid while the object lives; else the default pointer itself.
    virtual const char* getString(const char* name, const char* defaultValue) = 0;
};

class IFrameRate : public virtual vesk::IBase {
public:
    virtual int getCount() = 0;
    // (1, 25) outside the list.
    virtual std::pair<int32_t, int32_t> getFrameRate(int index) = 0;
};

class IVideoQuality : public virtual vesk::IBase {
public:
    virtual int getWidth() = 0;
    virtual int getHeight() = 0;
    virtual double getQuality() = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
};

class IVideoAspect : public virtual vesk::IBase {
public:
    virtual int getQualityCount() = 0;
    // Index getters answer an empty reference outside their list.
    virtual vesk::P<IVideoQuality> getQuality(int index) = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
};

class IVideo : public virtual vesk::IBase {
public:
    virtual int getCodec() = 0;
    virtual vesk::P<IVideoAspect> getAspect43() = 0;
    virtual vesk::P<IVideoAspect> getAspect169() = 0;
    virtual vesk::P<IFrameRate> getFrameRates() = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
    virtual std::string getExtension() = 0;
};

class IAudioQuality : public virtual vesk::IBase {
public:
    virtual int getSampleRate() = 0;
    virtual int getChannels() = 0;
    virtual int getBitrate() = 0;
    virtual double getQuality() = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
};

class IAudio : public virtual vesk::IBase {
public:
    virtual int getCodec() = 0;
    virtual int getQualityCount() = 0;
    virtual vesk::P<IAudioQuality> getQuality(int index) = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
    virtual std::string getExtension() = 0;
};

class IProfile : public virtual vesk::IBase {
public:
    virtual int getType() = 0;
    virtual std::string getExtension() = 0;
    virtual int getVideoCount() = 0;
    // Counts the audio entries.
    virtual int getAudioCount() = 0;
    virtual vesk::P<IVideo> getVideo(int index) = 0;
    virtual vesk::P<IAudio> getAudio(int index) = 0;
    virtual std::string getText() = 0;
    virtual std::string getTextId() = 0;
    virtual std::string getDescriptionText() = 0;
    virtual std::string getDescriptionTextId() = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
    virtual std::string getIcon() = 0;
};

class IMediaFormat : public virtual vesk::IBase {
public:
    virtual int getType() = 0;
    virtual int getSubtype() = 0;
    virtual std::string getIcon() = 0;
    virtual std::string getTopRightIcon() = 0;
    virtual int getProfileCount() = 0;
    virtual vesk::P<IProfile> getProfile(int index) = 0;
    virtual std::string getTextId() = 0;
    virtual std::string getText() = 0;
    virtual std::string getDescriptionTextId() = 0;
    virtual std::string getDescriptionText() = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
};

class IMediaFormats : public virtual vesk::IBase {
public:
    virtual int getFormatCount() = 0;
    virtual vesk::P<IMediaFormat> getFormat(int index) = 0;
    virtual vesk::P<IMediaParameter> getParameters() = 0;
    virtual bool hasFormatSubtype(int subtype) = 0;
    virtual bool hasFormatType(int type) = 0;
};

using ParameterMap = std::map<std::string, std::string>;

class CMediaParameter : public vesk::CObject, public virtual IMediaParameter {
public:
    explicit CMediaParameter(ParameterMap values) : m_values(std::move(values)) {}
    int getInt(const char* name, int defaultValue) override;
    double getDouble(const char* name, double defaultValue) override;
    const char* getString(const char* name, const char* defaultValue) override;

private:
    ParameterMap m_values;
};

class CMediaFormats : public vesk::CObject, public virtual IMediaFormats {
public:
    // Empty when the file is no XML or its root is not "mediaformats"; a quality that is no number
    // raises the foundation's parse error.
    static vesk::P<IMediaFormats> load(const wxString& path);

    int getFormatCount() override { return int(m_formats.size()); }
    vesk::P<IMediaFormat> getFormat(int index) override;
    vesk::P<IMediaParameter> getParameters() override;
    bool hasFormatSubtype(int subtype) override;
    bool hasFormatType(int type) override;

private:
    void read(const wxXmlNode& element);

    ParameterMap m_parameters;
    vesk::P<IMediaParameter> m_object;
    std::vector<vesk::P<IMediaFormat>> m_formats;
};

}  // namespace med::profile
