/*
 * Turns a slideshow, given as two tracklist texts for pictures and sound, into the content
 * description a DVD or Blu-ray is authored from. Both producers parse the texts through the shared
 * base, which refuses a show whose clip files are not there. One producer wraps the parsed show
 * directly as a single movie with chapters. The other builds a disc project around it, with a
 * themed menu page and button pictures, and lets the project's own producer derive the content.
 * Chapters have to be set before produce() is called, because it reads the stored list while
 * building.
 */
#include "med/production/DiscContentProducers.h"

#include <wx/bitmap.h>
#include <wx/filesys.h>
#include <wx/image.h>
#include <wx/log.h>

#include "authed/data/MovieKinds.h"
#include "authed/data/Producer.h"
#include "authed/data/Project.h"
#include "authed/data/Theme.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "moviedisc/infilexml/Filters.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "wxutil/EditorError.h"

namespace med {

namespace dm = brm::discmenuxml;

namespace {

namespace mi = moviedisc::infilexml;

// The show's first picture at the size, for the movie's button; black when no picture can be read.
wxBitmap firstPicture(const mi::CInfile& show, int width, int height) {
    wxString first;
    double earliest = 0;
    if (vesk::P<mi::CVideoTracklist> video = show.getVideoTracklist())
        for (int32_t i = 0; i < video->getTrackCount(); ++i) {
            const vesk::P<mi::CTrack> track = video->getTrack(i);
            auto* filter = dynamic_cast<mi::CFilter*>(track->getItem().get());
            // Tracks need not be in time order, so the earliest start wins, and on a tie the track
            // listed first. With starts 4, 0, 0 the first track is taken, the second replaces it
            // and the third is skipped. A track whose item is no filter, or that has no item, is
            // passed over.
            if (!filter || (!first.empty() && track->getStart() >= earliest)) continue;
            for (const auto& parameter : filter->getParameters())
                if (auto* uri = dynamic_cast<mi::CUri*>(parameter.get()); uri && toWx(uri->getName()) == "first") {
                    first = toWx(uri->getValue());
                    earliest = track->getStart();
                }
        }
    wxImage image;
    if (!first.empty()) {
        // Keeps wxWidgets from reporting an unreadable picture to the user; the black picture
        // below stands in for it.
        wxLogNull quiet;
        const wxFileName file = wxFileSystem::URLToFileName(first);
        if (file.FileExists()) image.LoadFile(file.GetFullPath());
    }
    // A wxImage made from a size alone is filled with zeros, which gives the black picture.
    if (!image.IsOk()) return wxBitmap(wxImage(width, height), 24);
    // As the movie shows it: whole, in its own shape, on black.
    const wxSize fitted = fitSize(wxSize(width, height), image.GetSize());
    if (fitted.x <= 0 || fitted.y <= 0) return wxBitmap(wxImage(width, height), 24);
    image.Rescale(fitted.x, fitted.y, wxIMAGE_QUALITY_HIGH);
    // Centres the scaled picture and fills the rest with black. A picture fitted to 120x90 in a
    // 160x90 button goes to x = (160 - 120) / 2 = 20, y = 0, leaving 20 black pixels on each side.
    image.Resize(wxSize(width, height), wxPoint((width - fitted.x) / 2, (height - fitted.y) / 2), 0, 0, 0);
    return wxBitmap(image, 24);
}

// The address of the first clip the item plays whose file is not there: the disc engine would render
// it black and author the disc all the same.
wxString firstMissingClip(const mi::CTrackItem* item) {
    // Walks the item tree depth first: a clip is checked itself, a loop through the item it
    // repeats, a list track by track until one reports a missing file. Other items, and a null
    // item, fail every cast and count as nothing missing.
    if (auto* video = dynamic_cast<const mi::CVideo*>(item)) {
        const vesk::String source = video->getSource();
        // A clip without a source names no file, so it is not reported as missing.
        if (source.isNull() || source.isEmpty()) return wxString();
        return wxFileName::FileExists(uriTextToPath(toWx(source))) ? wxString() : toWx(source);
    }
    if (auto* loop = dynamic_cast<const mi::CLoop*>(item)) return firstMissingClip(loop->getItem().get());
    if (auto* list = dynamic_cast<const mi::CTracklist*>(item))
        for (int32_t i = 0; i < list->getTrackCount(); ++i)
            if (const vesk::P<mi::CTrack> track = list->getTrack(i)) {
                const wxString missing = firstMissingClip(track->getItem().get());
                if (!missing.empty()) return missing;
            }
    return wxString();
}

}  // namespace

CMenuContentProducerBase::CMenuContentProducerBase(bool pal, bool bluray, bool bluray720, bool wide,
                                                   const wxString& videoTracklist, const wxString& audioTracklist)
    : m_pal(pal), m_bluray(bluray), m_bluray720(bluray720), m_wide(wide), m_videoTracklist(videoTracklist),
      m_audioTracklist(audioTracklist) {}

// Replaces the chapters of an earlier call. Starts up to and including 0.1 are dropped, so 0, 0.1,
// 5 leaves only 5; the order given is kept, and nothing is sorted or checked for duplicates.
void CMenuContentProducerBase::setChapters(const std::vector<double>& starts) {
    m_chapters.clear();
    for (double start : starts)
        if (start > 0.1) m_chapters.push_back(start);
}

// Parses both texts into a new description on each call, so callers may change what they get
// without affecting the next one. Throws kFileNotFound with the clip's address as the show gives
// it; only the video list is checked, not the sounds.
vesk::P<moviedisc::infilexml::CInfile> CMenuContentProducerBase::makeMovie(bool named) const {
    auto movie = vesk::create<moviedisc::infilexml::CInfile>();
    movie->parseVideoTracklist(fromWx(m_videoTracklist));
    movie->parseAudioTracklist(fromWx(m_audioTracklist));
    const wxString missing = firstMissingClip(movie->getVideoTracklist().get());
    if (!missing.empty()) throw CError(CError::kFileNotFound, missing);
    // The list ids are set only for the disc without a menu; the menu producer hands over its
    // lists without them.
    if (named) {
        movie->getVideoTracklist()->setListId(vesk::String("slideshow-video"));
        movie->getAudioTracklist()->setListId(vesk::String("slideshow-audio"));
    }
    return movie;
}

vesk::P<dm::CContent> CNoMenuContentProducer::produce() {
    auto content = vesk::create<dm::CContent>();
    vesk::P<dm::CDisplaySettings> display = content->getDisplaySettings();
    display->setDisplayFormat(m_pal ? dm::kDisplayPal : dm::kDisplayNtsc);
    display->setFormat(m_bluray ? dm::kFormatBluray : dm::kFormatDvd);
    display->setAspect(m_wide ? dm::kAspect16To9 : dm::kAspect4To3);

    auto infile = vesk::create<dm::CInfile>();
    infile->setId(vesk::String("slideshow"));
    infile->setType(dm::kInfileMovie);
    infile->setSubtype(dm::kSubtypeSlideshow);
    infile->setInfile(makeMovie(true));
    for (double start : m_chapters) infile->addChapter(start);
    // Only Blu-ray gets explicit sizes, and the movie and the display must be given the same one:
    // 1280x720 or 1920x1080. For a DVD both are left as they were created.
    if (m_bluray) {
        const int width = m_bluray720 ? 1280 : 1920, height = m_bluray720 ? 720 : 1080;
        infile->setVideoWidth(width);
        infile->setVideoHeight(height);
        display->setWidth(width);
        display->setHeight(height);
    }
    content->getInfiles()->add(infile);
    return content;
}

CMenuContentProducer::CMenuContentProducer(bool pal, bool bluray, bool bluray720, bool wide,
                                           const wxString& videoTracklist, const wxString& audioTracklist,
                                           const wxFileName& workFolder, const wxString& discTitle)
    : CMenuContentProducerBase(pal, bluray, bluray720, wide, videoTracklist, audioTracklist),
      m_workFolder(workFolder), m_discTitle(discTitle) {
    loadTheme(vesk::getGlobal<CDivadAvidavApp>()->getSimpleMenuTheme());
}

CMenuContentProducer::CMenuContentProducer(bool pal, bool bluray, bool bluray720, bool wide,
                                           const wxString& videoTracklist, const wxString& audioTracklist,
                                           const wxFileName& workFolder, const wxString& discTitle,
                                           const wxFileName& themeFile)
    : CMenuContentProducerBase(pal, bluray, bluray720, wide, videoTracklist, audioTracklist),
      m_workFolder(workFolder), m_discTitle(discTitle) {
    loadTheme(themeFile);
}

CMenuContentProducer::~CMenuContentProducer() = default;

// Runs in both constructors and throws when the theme does not load, so a constructed producer
// always has a loaded theme and produce() can use m_theme without a check.
void CMenuContentProducer::loadTheme(const wxFileName& themeFile) {
    m_theme = vesk::create<authed::data::CTheme>();
    if (!m_theme->load(themeFile, false)) {
        wxString text = localizeWx("med.CMenuContentProducer.ThemeMissing",
                                   "The disc menu theme \"%FILE%\" is missing or cannot be read.");
        text.Replace("%FILE%", themeFile.GetFullPath());
        throw CError(CError::kMissingResource, text);
    }
}

vesk::P<dm::CContent> CMenuContentProducer::produce() {
    namespace ad = authed::data;
    // The disc project's numbers: aspect 0 16:9, 1 4:3; disc 0 DVD, 1 Blu-ray 720p, 2 Blu-ray 1080p;
    // norm 0 PAL, 1 NTSC.
    const int aspect = m_wide ? 0 : 1;
    auto project = vesk::create<ad::CProject>();
    project->setAspectRatio(aspect);
    // The 720p flag counts here only together with Blu-ray: a DVD gives 0, Blu-ray with the flag
    // 1, Blu-ray without it 2.
    project->setDiscType(m_bluray ? (m_bluray720 ? 1 : 2) : 0);
    project->setNorm(m_pal ? 0 : 1);

    auto movie = vesk::create<ad::CSlideshow>();
    vesk::P<moviedisc::infilexml::CInfile> description = makeMovie(false);
    movie->writeInfileNode(description.get());
    // The length comes from the parsed picture list, so the sound list has no part in it.
    movie->setDuration(description->getVideoTracklist()->getDuration());
    // The menu movie is rendered at high definition whatever the disc.
    if (m_bluray720)
        movie->setSize(1280, 720);
    else
        movie->setSize(1920, 1080);
    // Each call searches the show and loads the picture again, so both sizes are scaled from the
    // original file rather than one from the other.
    movie->setThumbnail(firstPicture(*description, 160, 90));
    movie->setLargeThumbnail(firstPicture(*description, 480, 270));
    for (double start : m_chapters) {
        auto chapter = vesk::create<ad::CChapter>();
        chapter->setTimestamp(start);
        movie->getChapters().push_back(chapter);
    }
    project->addMovie(movie);

    auto page = vesk::create<ad::CPage>();
    page->setUsage(1);
    page->setMain(true);
    // The box is 160 units wide in both shapes; the height carries the aspect: 160x90 is 16:9 and
    // 160x120 is 4:3.
    page->getDocument()->setContentBox(graphics::CRectD(0, 0, 160, m_wide ? 90 : 120));
    vesk::P<ad::CThemeFormat> format = m_theme->getFormat(aspect, 1);
    // A theme can load and still have no format for this aspect; the error then names the theme
    // file.
    if (!format) throw CError(CError::kMissingResource, m_theme->getFileName().GetFullPath());
    int counter = 0;
    // Takes the project's movies, so the movie has to be added to the project before the page is
    // built.
    page->buildFromTheme(m_theme.get(), format.get(), page->getDocument(), &counter, project->getMovies(), {},
                         m_discTitle, -1);
    project->addPage(page);
    project->resolveMovieImages();

    // Stored only once the page is built: if a clip is missing or the theme has no fitting format,
    // the exception leaves m_project as it was.
    m_project = project;
    auto producer = vesk::create<ad::CDiscMenuContentProducer>(project, m_workFolder);
    return producer->produce();
}

}  // namespace med
