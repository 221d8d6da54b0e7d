// Filter items and the typed filter parameters they (and effects) carry.
#pragma once

#include <vector>

#include "moviedisc/infilexml/Node.h"

namespace moviedisc::infilexml {

class CBoolean : public CFilterParam {
public:
    CBoolean() = default;
    CBoolean(const vesk::String& name, bool value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    bool getValue() const { return m_value; }
    void setValue(bool value) { m_value = value; }
    vesk::String getTrueText() const { return m_trueText; }
    void setTrueText(const vesk::String& text) { m_trueText = text; }
    vesk::String getFalseText() const { return m_falseText; }
    void setFalseText(const vesk::String& text) { m_falseText = text; }

protected:
    struct Words {};
    explicit CBoolean(Words) : m_trueText(u"true"), m_falseText(u"false") {}

private:
    bool m_value = false;
    vesk::String m_trueText = u"1";
    vesk::String m_falseText = u"0";
};

// A boolean whose texts are words.
class CBool : public CBoolean {
public:
    CBool() : CBoolean(Words{}) {}
    vesk::String getElementName() const override;
};

class CFloat : public CFilterParam {
public:
    CFloat() = default;
    CFloat(const vesk::String& name, double value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    double getValue() const { return m_value; }
    void setValue(double value) { m_value = value; }

private:
    double m_value = 0;
};

class CInteger : public CFilterParam {
public:
    CInteger() = default;
    CInteger(const vesk::String& name, int32_t value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    int32_t getValue() const { return m_value; }
    void setValue(int32_t value) { m_value = value; }

private:
    int32_t m_value = 0;
};

// A text; with MIME it travels as Base64 of its UTF-8 bytes in a CDATA section.
class CString : public CFilterParam {
public:
    CString() = default;
    CString(const vesk::String& name, const vesk::String& value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    vesk::String getValue() const { return m_value; }
    void setValue(const vesk::String& value) { m_value = value; }
    bool getUsesMime() const { return m_usesMime; }
    void setUsesMime(bool usesMime) { m_usesMime = usesMime; }

private:
    vesk::String m_value;
    bool m_usesMime = false;
};

// An address held as text.
class CUri : public CFilterParam {
public:
    CUri() = default;
    CUri(const vesk::String& name, const vesk::String& value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    vesk::String getValue() const { return m_value; }
    void setValue(const vesk::String& value) { m_value = value; }

private:
    vesk::String m_value;
};

// A text carried unchanged as the element's text, such as a whole document for a filter's plug-in.
class CPassThrough : public CFilterParam {
public:
    CPassThrough();
    CPassThrough(const vesk::String& name, const vesk::String& value);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    vesk::String getValue() const { return m_value; }
    void setValue(const vesk::String& value) { m_value = value; }

private:
    vesk::String m_value;
};

class CFilter : public CTrackItem {
public:
    CFilter() = default;
    CFilter(double duration, const vesk::String& source);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    void setDuration(double duration) { m_duration = duration; }
    double getDuration() const { return m_duration; }
    void setSource(const vesk::String& source) { m_source = source; }
    vesk::String getSource() const { return m_source; }
    void addParameter(const vesk::P<CFilterParam>& parameter) { m_parameters.push_back(parameter); }
    void addStringParameter(const vesk::String& name, const vesk::String& value);
    void addFloatParameter(const vesk::String& name, double value);
    const std::vector<vesk::P<CFilterParam>>& getParameters() const { return m_parameters; }

protected:
    double m_duration = 0;
    vesk::String m_source;
    std::vector<vesk::P<CFilterParam>> m_parameters;
};

class CSubtitleFilter : public CFilter {
public:
    explicit CSubtitleFilter(double duration);
    virtual vesk::String getFilterKind() const;
    void setPluginData(const vesk::String& data) { m_pluginData->setValue(data); }
    vesk::P<CPassThrough> getPluginData() const { return m_pluginData; }

private:
    vesk::P<CPassThrough> m_pluginData;
};

// The credits pages go to the plug-in as pass-throughs "plugindata_0", "plugindata_1" and so on.
class CCreditsFilter : public CFilter {
public:
    explicit CCreditsFilter(double duration);
    virtual vesk::String getFilterKind() const;
    void addPluginData(const vesk::String& text);
    const std::vector<vesk::P<CPassThrough>>& getPluginData() const { return m_pluginData; }
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

private:
    std::vector<vesk::P<CPassThrough>> m_pluginData;
};

class CAuthoringFilter : public CFilter {
public:
    explicit CAuthoringFilter(double duration);
    void setSkinPath(const vesk::String& path) { m_skinPath->setValue(path); }
    void setPluginData(const vesk::String& data) { m_pluginData->setValue(data); }
    void setNoAlpha(bool noAlpha) { m_noAlpha->setValue(noAlpha); }

private:
    vesk::P<CString> m_skinPath;
    vesk::P<CPassThrough> m_pluginData;
    vesk::P<CBoolean> m_noAlpha;
};

class CBlackFrameFilter : public CFilter {
public:
    explicit CBlackFrameFilter(double duration);
};

class CMergeFilter : public CFilter {
public:
    explicit CMergeFilter(double duration);
};

}  // namespace moviedisc::infilexml
