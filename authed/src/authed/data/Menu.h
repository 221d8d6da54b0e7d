// Small values of disc menus: the action of a button, the music of a page and a theme's DVD palette.
#pragma once

#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include <cstdint>
#include <vector>

#include "graphics/Resources.h"
#include "vesk/Object.h"

namespace authed::data {

class CMovie;

class CAction : public vesk::CObject {
public:
    // CAction keeps these numbers in plain int fields and its setters check nothing, so a value
    // outside the enums is stored as given.
    enum Type { kUndefined = 0, kChangePage = 1, kPlay = 2, kPlayAll = 3 };
    enum ChangePage { kGotoMainPage = 0, kGoBack = 1, kGotoPage = 2 };

    CAction() = default;

    void readXml(wxXmlNode* node);
    void writeXml(wxXmlNode* node);
    void assignFrom(const CAction& other);
    wxString getDisplayName() const;

    int getMovieId() const { return m_movieId; }
    void setMovieId(int id) { m_movieId = id; }
    const wxString& getPage() const { return m_page; }
    void setPage(const wxString& page) { m_page = page; }
    int getType() const { return m_type; }
    void setType(int type) { m_type = type; }
    int getChapter() const { return m_chapter; }
    void setChapter(int chapter) { m_chapter = chapter; }
    int getChangePage() const { return m_changePage; }
    void setChangePage(int kind) { m_changePage = kind; }

private:
    int m_movieId = 0;
    wxString m_page;
    int m_type = kUndefined;
    int m_chapter = 0;
    // A new action starts at kGoBack, which is 1, and not at the zero value kGotoMainPage;
    // clearing the field to 0 therefore changes its meaning.
    int m_changePage = kGoBack;
};

class CMusic : public vesk::CObject {
public:
    CMusic();
    ~CMusic() override;

    double getDuration() const { return m_duration; }
    void setDuration(double seconds) { m_duration = seconds; }
    double getDurationPercent() const { return m_durationPercent; }
    // The percentage is kept as given: no range is checked, and neither m_duration nor its setter
    // follows it.
    void setDurationPercent(double percent) { m_durationPercent = percent; }
    const wxFileName& getFileName() const { return m_fileName; }
    void setFileName(const wxFileName& name) { m_fileName = name; }
    vesk::P<CMovie> getMovie() const;
    void setMovie(const vesk::P<CMovie>& movie);
    bool isEmpty() const;

    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store);
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store);

private:
    double m_durationPercent = 0;
    wxFileName m_fileName;
    double m_duration = 0;
    // CMovie is only forward declared in this header, so the movie is held through its vesk::IBase
    // base and the typed accessors are defined where the full class is known.
    vesk::P<vesk::IBase> m_movie;
};

class IPalette : public virtual vesk::IBase {
public:
    virtual vesk::P<IPalette> clone() const = 0;
    virtual void readXml(wxXmlNode* node) = 0;
    virtual void writeXml(wxXmlNode* node) = 0;
    virtual int getCount() const = 0;
    virtual int32_t getColour(int index) const = 0;
    virtual void addColour(int32_t colour) = 0;
};

class CDVDPalette : public vesk::CObject, public virtual IPalette {
public:
    vesk::P<IPalette> clone() const override;
    // Always four colours after reading: "color_0" to "color_3", an absent one is 0.
    void readXml(wxXmlNode* node) override;
    void writeXml(wxXmlNode* node) override;
    int getCount() const override { return int(m_colours.size()); }
    // The index must lie between 0 and getCount() - 1, as nothing is checked here. A palette that
    // has been neither read nor filled has no valid index, and a negative one turns into a huge
    // size_t.
    int32_t getColour(int index) const override { return m_colours[size_t(index)]; }
    // Appends, so colours keep the order of the calls. After readXml has left four entries, the
    // next colour added gets index 4.
    void addColour(int32_t colour) override { m_colours.push_back(colour); }

private:
    std::vector<int32_t> m_colours;
};

}  // namespace authed::data
