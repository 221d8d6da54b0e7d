// The items a track shows or plays, besides filters and nested track lists.
#pragma once

#include <cstdint>
#include <vector>

#include "moviedisc/infilexml/Filters.h"
#include "vesk/URI.h"

namespace moviedisc::infilexml {

// Declares the nodes that hold one item each in memory between reading and writing. A node fills
// its fields from a TinyXML element in readXml and puts them back in writeXml; the inline
// accessors serve the code in between and store what they are given without checks. Track items
// also supply their own element name through getElementName, while CRect and CMovie have none and
// depend on the code that creates their element. Nested nodes are held through vesk::P handles, so
// a loop, a theme or an effect forms a small tree.
class CTrack;

// The part of the frame a video uses, in pixels.
class CRect : public vesk::CObject, public virtual IInfileXmlNode {
public:
    CRect() = default;
    // Stores the four numbers as given, so a rectangle with a negative size or one outside the
    // frame is accepted here.
    CRect(int32_t x, int32_t y, int32_t width, int32_t height) : m_x(x), m_y(y), m_width(width), m_height(height) {}
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    int32_t getX() const { return m_x; }
    int32_t getY() const { return m_y; }
    int32_t getWidth() const { return m_width; }
    int32_t getHeight() const { return m_height; }
    void setX(int32_t x) { m_x = x; }
    void setY(int32_t y) { m_y = y; }
    void setWidth(int32_t width) { m_width = width; }
    void setHeight(int32_t height) { m_height = height; }

private:
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Source and infile id are separate fields, and setting one leaves the other as it was.
class CVideo : public CTrackItem {
public:
    CVideo() = default;
    // Start time comes before duration, the reverse of the field order below. Both are doubles, so
    // swapped arguments compile without a warning.
    CVideo(double startTime, double duration, const vesk::String& source);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double getStartTime() const { return m_startTime; }
    void setStartTime(double startTime) { m_startTime = startTime; }
    vesk::String getSource() const { return m_source; }
    void setSource(const vesk::String& source) { m_source = source; }
    vesk::String getInfileId() const { return m_infileId; }
    void setInfileId(const vesk::String& id) { m_infileId = id; }
    // The handle is empty until a rectangle is set, so test it before reaching through it. An
    // empty handle differs from a CRect whose four numbers are 0.
    vesk::P<CRect> getClippingRect() const { return m_clippingRect; }
    void setClippingRect(const vesk::P<CRect>& rect) { m_clippingRect = rect; }
    double getRotation() const { return m_rotation; }
    void setRotation(double rotation) { m_rotation = rotation; }
    bool getMirrorVertical() const { return m_mirrorVertical; }
    void setMirrorVertical(bool mirror) { m_mirrorVertical = mirror; }
    bool getMirrorHorizontal() const { return m_mirrorHorizontal; }
    void setMirrorHorizontal(bool mirror) { m_mirrorHorizontal = mirror; }
    int32_t getForcedPixelAspectNum() const { return m_aspectNum; }
    void setForcedPixelAspectNum(int32_t num) { m_aspectNum = num; }
    int32_t getForcedPixelAspectDen() const { return m_aspectDen; }
    void setForcedPixelAspectDen(int32_t den) { m_aspectDen = den; }

private:
    double m_duration = 0;
    double m_startTime = 0;
    vesk::String m_source;
    vesk::String m_infileId;
    vesk::P<CRect> m_clippingRect;
    double m_rotation = 0;
    bool m_mirrorVertical = false;
    bool m_mirrorHorizontal = false;
    // Both parts start at -1, which no real pixel aspect has. Test the parts and not their
    // quotient: -1 / -1 gives 1, which looks like square pixels. Each setter changes one part
    // only, so forcing a ratio such as 16:15 takes two calls.
    int32_t m_aspectNum = -1;
    int32_t m_aspectDen = -1;
};

class CAudio : public CTrackItem {
public:
    CAudio() = default;
    // Same argument order as CVideo: start time, then duration.
    CAudio(double startTime, double duration, const vesk::String& source);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double getStartTime() const { return m_startTime; }
    void setStartTime(double startTime) { m_startTime = startTime; }
    double getFadeIn() const { return m_fadeIn; }
    void setFadeIn(double length) { m_fadeIn = length; }
    double getFadeOut() const { return m_fadeOut; }
    void setFadeOut(double length) { m_fadeOut = length; }
    double getVolumeFactor() const { return m_volumeFactor; }
    void setVolumeFactor(double factor) { m_volumeFactor = factor; }
    vesk::String getSource() const { return m_source; }
    void setSource(const vesk::String& source) { m_source = source; }
    // Not virtual and defined on the base, so the answer rests on the fields of CAudio. A plain
    // CAudio holding the same values as a CSilentAudio gives the same result, whatever its C++
    // type.
    bool isSilent() const;

private:
    double m_duration = 0;
    double m_startTime = 0;
    double m_fadeIn = 0;
    double m_fadeOut = 0;
    // The neutral value of a factor is 1.0, unlike the 0 the other numbers start from; 0 would
    // multiply the sound away.
    double m_volumeFactor = 1.0;
    vesk::String m_source;
};

// Silence is the source "silent".
class CSilentAudio : public CAudio {
public:
    // The class adds no fields and overrides nothing, so silence is named, read and written by the
    // methods of CAudio.
    CSilentAudio();
    explicit CSilentAudio(double duration);
};

// Repeats its item; has no id in XML.
class CLoop : public CTrackItem {
public:
    CLoop() = default;
    // Explicit, so that a bare item handle is not turned into a loop by accident where another
    // item is expected.
    explicit CLoop(const vesk::P<CTrackItem>& item) : m_item(item) {}
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    vesk::P<CTrackItem> getItem() const { return m_item; }
    void setItem(const vesk::P<CTrackItem>& item) { m_item = item; }

private:
    // One item, not a list: setItem replaces the former one, and after the default constructor
    // there is none. The item may itself be a loop, so reading can go down level by level;
    // xml::CNestingGuard is there to bound that depth.
    vesk::P<CTrackItem> m_item;
};

// A file, or an embedded description of the root by its id.
class CMovie : public vesk::CObject, public virtual IInfileXmlNode {
public:
    // A movie is not a CTrackItem, so it cannot stand in a track or a loop by itself; CTheme keeps
    // its movies in a list of their own.
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    vesk::String getSource() const { return m_source; }
    void setSource(const vesk::String& source) { m_source = source; }
    vesk::String getInfileId() const { return m_infileId; }
    void setInfileId(const vesk::String& id) { m_infileId = id; }

private:
    vesk::String m_source;
    vesk::String m_infileId;
};

class CTheme : public CTrackItem {
public:
    CTheme() = default;
    // A theme has no start time, so the duration comes first here, unlike in CVideo and CAudio.
    CTheme(double duration, const vesk::String& source);
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    vesk::String getSource() const { return m_source; }
    void setSource(const vesk::String& source) { m_source = source; }
    // Appends at the end and does not look for duplicates, so the same movie added twice is listed
    // twice.
    void addMovie(const vesk::P<CMovie>& movie) { m_movies.push_back(movie); }
    // Gives the live list, not a copy. A later addMovie may move its elements, so do not add
    // movies while iterating over it.
    const std::vector<vesk::P<CMovie>>& getMovies() const { return m_movies; }

private:
    double m_duration = 0;
    vesk::String m_source;
    std::vector<vesk::P<CMovie>> m_movies;
};

class CEffect : public CTrackItem {
public:
    CEffect();
    // Defined out of line because CTrack is only forward declared here; destroying the handles in
    // m_tracks may need the complete type.
    ~CEffect() override;
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    virtual vesk::P<vesk::IURI> getUri() const;
    virtual void setUri(const vesk::IURI* uri);
    virtual void addFloatParameter(const vesk::P<CFloat>& parameter);
    // Lookup by name; getFloatParameter takes a position instead. The integer and string
    // parameters follow the same pattern.
    virtual vesk::P<CFloat> findFloatParameter(const vesk::String& name) const;
    virtual vesk::P<CFloat> getFloatParameter(int32_t index) const;
    virtual int32_t getFloatParameterCount() const;
    virtual bool hasFloatParameter(const vesk::String& name) const;
    virtual void addIntegerParameter(const vesk::P<CInteger>& parameter);
    virtual vesk::P<CInteger> findIntegerParameter(const vesk::String& name) const;
    virtual vesk::P<CInteger> getIntegerParameter(int32_t index) const;
    virtual int32_t getIntegerParameterCount() const;
    virtual bool hasIntegerParameter(const vesk::String& name) const;
    virtual void addStringParameter(const vesk::P<CString>& parameter);
    virtual vesk::P<CString> findStringParameter(const vesk::String& name) const;
    virtual vesk::P<CString> getStringParameter(int32_t index) const;
    virtual int32_t getStringParameterCount() const;
    virtual bool hasStringParameter(const vesk::String& name) const;

    // The tracks a menu movie's producer fills it with; kept in memory only, never in the text.
    void addTrack(const vesk::P<CTrack>& track);
    int32_t getTrackCount() const;
    vesk::P<CTrack> getTrack(int32_t index) const;

private:
    // As the tracks never reach the text, an effect read back from its own XML has none, and they
    // must be added again.
    std::vector<vesk::P<CTrack>> m_tracks;
    vesk::P<vesk::IURI> m_uri;
    // One vector per value type, so a position identifies a parameter only together with its type.
    std::vector<vesk::P<CFloat>> m_floats;
    std::vector<vesk::P<CString>> m_strings;
    std::vector<vesk::P<CInteger>> m_integers;
};

class CPicture : public CTrackItem {
public:
    struct Point {
        double x = 0, y = 0, z = 0;
    };
    // One byte per channel, black by default. Larger numbers wrap on assignment, so 256 is stored
    // as 0; clamp before converting.
    struct Color {
        uint8_t r = 0, g = 0, b = 0;
    };

    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    // These accessors are virtual, unlike those of CVideo and CAudio. A subclass can replace them,
    // but code that uses the fields directly will not see such an override.
    virtual vesk::P<vesk::IURI> getUri() const;
    virtual void setUri(const vesk::IURI* uri);
    virtual bool getShadow() const { return m_shadow; }
    virtual void setShadow(bool shadow) { m_shadow = shadow; }
    // Points are returned by value. To change x alone, take the copy, alter it and pass it to
    // setStart.
    virtual Point getStart() const { return m_start; }
    virtual Point getEnd() const { return m_end; }
    virtual void setStart(const Point& point) { m_start = point; }
    virtual void setEnd(const Point& point) { m_end = point; }
    virtual Color getColor() const { return m_color; }
    virtual void setColor(const Color& color) { m_color = color; }
    virtual double getRotation() const { return m_rotation; }
    virtual void setRotation(double rotation) { m_rotation = rotation; }

private:
    vesk::P<vesk::IURI> m_uri;
    double m_rotation = 0;
    bool m_shadow = false;
    // Start and end both default to the origin, so a new picture begins and ends at the same
    // point.
    Point m_start;
    Point m_end;
    Color m_color;
};

}  // namespace moviedisc::infilexml
