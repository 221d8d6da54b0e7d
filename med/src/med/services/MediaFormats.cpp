/*
 * Turns an XML catalogue of media formats into a tree of reference-counted objects and answers
 * queries on it. CMediaFormats::load parses the file and read walks the root; from there each
 * constructor reads its own element and creates its children, so the tree is complete when load
 * returns. A copy of the parameter map travels down with the constructors, and each level adds to
 * or overrides what it was handed. Strings and numbers are copied out of the XML, so no object
 * refers to a node after the document is gone.
 */
#include "med/services/MediaFormats.h"

#include <cstdlib>
#include <initializer_list>

#include <wx/log.h>
#include <wx/xml/xml.h>

#include "vesk/Exception.h"
#include "vesk/String.h"

namespace med::profile {

namespace {

std::string utf8(const wxString& text) { return text.utf8_string(); }

// An absent attribute and an empty one both give an empty string here; callers that must tell them
// apart use the two-argument GetAttribute instead.
std::string text(const wxXmlNode& element, const char* name) { return utf8(element.GetAttribute(name)); }

// The default stands in only for an absent attribute. A present one goes through atoi, so "25fps"
// gives 25, and an empty or non-numeric text gives 0 rather than the default.
int integer(const wxXmlNode& element, const char* name, int defaultValue = 0) {
    wxString value;
    if (!element.GetAttribute(name, &value)) return defaultValue;
    return std::atoi(value.utf8_string().c_str());
}

double decimal(const wxXmlNode& element, const char* name) {
    wxString value;
    if (!element.GetAttribute(name, &value)) return 0;
    return vesk::String::toDouble(vesk::String::fromStdString(value.utf8_string()));
}

struct SKeyword {
    const char* name;
    int number;
};

// The comparison is exact and case-sensitive. An absent attribute reads as an empty string,
// matches no entry and so gives the fallback, just like an unknown word.
int keyword(const wxXmlNode& element, const char* name, std::initializer_list<SKeyword> table, int other) {
    const wxString value = element.GetAttribute(name);
    for (const auto& entry : table)
        if (value == entry.name) return entry.number;
    return other;
}

// Visits direct children only, in document order. The node type check passes over the text and
// comment nodes that lie between elements.
template <class F>
void eachChild(const wxXmlNode& element, const char* name, F&& f) {
    for (const wxXmlNode* child = element.GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) f(*child);
}

const wxXmlNode* firstChild(const wxXmlNode& element, const char* name) {
    for (const wxXmlNode* child = element.GetChildren(); child; child = child->GetNext())
        if (child->GetType() == wxXML_ELEMENT_NODE && child->GetName() == name) return child;
    return nullptr;
}

// Assignment through the index operator lets a param replace an inherited value of the same name,
// and a later one replace an earlier one. With quality=1 at the format and quality=2 at one
// profile, that profile's videos see 2 while its sibling profiles still see 1.
void readParameters(const wxXmlNode& element, ParameterMap& parameters) {
    eachChild(element, "param", [&](const wxXmlNode& param) { parameters[text(param, "name")] = text(param, "value"); });
}

// Hands out an element of a list of concrete objects as its interface. The negative test must come
// before the cast to size_t, which would turn -1 into a huge number.
template <class I, class C>
vesk::P<I> at(const std::vector<vesk::P<C>>& list, int index) {
    if (index < 0 || size_t(index) >= list.size()) return nullptr;
    return list[size_t(index)];
}

// The level's own values, read before its children so that they inherit them.
class CLevel {
protected:
    explicit CLevel(ParameterMap inherited) : m_parameters(std::move(inherited)) {}
    // Takes a copy of the map as it stands, so it has to run after readParameters; params added
    // later would not show in the object. m_parameters itself stays usable and is what the
    // children are given.
    void seal() { m_object = vesk::create<CMediaParameter>(m_parameters); }
    vesk::P<IMediaParameter> parameters() const { return m_object; }
    ParameterMap m_parameters;
    // Null until seal() has run.
    vesk::P<CMediaParameter> m_object;
};

}  // namespace

class CVideoQuality : public vesk::CObject, public virtual IVideoQuality, CLevel {
public:
    CVideoQuality(ParameterMap inherited, const wxXmlNode& element) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        m_width = integer(element, "width");
        m_height = integer(element, "height");
        // The one attribute of this element that can abort the whole load, because decimal()
        // throws on malformed text while integer() does not.
        m_quality = decimal(element, "quality");
    }
    int getWidth() override { return m_width; }
    int getHeight() override { return m_height; }
    double getQuality() override { return m_quality; }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }

private:
    int m_width, m_height;
    double m_quality;
};

class CVideoAspect : public vesk::CObject, public virtual IVideoAspect, CLevel {
public:
    CVideoAspect(ParameterMap inherited, const wxXmlNode& element) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        // Runs after the aspect's own params are read, so that each quality starts from the merged
        // map.
        eachChild(element, "quality",
                  [&](const wxXmlNode& q) { m_qualities.push_back(vesk::create<CVideoQuality>(m_parameters, q)); });
    }
    int getQualityCount() override { return int(m_qualities.size()); }
    vesk::P<IVideoQuality> getQuality(int index) override { return at<IVideoQuality>(m_qualities, index); }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }

private:
    std::vector<vesk::P<CVideoQuality>> m_qualities;
};

class CFrameRate : public vesk::CObject, public virtual IFrameRate {
public:
    // Accepts null for a video without a framerates element; the list is then empty, getCount()
    // gives 0 and getFrameRate(0) still answers (1, 25).
    explicit CFrameRate(const wxXmlNode* element) {
        if (element)
            eachChild(*element, "framerate", [&](const wxXmlNode& rate) {
                // Stored as numerator, then denominator, with 1 and 25 for absent attributes:
                // den="30" alone gives (1, 30).
                m_rates.emplace_back(integer(rate, "num", 1), integer(rate, "den", 25));
            });
    }
    int getCount() override { return int(m_rates.size()); }
    std::pair<int32_t, int32_t> getFrameRate(int index) override {
        if (index < 0 || size_t(index) >= m_rates.size()) return {1, 25};
        return m_rates[size_t(index)];
    }

private:
    std::vector<std::pair<int32_t, int32_t>> m_rates;
};

class CVideo : public vesk::CObject, public virtual IVideo, CLevel {
public:
    // formatType is the type number of the enclosing format, passed down through the profile; it
    // matters only for the default extension.
    CVideo(ParameterMap inherited, const wxXmlNode& element, int formatType) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        m_codec = keyword(element, "type",
                          {{"mpeg4", 1}, {"mpeg2", 2}, {"vc1", 3}, {"h263", 4}, {"h264", 5}, {"vp9", 6}}, 0);
        wxString extension;
        // Presence decides, not content: an empty extension attribute is kept as empty and
        // suppresses the default.
        if (element.GetAttribute("extension", &extension)) {
            m_extension = utf8(extension);
        } else {
            // Indexed by the codec number from the keyword table above, so both must be extended
            // together. Type "h264" gives 5 and hence "264"; an unknown type gives 0 and an empty
            // extension.
            static const char* const kDefaults[] = {"", "h263", "m2v", "wmv", "h263", "264", "vp9"};
            // MPEG-2 video (codec 2) inside an "m2ts" format (type 6) gets "ts"; in the other
            // formats it gets "m2v".
            m_extension = m_codec == 2 && formatType == 6 ? "ts" : kDefaults[m_codec];
        }
        // A repeated aspect of the same type replaces the earlier one, and other types are
        // ignored. An aspect that does not occur leaves its reference null, so callers of
        // getAspect43() and getAspect169() must check.
        eachChild(element, "aspect", [&](const wxXmlNode& aspect) {
            const wxString type = aspect.GetAttribute("type");
            if (type == "16:9")
                m_aspect169 = vesk::create<CVideoAspect>(m_parameters, aspect);
            else if (type == "4:3")
                m_aspect43 = vesk::create<CVideoAspect>(m_parameters, aspect);
        });
        m_frameRates = vesk::create<CFrameRate>(firstChild(element, "framerates"));
    }
    int getCodec() override { return m_codec; }
    vesk::P<IVideoAspect> getAspect43() override { return m_aspect43; }
    vesk::P<IVideoAspect> getAspect169() override { return m_aspect169; }
    vesk::P<IFrameRate> getFrameRates() override { return m_frameRates; }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }
    std::string getExtension() override { return m_extension; }

private:
    int m_codec;
    std::string m_extension;
    vesk::P<CVideoAspect> m_aspect43, m_aspect169;
    vesk::P<CFrameRate> m_frameRates;
};

class CAudioQuality : public vesk::CObject, public virtual IAudioQuality, CLevel {
public:
    CAudioQuality(ParameterMap inherited, const wxXmlNode& element) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        m_sampleRate = integer(element, "samplerate");
        m_bitrate = integer(element, "bitrate");
        m_channels = integer(element, "channel");
        m_quality = decimal(element, "quality");
    }
    int getSampleRate() override { return m_sampleRate; }
    int getChannels() override { return m_channels; }
    int getBitrate() override { return m_bitrate; }
    double getQuality() override { return m_quality; }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }

private:
    int m_sampleRate, m_bitrate, m_channels;
    double m_quality;
};

class CAudio : public vesk::CObject, public virtual IAudio, CLevel {
public:
    CAudio(ParameterMap inherited, const wxXmlNode& element) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        // Several names share a number: "pcm" and "wav" are both 5, "wmv" and "wmv3" both 6. The
        // original word is not kept.
        m_codec = keyword(element, "type",
                          {{"mp2", 1}, {"mp3", 2}, {"ac3", 3}, {"wma", 4}, {"pcm", 5}, {"wav", 5}, {"wmv", 6},
                           {"wmv3", 6}, {"aac", 7}, {"ogg", 8}},
                          0);
        wxString extension;
        if (element.GetAttribute("extension", &extension)) {
            m_extension = utf8(extension);
        } else {
            // One entry for each codec number from 0 to 8, so a new codec needs an entry here too.
            // For example "aac" gives 7 and hence "m4a".
            static const char* const kDefaults[] = {"", "mp2", "mp3", "ac3", "wma", "wav", "wmaffmpeg", "m4a", "ogg"};
            m_extension = kDefaults[m_codec];
        }
        eachChild(element, "quality",
                  [&](const wxXmlNode& q) { m_qualities.push_back(vesk::create<CAudioQuality>(m_parameters, q)); });
    }
    int getCodec() override { return m_codec; }
    int getQualityCount() override { return int(m_qualities.size()); }
    vesk::P<IAudioQuality> getQuality(int index) override { return at<IAudioQuality>(m_qualities, index); }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }
    std::string getExtension() override { return m_extension; }

private:
    int m_codec;
    std::string m_extension;
    std::vector<vesk::P<CAudioQuality>> m_qualities;
};

namespace {

// Only the first description element counts. Without one, both strings are left as the caller had
// them, which is empty for the members passed in here.
void readDescription(const wxXmlNode& element, std::string& textId, std::string& description) {
    if (const wxXmlNode* node = firstChild(element, "description")) {
        textId = text(*node, "textid");
        description = text(*node, "text");
    }
}

}  // namespace

class CProfile : public vesk::CObject, public virtual IProfile, CLevel {
public:
    CProfile(ParameterMap inherited, const wxXmlNode& element, int formatType) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        // "uhd" and "4K" are the same type; since case matters, "4k" falls through to 0.
        m_type = keyword(element, "type", {{"normal", 1}, {"hd", 2}, {"uhd", 3}, {"4K", 3}}, 0);
        m_textId = text(element, "textid");
        m_text = text(element, "text");
        // Unlike those of video and audio, this extension has no default and stays empty when the
        // attribute is absent.
        m_extension = text(element, "extension");
        m_icon = text(element, "icon");
        readDescription(element, m_descriptionTextId, m_descriptionText);
        eachChild(element, "video", [&](const wxXmlNode& video) {
            m_videos.push_back(vesk::create<CVideo>(m_parameters, video, formatType));
        });
        eachChild(element, "audio",
                  [&](const wxXmlNode& audio) { m_audios.push_back(vesk::create<CAudio>(m_parameters, audio)); });
    }
    int getType() override { return m_type; }
    std::string getExtension() override { return m_extension; }
    int getVideoCount() override { return int(m_videos.size()); }
    int getAudioCount() override { return int(m_audios.size()); }
    vesk::P<IVideo> getVideo(int index) override { return at<IVideo>(m_videos, index); }
    vesk::P<IAudio> getAudio(int index) override { return at<IAudio>(m_audios, index); }
    std::string getText() override { return m_text; }
    std::string getTextId() override { return m_textId; }
    std::string getDescriptionText() override { return m_descriptionText; }
    std::string getDescriptionTextId() override { return m_descriptionTextId; }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }
    std::string getIcon() override { return m_icon; }

private:
    int m_type;
    std::string m_textId, m_text, m_descriptionTextId, m_descriptionText, m_extension, m_icon;
    std::vector<vesk::P<CVideo>> m_videos;
    std::vector<vesk::P<CAudio>> m_audios;
};

class CMediaFormat : public vesk::CObject, public virtual IMediaFormat, CLevel {
public:
    CMediaFormat(ParameterMap inherited, const wxXmlNode& element) : CLevel(std::move(inherited)) {
        readParameters(element, m_parameters);
        seal();
        // Must be set before the profiles are created below, since it is handed to them for the
        // choice of the video extension.
        m_type = keyword(element, "type",
                         {{"avi", 1}, {"mpeg", 2}, {"mpeg2", 3}, {"dvd", 4}, {"wmv", 5}, {"m2ts", 6}, {"webm", 7}}, 0);
        // An absent or unknown subtype counts as "fileexport" (1), whereas an unknown type becomes
        // 0.
        m_subtype = keyword(element, "subtype", {{"fileexport", 1}, {"portalupload", 2}, {"burn", 3}, {"device", 4}}, 1);
        m_textId = text(element, "textid");
        m_text = text(element, "text");
        m_icon = text(element, "icon");
        m_topRightIcon = text(element, "toprighticon");
        readDescription(element, m_descriptionTextId, m_descriptionText);
        eachChild(element, "profile", [&](const wxXmlNode& profile) {
            m_profiles.push_back(vesk::create<CProfile>(m_parameters, profile, m_type));
        });
    }
    int getType() override { return m_type; }
    int getSubtype() override { return m_subtype; }
    std::string getIcon() override { return m_icon; }
    std::string getTopRightIcon() override { return m_topRightIcon; }
    int getProfileCount() override { return int(m_profiles.size()); }
    vesk::P<IProfile> getProfile(int index) override { return at<IProfile>(m_profiles, index); }
    std::string getTextId() override { return m_textId; }
    std::string getText() override { return m_text; }
    std::string getDescriptionTextId() override { return m_descriptionTextId; }
    std::string getDescriptionText() override { return m_descriptionText; }
    vesk::P<IMediaParameter> getParameters() override { return parameters(); }

private:
    int m_type, m_subtype;
    std::string m_textId, m_text, m_descriptionTextId, m_descriptionText, m_icon, m_topRightIcon;
    std::vector<vesk::P<CProfile>> m_profiles;
};

// ToLong accepts the text only if all of it is a number, so "12px" gives the default here,
// although integer() would read 12 from an attribute.
int CMediaParameter::getInt(const char* name, int defaultValue) {
    const auto found = m_values.find(name);
    if (found == m_values.end()) return defaultValue;
    long value = 0;
    if (!wxString::FromUTF8(found->second).ToLong(&value, 10)) return defaultValue;
    return int(value);
}

double CMediaParameter::getDouble(const char* name, double defaultValue) {
    const auto found = m_values.find(name);
    if (found == m_values.end() || found->second.empty()) return defaultValue;
    // A malformed parameter is noticed only when it is asked for and costs just that value, in
    // contrast to a malformed quality attribute, which stops the load.
    try {
        return vesk::String::toDouble(vesk::String::fromStdString(found->second));
    } catch (const vesk::CParseError&) {
        return defaultValue;
    }
}

const char* CMediaParameter::getString(const char* name, const char* defaultValue) {
    const auto found = m_values.find(name);
    // The pointer leads into the string held by the map, which no method changes after
    // construction.
    return found == m_values.end() ? defaultValue : found->second.c_str();
}

vesk::P<IMediaFormats> CMediaFormats::load(const wxString& path) {
    wxXmlDocument document;
    {
        // Silences wx's own log messages while the file is loaded; the block ends it before the
        // tree is read. The caller learns of a failure only by the null result.
        wxLogNull quiet;
        if (!document.Load(path, "UTF-8")) return nullptr;
    }
    const wxXmlNode* root = document.GetRoot();
    if (!root || root->GetName() != "mediaformats") return nullptr;
    auto formats = vesk::create<CMediaFormats>();
    formats->read(*root);
    return formats;
}

// Does for the root what CLevel does for the levels below: params first, then the snapshot, then
// the children. The map starts empty, as there is nothing to inherit.
void CMediaFormats::read(const wxXmlNode& element) {
    readParameters(element, m_parameters);
    m_object = vesk::create<CMediaParameter>(m_parameters);
    eachChild(element, "format",
              [&](const wxXmlNode& format) { m_formats.push_back(vesk::create<CMediaFormat>(m_parameters, format)); });
}

vesk::P<IMediaFormat> CMediaFormats::getFormat(int index) {
    if (index < 0 || size_t(index) >= m_formats.size()) return nullptr;
    return m_formats[size_t(index)];
}

vesk::P<IMediaParameter> CMediaFormats::getParameters() { return m_object; }

// Formats without a recognised subtype are found under 1, the fallback they were given on reading.
bool CMediaFormats::hasFormatSubtype(int subtype) {
    for (const auto& format : m_formats)
        if (format->getSubtype() == subtype) return true;
    return false;
}

// Asking for 0 finds formats whose type word was absent or unknown.
bool CMediaFormats::hasFormatType(int type) {
    for (const auto& format : m_formats)
        if (format->getType() == type) return true;
    return false;
}

}  // namespace med::profile
