/*
 * Holds the state of a disc project's menu pages and movies, saves and loads a page as XML, and
 * works out the menu size. The page searches walk a page list in order and tell pages apart by
 * their use (1 main menu, 2 submenu, 3 chapter) and by numbers in the document's extra data, such
 * as movieindex and moviestart. The menu size follows from the disc type, the aspect ratio and the
 * norm. A stored norm of 2 is settled through the calling code of the user's locale.
 */
#include "authed/data/Project.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>

#include "authed/data/ValueSets.h"
#include "graphics/Xml.h"

namespace authed::data {

namespace xml = graphics::xml;

// ---- pages

CPage::CPage() { reset(wxString()); }

// The constructor runs this as well, so a new page already has a document, extra data and music to
// read into.
void CPage::reset(const wxString& name) {
    m_document = vesk::create<graphics::CGraphicDocument>();
    m_name = name;
    m_extraData = graphics::CXDatas::create();
    m_main = false;
    m_modified = false;
    m_music = vesk::create<CMusic>();
    m_usage = 0;
}

void CPage::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CEncodable::writeXml(node, store);
    m_document->writeXml(xml::appendElement(node, "document"), store);
    xml::writeString(node, "name", m_name);
    xml::writeBool(node, "main", m_main);
    xml::writeBool(node, "modified", m_modified);
    // A use outside 0 to 3 is written as "unknown", which readXml turns into 0.
    xml::writeString(node, "usage", usageToText(m_usage));
    xml::writeString(node, "textid", m_textId);
    if (!m_extraData->isEmpty()) m_extraData->writeXml(xml::appendElement(node, "xdata"), store);
    m_music->writeXml(xml::appendElement(node, "music"), store);
}

void CPage::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CEncodable::readXml(node, store);
    if (wxXmlNode* document = xml::findChild(node, "document")) m_document->readXml(document, store);
    xml::readString(node, "name", &m_name);
    xml::readBool(node, "main", &m_main);
    xml::readBool(node, "modified", &m_modified);
    xml::readString(node, "textid", &m_textId);
    wxString usage;
    // A missing or empty use keeps the present value, while a text outside the table gives 0. The
    // comparison is exact: "chapter" gives 3, "Chapter" gives 0.
    if (xml::readString(node, "usage", &usage) && !usage.empty()) {
        static const char* const kUsages[] = {"none", "mainmenu", "submenu", "chapter"};
        m_usage = 0;
        for (int i = 0; i < 4; ++i)
            if (usage == kUsages[i]) m_usage = i;
    }
    if (wxXmlNode* xdata = xml::findChild(node, "xdata")) {
        // Reading into a fresh set keeps keys from before the load out of the result.
        m_extraData = graphics::CXDatas::create();
        m_extraData->readXml(xdata, store);
    }
    if (wxXmlNode* music = xml::findChild(node, "music")) m_music->readXml(music, store);
}

int CPage::getDocumentInt(const wxString& key, int fallback) const {
    vesk::P<graphics::CXDatas> data = m_document->getXDatas();
    if (!data || !data->getValue(key)) return fallback;
    return data->getInt(key);
}

// Main menu and submenu pages form one chain. Chapter pages chain only with those of the same
// movie, and two chapter pages without a movieindex both count as -1 and so match.
bool CPage::isRelated(const CPage& other) const {
    if (m_usage == 1 && other.m_usage == 2) return true;
    if (m_usage == 2 && other.m_usage == 1) return true;
    if (m_usage != other.m_usage) return false;
    return m_usage != 3 || getDocumentInt("movieindex", -1) == other.getDocumentInt("movieindex", -1);
}

namespace {
// Compares addresses, so an equal copy of a page is not found.
int positionOf(const CPage::PageList& pages, const CPage* page) {
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i].get() == page) return int(i);
    return -1;
}
}  // namespace

int CPage::findScenesPage(const PageList& pages) {
    // The fallback of -1 keeps a submenu without a moviestart from passing as the one that starts
    // at movie 0.
    for (size_t i = 0; i < pages.size(); ++i)
        if (pages[i]->m_usage == 2 && pages[i]->getDocumentInt("moviestart", -1) == 0) return int(i);
    return -1;
}

int CPage::findNextPage(const PageList& pages, const CPage* page) {
    const int position = positionOf(pages, page);
    if (position < 0) return -1;
    // Unrelated pages are stepped over: with uses 1, 3, 2 the page after index 0 is index 2.
    for (size_t i = size_t(position) + 1; i < pages.size(); ++i)
        if (page->isRelated(*pages[i])) return int(i);
    return -1;
}

int CPage::findPreviousPage(const PageList& pages, const CPage* page) {
    const int position = positionOf(pages, page);
    // A page still being built comes after the list.
    if (position < 0) return pages.empty() ? -1 : int(pages.size()) - 1;
    for (int i = position - 1; i >= 0; --i)
        if (page->isRelated(*pages[size_t(i)])) return i;
    return -1;
}

// A submenu leads up to the first page marked main, a chapter page to the menu page that lists its
// movie. Pages of other uses have nothing above them.
int CPage::findUpPage(const PageList& pages, const CPage* page) {
    if (page->m_usage == 2) {
        for (size_t i = 0; i < pages.size(); ++i)
            if (pages[i]->m_main) return int(i);
        return -1;
    }
    if (page->m_usage == 3) return findPageForMovie(pages, page->getDocumentInt("movieindex", -1));
    return -1;
}

int CPage::findPageForMovie(const PageList& pages, int movieIndex) {
    for (size_t i = 0; i < pages.size(); ++i) {
        const CPage& page = *pages[i];
        if (page.m_usage != 1 && page.m_usage != 2) continue;
        // The range is half open: with pages for 0 to 4 and 4 to 8, movie 4 is on the second. A
        // page without these numbers has the empty range 0 to 0 and matches no movie.
        if (page.getDocumentInt("moviestart", 0) <= movieIndex && movieIndex < page.getDocumentInt("movieend", 0))
            return int(i);
    }
    return -1;
}

int CPage::findChapterPage(const PageList& pages, int movieIndex) {
    for (size_t i = 0; i < pages.size(); ++i) {
        const CPage& page = *pages[i];
        if (page.m_usage == 3 && page.getDocumentInt("moviestart", -1) == 0 &&
            page.getDocumentInt("movieindex", -2) == movieIndex)
            return int(i);
    }
    return -1;
}

// ---- the project

CProject::CProject() : m_volume(vesk::create<CVolume>()) {}

void CProject::addMovie(const vesk::P<CMovie>& movie) {
    // Ids are drawn at random and nothing else keeps them apart; menus find movies by id.
    for (int attempt = 0; attempt < 100000 && findMovie(movie->getId()); ++attempt) movie->drawNewId();
    m_movies.push_back(movie);
}

vesk::P<CMovie> CProject::findMovie(int id) const {
    for (const vesk::P<CMovie>& movie : m_movies)
        if (movie->getId() == id) return movie;
    return nullptr;
}

vesk::P<CPage> CProject::findPage(const wxString& name) const {
    for (const vesk::P<CPage>& page : m_pages)
        if (page->getName().IsSameAs(name, false)) return page;
    return nullptr;
}

// The country is asked at each call and the answer is not stored, so m_norm stays 2.
int CProject::getNorm() const {
    if (m_norm != 2) return m_norm;
    return normForCountryCode(userCountryCode());
}

// Only disc type 0 looks at norm and aspect ratio. For example, aspect 0 with a stored norm of 2
// and calling code 49 resolves to norm 0 and gives 1050 x 576; calling code 1 gives norm 1 and 876
// x 480.
wxRealPoint CProject::getMenuSize() const {
    switch (m_discType) {
        case 1: return wxRealPoint(1280, 720);
        case 2: return wxRealPoint(1920, 1080);
        case 0: break;
        default: return wxRealPoint(0, 0);
    }
    const int norm = getNorm();
    if ((m_aspectRatio != 0 && m_aspectRatio != 1) || (norm != 0 && norm != 1)) return wxRealPoint(1280, 720);
    if (m_aspectRatio == 0) return norm == 0 ? wxRealPoint(1050, 576) : wxRealPoint(876, 480);
    return norm == 0 ? wxRealPoint(720, 576) : wxRealPoint(720, 528);
}

int userCountryCode() {
    // The empty name selects the locale from the user's environment. A separate locale object
    // leaves the program's own locale unchanged.
    locale_t locale = newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale) return 0;
    const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale);
    // The text belongs to the locale object, so it must be converted before freelocale. Text
    // without a leading number gives 0.
    const int code = prefix ? std::atoi(prefix) : 0;
    freelocale(locale);
    return code;
}

// A code that is not listed, 0 for an unknown country included, counts as PAL: 81 gives 1, 49
// gives 0.
int normForCountryCode(int code) {
    static const int kNtsc[] = {1, 2, 51, 52, 55, 56, 57, 58, 63, 81, 82, 263, 501, 502, 503, 504, 505, 506, 507,
                                591, 593, 886};
    for (int ntsc : kNtsc)
        if (code == ntsc) return 1;
    return 0;
}

}  // namespace authed::data
