// The movie descriptions (moviedisc): the infile XML that the editor writes and the disc engine
// renders, the disc menu XML, the engine's binding, the preview player and the render jobs.
//
// The root of the infile movie description, its two track lists and their tracks.
#pragma once

#include <cstdint>
#include <vector>

#include "moviedisc/infilexml/Node.h"

namespace moviedisc::infilexml {

class CTrack : public vesk::CObject, public virtual IInfileXmlNode {
public:
    CTrack() = default;
    CTrack(int32_t index, double start, double duration) : m_duration(duration), m_start(start), m_index(index) {}
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    vesk::P<CTrackItem> getItem() const { return m_item; }
    void setItem(const vesk::P<CTrackItem>& item) { m_item = item; }
    // The item, in a loop when it is shorter than the track.
    void setItemLooped(const vesk::P<CTrackItem>& item, double itemLength, double trackLength);
    double getDuration() const { return m_duration; }
    void setDuration(double duration) { m_duration = duration; }
    double getStart() const { return m_start; }
    void setStart(double start) { m_start = start; }
    double getX() const { return m_x; }
    void setX(double x) { m_x = x; }
    double getY() const { return m_y; }
    void setY(double y) { m_y = y; }
    double getWidth() const { return m_width; }
    void setWidth(double width) { m_width = width; }
    double getHeight() const { return m_height; }
    void setHeight(double height) { m_height = height; }
    int32_t getIndex() const { return m_index; }
    void setIndex(int32_t index) { m_index = index; }
    bool getEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

private:
    vesk::P<CTrackItem> m_item;
    double m_duration = 0;
    double m_start = 0;
    double m_x = 0;
    double m_y = 0;
    double m_width = 0;
    double m_height = 0;
    int32_t m_index = 0;
    bool m_enabled = true;
};

// What the video and the audio list share: a list id, a duration and the tracks.
class CTracklist : public CTrackItem {
public:
    void setListId(const vesk::String& id) { m_listId = id; }
    vesk::String getListId() const { return m_listId; }
    void setDuration(double duration) { m_duration = duration; }
    double getDuration() const { return m_duration; }
    void addTrack(const vesk::P<CTrack>& track) { m_tracks.push_back(track); }
    int32_t getTrackCount() const { return int32_t(m_tracks.size()); }
    vesk::P<CTrack> getTrack(int32_t index) const { return m_tracks[size_t(index)]; }
    bool isEmpty() const { return m_tracks.empty(); }
    void clearTracks() { m_tracks.clear(); }

protected:
    // The audio list reads and writes "normalize" between the item id and the duration.
    void readList(const TiXmlElement* element, bool* normalize);
    void writeList(TiXmlNode* node, const bool* normalize) const;

    vesk::String m_listId;
    double m_duration = 0;
    std::vector<vesk::P<CTrack>> m_tracks;
};

class CVideoTracklist : public CTracklist {
public:
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
};

class CAudioTracklist : public CTracklist {
public:
    vesk::String getElementName() const override;
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;
    void setNormalize(bool normalize) { m_normalize = normalize; }
    bool getNormalize() const { return m_normalize; }

private:
    bool m_normalize = false;
};

class CInfile : public vesk::CObject, public virtual IInfileXmlNode {
public:
    CInfile();
    void readXml(const TiXmlElement* element) override;
    void writeXml(TiXmlNode* node) override;

    vesk::P<CVideoTracklist> getVideoTracklist() const { return m_video; }
    vesk::P<CAudioTracklist> getAudioTracklist() const { return m_audio; }
    // A description of one kind only: the other list goes, and is then not written.
    void removeVideoTracklist() { m_video = nullptr; }
    void removeAudioTracklist() { m_audio = nullptr; }
    void setId(const vesk::String& id) { m_id = id; }
    vesk::String getId() const { return m_id; }

    // Descriptions that items refer to by "infile-id"; they live in memory only, never in the text.
    void addEmbeddedInfile(const vesk::P<CInfile>& infile) { m_embedded.push_back(infile); }
    vesk::P<CInfile> findEmbeddedInfile(const vesk::String& id) const;
    int32_t getEmbeddedInfileCount() const { return int32_t(m_embedded.size()); }
    vesk::P<CInfile> getEmbeddedInfile(int32_t index) const { return m_embedded[size_t(index)]; }

    // The project movie the description was made from; memory only.
    void setSourceMovie(const vesk::P<vesk::IBase>& movie) { m_sourceMovie = movie; }
    vesk::P<vesk::IBase> getSourceMovie() const { return m_sourceMovie; }

    // The "infile" text with only the audio list, or only the video list.
    vesk::String getAudioText();
    vesk::String getVideoText();
    // Replace a list by the one of such a text. CDiscMenuError when the text does not parse or lacks the
    // list; the root then stays as it was.
    void parseVideoTracklist(const vesk::String& text);
    void parseAudioTracklist(const vesk::String& text);

private:
    vesk::P<CVideoTracklist> m_video;
    vesk::P<CAudioTracklist> m_audio;
    std::vector<vesk::P<CInfile>> m_embedded;
    vesk::String m_id;
    vesk::P<vesk::IBase> m_sourceMovie;
};

}  // namespace moviedisc::infilexml
