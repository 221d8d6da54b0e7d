// The disc projects (authed): a disc's menu pages, movies and settings, and the menu themes that
// draw its pages.
//
// A disc project: its menu pages and movies, the disc kind, the TV norm, the aspect ratio and the data
// volume; and the menu page, a graphic document with a name, a use and music.
#pragma once

#include <wx/gdicmn.h>

#include <vector>

#include "authed/data/Menu.h"
#include "authed/data/Movie.h"
#include "authed/data/Volume.h"
#include "graphics/GraphicContainer.h"
#include "graphics/XData.h"

namespace authed::data {

class CTheme;
class CThemeFormat;

class CPage : public CEncodable {
public:
    CPage();

    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void reset(const wxString& name);

    vesk::P<graphics::CGraphicDocument> getDocument() const { return m_document; }
    vesk::P<graphics::CXDatas> getExtraData() const { return m_extraData; }
    const wxString& getName() const { return m_name; }
    void setName(const wxString& name) { m_name = name; }
    const wxString& getTextId() const { return m_textId; }
    vesk::P<CMusic> getMusic() const { return m_music; }
    int getUsage() const { return m_usage; }
    void setUsage(int usage) { m_usage = usage; }
    bool isMain() const { return m_main; }
    void setMain(bool on) { m_main = on; }
    bool isModified() const { return m_modified; }

    // Fills document from the format's template: placeholders become buttons, movie images and titles,
    // or are dropped when the disc has nothing for them. movieCounter may be null; movieIndex is the
    // movie of a chapter page, else -1.
    void buildFromTheme(CTheme* theme, CThemeFormat* format, const vesk::P<graphics::CGraphicDocument>& document,
                        int* movieCounter, const std::vector<vesk::P<CMovie>>& movies,
                        const std::vector<vesk::P<CPage>>& pages, const wxString& title, int movieIndex);
    // Points the page's movie images at the project's movie objects of the same ids.
    void resolveMovieImages(const std::vector<vesk::P<CMovie>>& movies);

    // Searches over a page list; each gives an index or -1. The numbers are the document's extra data.
    using PageList = std::vector<vesk::P<CPage>>;
    static int findScenesPage(const PageList& pages);
    static int findNextPage(const PageList& pages, const CPage* page);
    static int findPreviousPage(const PageList& pages, const CPage* page);
    static int findUpPage(const PageList& pages, const CPage* page);
    static int findPageForMovie(const PageList& pages, int movieIndex);
    static int findChapterPage(const PageList& pages, int movieIndex);
    // The document's number of that key, or fallback when it has none.
    int getDocumentInt(const wxString& key, int fallback) const;

private:
    bool isRelated(const CPage& other) const;

    vesk::P<graphics::CGraphicDocument> m_document;
    vesk::P<graphics::CXDatas> m_extraData;
    wxString m_name;
    wxString m_textId;
    bool m_main = false;
    bool m_modified = false;
    vesk::P<CMusic> m_music;
    int m_usage = 0;
};

class CProject : public vesk::CObject {
public:
    CProject();

    // A movie whose id another movie of the project already has draws a new one, so both stay reachable.
    void addMovie(const vesk::P<CMovie>& movie);
    void addPage(const vesk::P<CPage>& page) { m_pages.push_back(page); }
    vesk::P<CMovie> getMovie(int index) const { return m_movies[size_t(index)]; }
    int getMovieCount() const { return int(m_movies.size()); }
    vesk::P<CPage> getPage(int index) const { return m_pages[size_t(index)]; }
    int getPageCount() const { return int(m_pages.size()); }
    const std::vector<vesk::P<CMovie>>& getMovies() const { return m_movies; }
    const std::vector<vesk::P<CPage>>& getPages() const { return m_pages; }
    vesk::P<CMovie> findMovie(int id) const;
    vesk::P<CPage> findPage(const wxString& name) const;

    int getDiscType() const { return m_discType; }
    void setDiscType(int type) { m_discType = type; }
    // 0 PAL, 1 NTSC; a stored 2 asks the user's country.
    int getNorm() const;
    void setNorm(int norm) { m_norm = norm; }
    int getAspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(int aspect) { m_aspectRatio = aspect; }
    wxRealPoint getMenuSize() const;
    vesk::P<CVolume> getVolume() const { return m_volume; }
    bool isMoviesOnly() const { return m_moviesOnly; }
    void resolveMovieImages();
    void setMoviesOnly(bool on) { m_moviesOnly = on; }

private:
    std::vector<vesk::P<CPage>> m_pages;
    std::vector<vesk::P<CMovie>> m_movies;
    int m_discType = 0;
    int m_norm = 2;
    int m_aspectRatio = 0;
    vesk::P<CVolume> m_volume;
    bool m_moviesOnly = false;
};

// The telephone calling code of the user's locale (LC_TELEPHONE), 0 when none is known.
int userCountryCode();
// NTSC (1) for the calling codes of NTSC countries, else PAL (0).
int normForCountryCode(int code);

}  // namespace authed::data
