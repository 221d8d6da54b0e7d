/*
 * Saves, loads and copies a button's action, a music choice and a four-colour palette, and builds
 * the text that describes an action. Enumerated values are stored as words through the ValueSets
 * functions, not as numbers. A movie appears in two ways: an action names it by id only, whereas
 * music holds the movie object and passes it through the resource store, so music needs a store to
 * keep its movie.
 */
#include "authed/data/Menu.h"

#include <cstdlib>

#include "authed/data/Movie.h"
#include "authed/data/ValueSets.h"
#include "graphics/Xml.h"
#include "wxutil/EditorTexts.h"

namespace authed::data {

namespace xml = graphics::xml;

void CAction::writeXml(wxXmlNode* node) {
    xml::writeString(node, "page", m_page);
    xml::writeString(node, "type", actionTypeToText(m_type));
    xml::writeInt(node, "movie-id", m_movieId);
    xml::writeInt(node, "chapter", m_chapter);
    xml::writeString(node, "change-page", changePageToText(m_changePage));
}

// The action is updated in place, and an empty type or change-page text leaves the present value
// as it is.
void CAction::readXml(wxXmlNode* node) {
    xml::readInt(node, "movie-id", &m_movieId);
    wxString text;
    if (xml::readString(node, "type", &text) && !text.empty()) {
        try {
            m_type = parseActionType(text);
        } catch (const vesk::CException&) {
            // An unknown type keeps the one the action has.
        }
    }
    text.clear();
    if (xml::readString(node, "change-page", &text) && !text.empty()) m_changePage = parseChangePage(text);
    xml::readString(node, "page", &m_page);
    xml::readInt(node, "chapter", &m_chapter);
}

void CAction::assignFrom(const CAction& other) {
    m_page = other.m_page;
    m_type = other.m_type;
    m_movieId = other.m_movieId;
    m_chapter = other.m_chapter;
    m_changePage = other.m_changePage;
}

// The change-page setting and page name matter only for kChangePage. Values outside the known ones
// give an empty text.
wxString CAction::getDisplayName() const {
    switch (m_type) {
        case kUndefined: return med::localizeWx("aedCAction.Undefined", "Undefined");
        case kChangePage:
            switch (m_changePage) {
                case kGotoMainPage: return med::localizeWx("aedCAction.GotoMainPage", "Goto mainpage");
                case kGoBack: return med::localizeWx("aedCAction.GoBack", "Go back");
                case kGotoPage: {
                    if (m_page.empty()) return med::localizeWx("aedCAction.GotoPage", "Goto page");
                    wxString text = med::localizeWx("aedCAction.GotoPageX", "Goto page '%PAGE%'");
                    // The name goes in after translation, so a translation may place it anywhere.
                    // Page "Extras" gives "Goto page 'Extras'" in English; without a name the
                    // shorter text above is used.
                    text.Replace("%PAGE%", m_page);
                    return text;
                }
                default: return wxString();
            }
        case kPlay: return med::localizeWx("aedCAction.Play", "Play Movie");
        case kPlayAll: return med::localizeWx("aedCAction.PlayAll", "Play All");
        default: return wxString();
    }
}

CMusic::CMusic() = default;
CMusic::~CMusic() = default;

// The member is held under a more general type, so it is cast back to CMovie on each call. The
// result shares ownership of the same movie.
vesk::P<CMovie> CMusic::getMovie() const { return vesk::P<CMovie>::share(vesk::dynamicCast<CMovie>(m_movie.get())); }
void CMusic::setMovie(const vesk::P<CMovie>& movie) { m_movie = movie; }

// Either a valid file name or a movie is enough to make the music count as set.
bool CMusic::isEmpty() const { return !m_fileName.IsOk() && !m_movie; }

// Path and name are written apart, and readXml joins them again. Without a store the movie element
// is still added but has no content.
void CMusic::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    wxXmlNode* file = xml::appendElement(node, "filename");
    xml::writeString(file, "path", m_fileName.GetPath());
    xml::writeString(file, "name", m_fileName.GetFullName());
    xml::writeDouble(node, "duration", m_duration);
    xml::writeDouble(node, "duration-percent", m_durationPercent);
    if (vesk::P<CMovie> movie = getMovie()) {
        wxXmlNode* child = xml::appendElement(node, "movie");
        if (store) store->storeReusable(child, movieTypeName(movie->getType()), movie.get());
    }
}

void CMusic::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    if (wxXmlNode* file = xml::findChild(node, "filename")) {
        wxString path, name;
        xml::readString(file, "path", &path);
        xml::readString(file, "name", &name);
        // A name with a separator in it is no file name: it names no song rather than another path.
        m_fileName = name.Contains("/") ? wxFileName() : wxFileName(path, name);
    }
    xml::readDouble(node, "duration", &m_duration);
    xml::readDouble(node, "duration-percent", &m_durationPercent);
    wxXmlNode* child = xml::findChild(node, "movie");
    // With no movie element or no store, the movie held so far stays.
    if (!child || !store) return;
    const wxString type = store->getType(child);
    // The stored type decides which kind of movie is offered to the store, and the object the
    // store hands back is the one kept, so music and menu images can share a movie.
    vesk::P<CMovie> candidate = createMovie(parseMovieType(type));
    vesk::P<graphics::IReusableResource> read = store->getReusable(child, type, candidate);
    m_movie = vesk::P<CMovie>::share(vesk::dynamicCast<CMovie>(read.get()));
}

vesk::P<IPalette> CDVDPalette::clone() const {
    vesk::P<CDVDPalette> copy = vesk::create<CDVDPalette>();
    for (int32_t colour : m_colours) copy->addColour(colour);
    return copy;
}

// Replaces the palette with exactly four colours, color_0 to color_3. A missing entry leaves the
// text empty, which atoi turns into 0, so the count stays four.
void CDVDPalette::readXml(wxXmlNode* node) {
    m_colours.clear();
    for (int i = 0; i < 4; ++i) {
        wxString text;
        xml::readString(node, wxString::Format("color_%d", i), &text);
        m_colours.push_back(int32_t(std::atoi(text.utf8_string().c_str())));
    }
}

// Writes one entry for each colour held, numbered from 0 in order; an empty palette writes none
// and reads back as four zeros.
void CDVDPalette::writeXml(wxXmlNode* node) {
    for (size_t i = 0; i < m_colours.size(); ++i) xml::writeInt(node, wxString::Format("color_%d", int(i)), m_colours[i]);
}

}  // namespace authed::data
