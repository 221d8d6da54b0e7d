// The four kinds of disc movies (a video file, a slideshow, an edited movie, an animated theme) and the
// page layout of a menu theme for one aspect ratio and one use.
#pragma once

#include <string>

#include "authed/data/Menu.h"
#include "authed/data/Movie.h"
#include "graphics/GraphicContainer.h"

namespace authed::data {

// A movie whose infile description the program itself writes.
class CEditable : public CMovie {
public:
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void assignFrom(CEncodable* other) override;
    void setTitle(const wxString& title) override { CMovie::setTitle(title); }
    // A fresh parse of the moviedisc text each call; null when it does not parse or holds no "infile".
    vesk::P<moviedisc::infilexml::CInfile> createPassInfile(double time) override;
    void getRenderParameters(RenderParameters& block, double time, int width, int height) override;

    // Keeps the infile's text, wrapped in "moviedisc-xml", as both texts.
    void writeInfileNode(moviedisc::infilexml::CInfile* infile);
    const wxString& getMoviediscText() const { return m_moviediscText; }
    const wxString& getEditorText() const { return m_editorText; }

private:
    std::string m_renderText;
    wxString m_moviediscText;
    wxString m_editorText;
};

class CSlideshow : public CEditable {
public:
    int getType() const override { return 1; }
    vesk::P<CMovie> createEmpty() const override { return vesk::create<CSlideshow>(); }
    bool isFileMovie() const override { return false; }
};

class CEditedMovie : public CEditable {
public:
    int getType() const override { return 2; }
    vesk::P<CMovie> createEmpty() const override { return vesk::create<CEditedMovie>(); }
    bool isFileMovie() const override { return false; }
};

class CMovieFile : public CMovie {
public:
    int getType() const override { return 0; }
    vesk::P<CMovie> createEmpty() const override { return vesk::create<CMovieFile>(); }
    bool isFileMovie() const override { return true; }
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void assignFrom(CEncodable* other) override;
    vesk::P<moviedisc::infilexml::CInfile> createPassInfile(double time) override;
    void getRenderParameters(RenderParameters& block, double time, int width, int height) override;

    wxFileName getFileName() const { return m_fileName; }
    void setFileName(const wxFileName& name) { m_fileName = name; }
    // The subtitle file's reference as the subtitle filter takes it; empty for none.
    const wxString& getSubtitleFile() const { return m_subtitleFile; }
    void setSubtitleFile(const wxString& reference) { m_subtitleFile = reference; }

private:
    std::string m_renderText;
    wxFileName m_fileName;
    wxString m_subtitleFile;
};

// A theme animation tiled over the movie's length around pictures of other movies.
class CMovieTheme : public CMovie {
public:
    CMovieTheme();

    int getType() const override { return 3; }
    vesk::P<CMovie> createEmpty() const override { return vesk::create<CMovieTheme>(); }
    bool isFileMovie() const override { return false; }
    void writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) override;
    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store) override;
    void assignFrom(CEncodable* other) override;
    vesk::P<moviedisc::infilexml::CInfile> createInfile(double time, double minDuration) override;
    vesk::P<moviedisc::infilexml::CInfile> createPassInfile(double time) override;
    void getRenderParameters(RenderParameters& block, double time, int width, int height) override;
    // The theme file's "length", else the movie's min-duration.
    double getMinDuration() override;

    void addMovie(const vesk::P<CMovie>& movie) { m_movies.push_back(movie); }
    void clearMovies() { m_movies.clear(); }
    int getMovieCount() const { return int(m_movies.size()); }
    vesk::P<CMovie> getMovie(int index) const { return m_movies[size_t(index)]; }
    const wxString& getSrc() const { return m_src; }
    void setSrc(const wxString& src) { m_src = src; }

private:
    wxString m_src;
    std::string m_renderText;
    std::vector<vesk::P<CMovie>> m_movies;
};

// One page layout of a menu theme: its document with placeholders, aspect ratio, use and palette.
class CThemeFormat : public vesk::CObject {
public:
    CThemeFormat(int aspectRatio, int usage);
    CThemeFormat() : CThemeFormat(0, 1) {}

    void readXml(wxXmlNode* node, graphics::IResourceInputStore* store);
    int getAspectRatio() const { return m_aspectRatio; }
    int getUsage() const { return m_usage; }
    vesk::P<graphics::CGraphicDocument> getDocument() const { return m_document; }
    vesk::P<IPalette> getPalette() const { return m_palette; }
    // Distinct content indices of "$title.movie" and "$image.movie" placeholders.
    int countMovieSlots() const;

private:
    void setContentBox();

    int m_aspectRatio;
    vesk::P<graphics::CGraphicDocument> m_document;
    int m_usage;
    vesk::P<IPalette> m_palette;
};

}  // namespace authed::data
