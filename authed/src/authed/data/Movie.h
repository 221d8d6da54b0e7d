// Movies of a disc project: the shared base of movies and pages, chapters, the movie base with its
// XML, the infile that lasts a minimum length, the render parameters and the path manager.
#pragma once

#include <wx/bitmap.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/Resources.h"
#include "moviedisc/infilexml/Infile.h"
#include "quillmere/MovieDisc.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/Object.h"

namespace authed::data {

// The twelve words the disc engine's frame extraction takes; texts are pointers the movie owns.
using RenderParameters = moviedisc::VideoRequest;

// Movies and pages: both write an empty "finished-files" first, which nothing reads.
class CEncodable : public vesk::CObject {
public:
    virtual void assignFrom(CEncodable* other) {}
    virtual void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store);
    virtual void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {}
};

class CChapter : public vesk::CObject {
public:
    CChapter() = default;

    vesk::P<CChapter> clone() const;
    void setThumbnail(const wxBitmap& bitmap) { m_thumbnail = std::make_unique<wxBitmap>(bitmap); }
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    wxString getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    double getTimestamp() const { return m_timestamp; }
    void setTimestamp(double seconds) { m_timestamp = seconds; }

    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store);
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store);

private:
    double m_timestamp = 0;
    wxString m_name;
    std::unique_ptr<wxBitmap> m_thumbnail;
};

class CMovie : public CEncodable, public virtual graphics::IReusableResource {
public:
    CMovie();

    void assignFrom(CEncodable* other) override;
    virtual int getType() const = 0;
    virtual bool isDurationUnknown() const { return m_duration < 0; }
    virtual wxString getTypeDisplayName() const;
    virtual void setTitle(const wxString& title) { m_title = title; }
    virtual vesk::P<CMovie> createEmpty() const = 0;
    virtual vesk::P<CMovie> clone() const;
    virtual bool isFileMovie() const = 0;
    // At least minDuration seconds of the movie, repeated pass after pass. Raises when a pass gives no
    // infile or adds no video length (it would never end otherwise).
    virtual vesk::P<moviedisc::infilexml::CInfile> createInfile(double time, double minDuration);
    virtual vesk::P<moviedisc::infilexml::CInfile> createPassInfile(double time) = 0;
    virtual void getRenderParameters(RenderParameters& block, double time, int width, int height) = 0;
    virtual double getMinDuration() { return m_minDuration; }

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    int64_t getUniqueId() const override { return int64_t(reinterpret_cast<intptr_t>(this)); }

    void setThumbnail(const wxBitmap& bitmap) { m_thumbnail = std::make_unique<wxBitmap>(bitmap); }
    void setLargeThumbnail(const wxBitmap& bitmap) { m_largeThumbnail = std::make_unique<wxBitmap>(bitmap); }
    const wxBitmap* getThumbnail() const { return m_thumbnail.get(); }
    const wxBitmap* getLargeThumbnail() const { return m_largeThumbnail.get(); }
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    // A fresh id from the shared generator (the project's answer to a taken id).
    void drawNewId();
    // "movie%d" of the id.
    wxString getName() const;
    std::vector<vesk::P<CChapter>>& getChapters() { return m_chapters; }
    const std::vector<vesk::P<CChapter>>& getChapters() const { return m_chapters; }
    void copyChaptersTo(CMovie* target) const;
    // Zeroes the block and points words 6 to 9 at the path manager's paths 1, 2, 3 and 6 as file URIs.
    void fillRenderLocations(RenderParameters& block);

    const wxString& getTitle() const { return m_title; }
    int getAspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(int aspect) { m_aspectRatio = aspect; }
    bool isMenuEntry() const { return m_menuEntry; }
    void setMenuEntry(bool on) { m_menuEntry = on; }
    bool isTreat169() const { return m_treat169; }
    void setTreat169(bool on) { m_treat169 = on; }
    bool isNormalizeAudio() const { return m_normalizeAudio; }
    void setNormalizeAudio(bool on) { m_normalizeAudio = on; }
    double getDuration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double getAudioDuration() const { return m_audioDuration; }
    void setAudioDuration(double seconds) { m_audioDuration = seconds; }
    double getMinDurationField() const { return m_minDuration; }
    void setMinDuration(double seconds) { m_minDuration = seconds; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    void setSize(int width, int height) { m_width = width, m_height = height; }

protected:
    int m_aspectRatio = 0;
    bool m_menuEntry = true;
    bool m_treat169 = false;
    bool m_normalizeAudio = false;
    double m_duration = -1;
    double m_audioDuration = -1;
    double m_minDuration = -1;
    std::unique_ptr<wxBitmap> m_thumbnail;
    std::unique_ptr<wxBitmap> m_largeThumbnail;
    wxString m_title;
    int m_width = 0;
    int m_height = 0;
    int m_id = 0;
    std::string m_renderLocations[4];
    std::vector<vesk::P<CChapter>> m_chapters;
};

// A new default movie of kind 0 to 3, else null.
vesk::P<CMovie> createMovie(int code);

// Six working paths of the renderer; set at start: 1 filter, 2 animations, 3 program themes,
// 6 downloaded themes.
class CPathManager : public vesk::CObject {
public:
    wxFileName getPath() const { return m_paths[2]; }
    wxFileName getPath1() const { return m_paths[0]; }
    wxFileName getPath2() const { return m_paths[1]; }
    wxFileName getPath6() const { return m_paths[5]; }
    // index 1 to 6.
    void setPath(int index, const wxFileName& path);
    void setPaths(const wxFileName& filter, const wxFileName& animations, const wxFileName& themes,
                  const wxFileName& downloadedThemes);

private:
    wxFileName m_paths[6];
};

vesk::P<CPathManager> getPathManager();

}  // namespace authed::data

VESK_DECLARE_GLOBAL(authed::data::CPathManager)
