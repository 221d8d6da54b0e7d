/*
 * Turns a project into the disc menu description, its pages, buttons and movies, and writes the
 * PNG pictures and the resource archive it refers to. The run starts from the main page, or from
 * all movies when the project has movies only, and a worklist takes in what the buttons lead to.
 * Building a page's picture calls back into the producer, which embeds the movies placed on that
 * page. Per-run state lives in one struct, except the embedded list and the archive name, which
 * members expose to those callbacks. The archive stays open until the last page is described, and
 * a failed write throws.
 */
#include "authed/data/Producer.h"

#include <wx/wfstream.h>
#include <wx/zipstrm.h>

#include <algorithm>
#include <cmath>

#include "authed/data/MovieKinds.h"
#include "graphics/EffectDC.h"
#include "graphics/Skin.h"
#include "graphics/SkinButton.h"
#include "graphics/ZipResources.h"
#include "moviedisc/infilexml/Filters.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "vesk/Exception.h"
#include "vesk/System.h"
#include "wxutil/EditorTexts.h"
#include "wxutil/Utils.h"

namespace authed::data {

namespace dm = brm::discmenuxml;
namespace ix = moviedisc::infilexml;
using graphics::CPointD;
using graphics::CRectD;

namespace {

vesk::String V(const wxString& text) { return med::fromWx(text); }

// Any movie type other than 0 to 3 falls back to the background subtype.
int subtypeOf(const CMovie& movie) {
    switch (movie.getType()) {
        case 0: return dm::kSubtypeMovie;
        case 1: return dm::kSubtypeSlideshow;
        case 2: return dm::kSubtypeEditedMovie;
        case 3: return dm::kSubtypeThemeM3d;
        default: return dm::kSubtypeBackground;
    }
}

[[noreturn]] void writeFailed(const wxString& path) { throw vesk::CError(V("could not write " + path)); }

// Near colours (all four channels within 20) count once.
void addColour(std::vector<wxColour>& colours, const wxColour& colour) {
    // The first colour of a near group stands for it, and order is kept because only the first
    // three colours can reach the DVD palette. With reds 100, 119 and 120 and the other channels
    // equal, 119 merges into 100 (difference 19) while 120 is added (difference 20).
    for (const wxColour& held : colours)
        if (std::abs(held.Alpha() - colour.Alpha()) < 20 && std::abs(held.Red() - colour.Red()) < 20 &&
            std::abs(held.Green() - colour.Green()) < 20 && std::abs(held.Blue() - colour.Blue()) < 20)
            return;
    colours.push_back(colour);
}

// Gathers the colours used by the skin's "hover_low" state, the same state that is drawn for DVD
// buttons. The list is shared by the buttons of a page, so colours already found on an earlier
// button are not repeated. A missing skin or state adds nothing.
void collectHighlightColours(graphics::skin::CSkin* skin, std::vector<wxColour>& colours) {
    if (!skin) return;
    vesk::P<graphics::skin::CState> state = skin->findState("hover_low");
    if (!state) return;
    for (int i = 0; i < state->getLayerCount(); ++i) {
        vesk::P<graphics::skin::CLayer> layer = state->getLayer(i);
        if (auto* picture = dynamic_cast<graphics::skin::CAnimationLayer*>(layer.get())) {
            // The caller owns the returned bitmap, hence the unique_ptr.
            std::unique_ptr<wxBitmap> bitmap(picture->getAttachmentBitmap());
            if (!bitmap || !bitmap->IsOk()) continue;
            const wxImage image = bitmap->ConvertToImage();
            const bool alpha = image.HasAlpha();
            for (int y = 0; y < image.GetHeight(); ++y)
                for (int x = 0; x < image.GetWidth(); ++x) {
                    // Pixels with alpha below 10, or in the mask colour, do not show and would
                    // otherwise take up a palette entry.
                    if (image.IsTransparent(x, y, 10)) continue;
                    addColour(colours, wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y),
                                                alpha ? image.GetAlpha(x, y) : 255));
                }
        } else if (auto* text = dynamic_cast<graphics::skin::CTextLayer*>(layer.get())) {
            addColour(colours, text->textColour);
            if (text->shadowOffset.x > 0 || text->shadowOffset.y > 0) addColour(colours, text->shadowColour);
        }
    }
}

}  // namespace

// State of one produce() call, so a second call starts clean. Movies are keyed by name, and that
// name is also their id in the output; pages are keyed by the ids handed out before the worklist
// starts.
struct CDiscMenuContentProducer::CRun {
    vesk::P<dm::CContent> content;
    std::map<CMovie*, wxString> movieNames;
    std::map<wxString, vesk::P<CMovie>> moviesByName;
    std::map<CPage*, wxString> pageIds;
    std::deque<vesk::P<vesk::IBase>> worklist;
    // Remembers objects even after they leave the worklist. The set holds plain addresses and
    // keeps nothing alive.
    std::set<vesk::IBase*> queued;
    std::map<wxString, vesk::P<dm::CInfile>> movieInfiles;
    std::map<wxString, vesk::P<dm::CInfile>> pageInfiles;
    std::vector<vesk::P<ix::CInfile>> embedded;
    // Declaration order matters: members are destroyed in reverse, so when an exception ends the
    // run the store goes before the zip stream it was made on, and the zip stream before the file
    // it writes to.
    std::unique_ptr<wxOutputStream> zipFile;
    std::unique_ptr<wxZipOutputStream> zip;
    vesk::P<graphics::CZipResources> store;

    // Takes null and repeated objects without effect. Since popped objects stay in the set, two
    // pages that link to each other are each described once and the loop ends.
    void queue(const vesk::P<vesk::IBase>& object) {
        if (object && queued.insert(object.get()).second) worklist.push_back(object);
    }
};

CDiscMenuContentProducer::CDiscMenuContentProducer(const vesk::P<CProject>& project, const wxFileName& workFolder)
    : m_project(project), m_workFolder(workFolder) {
    const wxRealPoint size = project->getMenuSize();
    m_width = int(size.x);
    m_height = int(size.y);
}

// Opening does not throw on failure; the stream comes back not OK, so callers must test it before
// writing.
std::unique_ptr<wxOutputStream> CDiscMenuContentProducer::openOutput(const wxString& path) {
    return std::make_unique<wxFileOutputStream>(path);
}

wxString CDiscMenuContentProducer::uniqueFile(const wxString& suffix) {
    vesk::P<vesk::ISystem> system = vesk::getGlobal<vesk::ISystem>();
    // The folder path keeps its trailing separator, so the URI names the folder itself and not a
    // file within its parent.
    vesk::CURI folder(V(wxutil::pathToURI(m_workFolder.GetPath(wxPATH_GET_SEPARATOR))));
    vesk::P<vesk::IURI> file = system->createUniqueFileName(&folder, vesk::String("authed"), V(suffix));
    if (!file) throw vesk::CError(vesk::String("could not make a file name in the work folder"));
    return med::toWx(vesk::pathFromURI(file.get(), true));
}

// A movie image that starts at the page's origin and has exactly the page's size goes to layer 1,
// everything else to layer 0. The origin has a tolerance of 0.01, but width and height must match
// the box exactly.
void CDiscMenuContentProducer::sortElement(graphics::moviedisc::IInfileCreator*, graphics::CGraphicLayers* layers,
                                           const vesk::P<graphics::CGraphicElement>& element, const CRectD& box) {
    const CRectD r = element->getBoundingRect();
    const bool fullPage = dynamic_cast<CGraphicMovieImage*>(element.get()) && r.x <= 0.01 && r.y <= 0.01 &&
                          r.width == box.width && r.height == box.height;
    layers->layerFor(fullPage ? 1 : 0)->addElement(element);
}

// Puts a movie into the page's effect by reference: the movie's infile joins the run's embedded
// list, and a new track points to it by id. Elements without a movie are ignored, and so are calls
// made while produce() is not running, when the list pointer is null.
void CDiscMenuContentProducer::fillMovieElement(graphics::moviedisc::IInfileCreator*, graphics::CGraphicDocument*,
                                                ix::CEffect* effect, const vesk::P<graphics::CGraphicElement>& element,
                                                const graphics::CMatrixStack&, double duration, const CPointD&) {
    auto* image = dynamic_cast<CGraphicMovieImage*>(element.get());
    if (!image || !image->getMovie() || !m_embedded) return;
    vesk::P<CMovie> movie = image->getMovie();
    vesk::P<ix::CInfile> infile = movie->createInfile(0, duration);
    // Infiles nested in this one are lifted into the same flat list, so produce() finds them
    // without walking a tree.
    for (int32_t i = 0; i < infile->getEmbeddedInfileCount(); ++i) m_embedded->push_back(infile->getEmbeddedInfile(i));
    const vesk::String id = V(movie->getName());
    infile->setId(id);
    // produce() reads title, type and size back from this source movie when it makes the dependent
    // entry; an embedded infile that needs such an entry but has no source movie makes it throw.
    infile->setSourceMovie(movie);
    // A movie placed twice, on one page or on several, is embedded once; each placement still gets
    // its own track with the shared id.
    const bool known = std::any_of(m_embedded->begin(), m_embedded->end(),
                                   [&](const vesk::P<ix::CInfile>& held) { return held->getId() == id; });
    if (!known) m_embedded->push_back(infile);
    auto video = vesk::create<ix::CVideo>(0.0, movie->getDuration(), vesk::String());
    video->setInfileId(id);
    // A pixel aspect of 4:3 widens a 4:3 frame to 16:9, as 4/3 * 4/3 = 16/9; for example 1440x1080
    // is shown as 1920x1080.
    if (movie->isTreat169()) {
        video->setForcedPixelAspectNum(4);
        video->setForcedPixelAspectDen(3);
    }
    auto track = vesk::create<ix::CTrack>();
    // The count is read before the track is added, so the index is that of the next free place.
    track->setIndex(effect->getTrackCount());
    track->setStart(0);
    track->setDuration(duration);
    // The clip covers the movie once and the loop fills the track: a 10 second movie on a 60
    // second page is repeated.
    track->setItem(vesk::create<ix::CLoop>(video));
    effect->addTrack(track);
}

// Gives the filter the archive's location. produce() picks the name before it describes any page,
// so filters made for pages can carry it, though the archive is complete only when produce()
// returns.
void CDiscMenuContentProducer::authoringFilterMade(ix::CAuthoringFilter* filter, graphics::IResourceOutputStore*) {
    if (m_resourceZip.IsOk()) filter->addStringParameter(vesk::String("attachments"), V(wxutil::pathToURI(m_resourceZip.GetFullPath())));
}

// Paints one element on its own into a picture of the given size and reports the painted bounds in
// that picture's pixels. Two passes are made, one for colour and one in mask mode, and the mask
// becomes the alpha channel.
wxImage CDiscMenuContentProducer::renderElement(const vesk::P<graphics::CGraphicElement>& element, const CRectD& box,
                                                int width, int height, dm::Rect& painted) {
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->setContentBox(box);
    document->addElement(element);
    wxImage image(width, height, true);
    wxImage cover(width, height, true);
    if (box.width > 0 && box.height > 0) {
        // The two matrices map the content box onto the whole picture: a 720x540 box in a
        // 1440x1080 picture is doubled. An empty box skips painting, which avoids dividing by zero
        // and gives a fully transparent picture.
        graphics::CMatrixStack stack;
        stack.push(graphics::CMatrixD::scaling(width / box.width, height / box.height));
        stack.push(graphics::CMatrixD::translation(-box.x, -box.y));
        auto paintInto = [&](wxImage& target, bool maskPass) {
            graphics::CEffectDC dc(wxGraphicsContext::Create(target));
            if (maskPass) dc.setMaskMode(true);
            graphics::CPaintContext context(&dc, nullptr);
            context.matrix = stack.current;
            context.targetRect = context.updateRect = CRectD(0, 0, width, height);
            document->paint(context);
        };
        paintInto(image, false);
        paintInto(cover, true);
    }
    // Alpha left by the colour pass is dropped, so transparency comes from the mask pass alone.
    if (image.HasAlpha()) image.ClearAlpha();
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    const unsigned char* red = cover.GetData();
    // The bounds start inside out, so right stays -1 when no pixel is covered. Covered columns 10
    // to 19 end as left 10 and right 19, which gives a width of 9.
    int left = width, top = height, right = -1, bottom = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t k = size_t(y) * size_t(width) + size_t(x);
            // The mask picture has three bytes per pixel and its red byte is taken as coverage.
            alpha[k] = red[3 * k];
            if (!alpha[k]) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // The disc builders take width as right - left; a button that paints nothing gets an empty rectangle.
    if (right < 0) painted = dm::Rect{0, 0, 0, 0};
    else painted = dm::Rect{double(left), double(top), double(right - left), double(bottom - top)};
    document->removeElement(element);
    return image;
}

// Builds the whole description in a fixed order: settings, page ids, archive, worklist, dependent
// movies, infile list, and last the closing of the archive. Nothing is returned if a step throws.
vesk::P<dm::CContent> CDiscMenuContentProducer::produce() {
    CRun run;
    run.content = vesk::create<dm::CContent>();
    // The member points into a local of this call. The guard clears it on return and on
    // exceptions, and as it is declared after run it does so before the list is destroyed.
    m_embedded = &run.embedded;
    struct Leave {
        CDiscMenuContentProducer* producer;
        ~Leave() { producer->m_embedded = nullptr; }
    } leave{this};

    vesk::P<dm::CDisplaySettings> display = run.content->getDisplaySettings();
    const wxRealPoint menu = m_project->getMenuSize();
    display->setWidth(m_width >= 0 ? m_width : int(menu.x));
    display->setHeight(m_height >= 0 ? m_height : int(menu.y));
    const int norm = m_project->getNorm();
    // Values not matched here or below leave the display settings at what a new content object
    // holds.
    if (norm == 0) display->setDisplayFormat(dm::kDisplayPal);
    if (norm == 1) display->setDisplayFormat(dm::kDisplayNtsc);
    const int disc = m_project->getDiscType();
    if (disc == 0) display->setFormat(dm::kFormatDvd);
    if (disc == 1 || disc == 2) display->setFormat(dm::kFormatBluray);
    if (m_project->getAspectRatio() == 0) display->setAspect(dm::kAspect16To9);
    if (m_project->getAspectRatio() == 1) display->setAspect(dm::kAspect4To3);

    for (const vesk::P<CMovie>& movie : m_project->getMovies()) {
        run.movieNames[movie.get()] = movie->getName();
        run.moviesByName[movie->getName()] = movie;
    }
    // Ids are given to all pages up front, because a button may name a page that is described
    // later. The number is the page's index in the project: a main page at index 0 and the next
    // page become "mainpage" and "page1".
    for (int i = 0; i < m_project->getPageCount(); ++i) {
        vesk::P<CPage> page = m_project->getPage(i);
        run.pageIds[page.get()] = page->isMain() ? wxString("mainpage") : wxString::Format("page%d", i);
    }
    if (m_project->isMoviesOnly()) {
        for (const vesk::P<CMovie>& movie : m_project->getMovies()) run.queue(movie);
    } else {
        // Only the main page is queued; other pages and movies come in when a button leads to
        // them, so a page nobody links to is left out.
        for (const vesk::P<CPage>& page : m_project->getPages())
            if (page->isMain()) {
                run.queue(page);
                break;
            }
    }

    // The name must be set and the store open before the first page, since page descriptions use
    // both.
    m_resourceZip = wxFileName(uniqueFile("tmp.zip"));
    run.zipFile = openOutput(m_resourceZip.GetFullPath());
    if (!run.zipFile || !run.zipFile->IsOk()) writeFailed(m_resourceZip.GetFullPath());
    run.zip = std::make_unique<wxZipOutputStream>(*run.zipFile);
    run.store = vesk::create<graphics::CZipResources>(*run.zip);
    run.store->setLossless(true);

    while (!run.worklist.empty()) {
        // This reference keeps the object alive after pop_front, while the plain movie or page
        // pointer below is in use. describePage appends to the worklist during the loop, so pages
        // come out breadth first.
        vesk::P<vesk::IBase> object = run.worklist.front();
        run.worklist.pop_front();
        if (CMovie* movie = vesk::dynamicCast<CMovie>(object.get())) {
            auto infile = vesk::create<dm::CInfile>();
            infile->setId(V(movie->getName()));
            infile->setTitle(V(movie->getTitle()));
            infile->setType(dm::kInfileMovie);
            infile->setSubtype(subtypeOf(*movie));
            infile->setNormalizeAudio(movie->isNormalizeAudio());
            infile->setVideoWidth(movie->getWidth());
            infile->setVideoHeight(movie->getHeight());
            for (const vesk::P<CChapter>& chapter : movie->getChapters()) infile->addChapter(chapter->getTimestamp());
            vesk::P<ix::CInfile> pass = movie->createPassInfile(0);
            // The pass infile may be null and is then passed on as null; only its embedded infiles
            // need the test.
            if (pass)
                for (int32_t i = 0; i < pass->getEmbeddedInfileCount(); ++i) run.embedded.push_back(pass->getEmbeddedInfile(i));
            infile->setInfile(pass);
            run.movieInfiles[movie->getName()] = infile;
        } else if (CPage* page = vesk::dynamicCast<CPage>(object.get())) {
            describePage(run, *page);
        }
    }

    // Gives movies that are merely shown on pages or nested in others an entry of their own. This
    // waits until the worklist is empty, because a movie queued late gets a full entry, and that
    // one takes precedence over a dependent one.
    for (const vesk::P<ix::CInfile>& embedded : run.embedded) {
        const wxString id = med::toWx(embedded->getId());
        if (run.movieInfiles.count(id)) continue;
        CMovie* movie = vesk::dynamicCast<CMovie>(embedded->getSourceMovie().get());
        if (!movie) throw vesk::CCastError(embedded->getSourceMovie().get(), typeid(CMovie));
        // Taken before the source link is cleared, since that link may hold the last reference to
        // the movie.
        vesk::P<CMovie> keep = vesk::P<CMovie>::share(movie);
        embedded->setSourceMovie(nullptr);
        auto infile = vesk::create<dm::CInfile>();
        infile->setId(embedded->getId());
        infile->setTitle(V(keep->getTitle()));
        infile->setType(dm::kInfileDependent);
        infile->setSubtype(subtypeOf(*keep));
        infile->setVideoWidth(keep->getWidth());
        infile->setVideoHeight(keep->getHeight());
        infile->setInfile(embedded);
        run.movieInfiles[id] = infile;
        // The id now belongs to the outer entry. It can be cleared only here, after all pages are
        // built, because fillMovieElement compares these ids to find duplicates.
        embedded->setId(vesk::String());
    }

    vesk::P<dm::CInfiles> infiles = run.content->getInfiles();
    // Project movies are listed in project order and erased as they go, so the loop below adds
    // just the rest, sorted by id, followed by the page infiles.
    for (const vesk::P<CMovie>& movie : m_project->getMovies()) {
        auto found = run.movieInfiles.find(movie->getName());
        if (found == run.movieInfiles.end()) continue;
        infiles->add(found->second);
        run.movieInfiles.erase(found);
    }
    for (auto& [id, infile] : run.movieInfiles) infiles->add(infile);
    for (auto& [id, infile] : run.pageInfiles) infiles->add(infile);

    // The closing order is fixed: release the store, close the zip, which writes its directory at
    // the end of the file, then close the file. Results are checked after both closes, so a bad
    // zip does not leave the file open.
    run.store = nullptr;
    const bool zipped = run.zip->Close();
    run.zip.reset();
    const bool closed = run.zipFile->Close() && run.zipFile->GetLastError() == wxSTREAM_NO_ERROR;
    run.zipFile.reset();
    if (!zipped || !closed) writeFailed(m_resourceZip.GetFullPath());
    return run.content;
}

// Works on a clone, since buttons are renamed, emptied and restyled on the way. The background
// must be made before the buttons are emptied, and the buttons named before they are rendered.
void CDiscMenuContentProducer::describePage(CRun& run, CPage& page) {
    const wxString pageId = run.pageIds[&page];
    vesk::P<graphics::CGraphicDocument> clone = page.getDocument()->clone();
    // The base duration is halved for usage 3, then raised to the longest minimum of the
    // background movies: 30 becomes 15, and a background needing 20 makes it 20.
    double d = m_pageDuration;
    if (page.getUsage() == 3) d /= 2;
    for (int i = 0; i < clone->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = clone->getElement(i);
        auto* image = dynamic_cast<CGraphicMovieImage*>(element.get());
        if (image && element->hasTag("background") && image->getMovie()) d = std::max(d, image->getMovie()->getMinDuration());
    }
    vesk::P<CMusic> music = page.getMusic();
    const bool withMusic = music && !music->isEmpty() && music->getDurationPercent() > 5;
    if (withMusic) {
        const double m = music->getDuration() * music->getDurationPercent() / 100;
        const double d0 = d;
        // Long music stretches the page to a whole multiple of its duration that stays below the
        // music's length. With d0 = 20 and m = 90, ceil(4.5) - 1 = 4 gives 80; with m = 40 the
        // page stays at 20.
        if (m > 2 * d && d0 > 0) d = d0 * std::max(2.0, std::ceil(m / d0) - 1);
    }

    auto out = vesk::create<dm::CPage>();
    out->setTitle(V(page.getName()));
    out->setId(V(pageId));

    run.store->clearReusables();
    // The producer passes itself as the factory, so create() can call back for layer sorting and
    // for the movie elements.
    auto creator = vesk::create<graphics::moviedisc::CInfileCreator>(clone, vesk::P<graphics::moviedisc::IInfileFactory>::share(this));
    creator->setResourceStore(run.store);
    vesk::P<ix::CInfile> background = creator->create(d, CPointD(m_width, m_height));
    for (int32_t i = 0; i < background->getEmbeddedInfileCount(); ++i) run.embedded.push_back(background->getEmbeddedInfile(i));

    if (withMusic) {
        vesk::P<ix::CAudioTracklist> audio = background->getAudioTracklist();
        // The page's music replaces whatever sound the background's own elements brought in.
        audio->clearTracks();
        if (vesk::P<CMovie> movie = music->getMovie()) {
            vesk::P<ix::CInfile> sound = movie->createInfile(0, d);
            vesk::P<ix::CAudioTracklist> tracks = sound->getAudioTracklist();
            for (int32_t i = 0; i < tracks->getTrackCount(); ++i) audio->addTrack(tracks->getTrack(i));
            audio->setDuration(std::min(tracks->getDuration(), d));
        }
        if (music->getFileName().IsOk()) {
            auto track = vesk::create<ix::CTrack>();
            track->setStart(0);
            track->setDuration(d);
            // The clip ends with the file when that is shorter than the page: with d = 80 and a 60
            // second file it covers 60 seconds of the 80 second track.
            track->setItem(vesk::create<ix::CAudio>(0.0, std::min(d, music->getDuration()),
                                                    V(wxutil::pathToURI(music->getFileName().GetFullPath()))));
            audio->addTrack(track);
        }
    }
    auto backgroundInfile = vesk::create<dm::CInfile>();
    backgroundInfile->setId(V(pageId));
    backgroundInfile->setTitle(V(page.getName()));
    backgroundInfile->setType(dm::kInfileBackground);
    backgroundInfile->setSubtype(dm::kSubtypeBackground);
    backgroundInfile->setInfile(background);
    run.pageInfiles[pageId] = backgroundInfile;
    out->getBackground()->setInfileId(V(pageId));

    auto buttons = vesk::create<graphics::CGraphicDocument>();
    buttons->setContentBox(clone->getContentBox());
    int counter = 0;
    for (int i = 0; i < clone->getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = clone->getElement(i);
        auto* button = dynamic_cast<CGraphicActionButton*>(element.get());
        if (!button) continue;
        button->setElement(nullptr);
        // The name doubles as the button's id in the output, for focus and for the moves between
        // buttons. Only buttons are counted, giving "mainpage.button0", "mainpage.button1" and so
        // on.
        button->setName(wxString::Format("%s.button%d", pageId, counter++));
        buttons->addElement(element);
    }

    // DVD pages with buttons get a second infile showing the buttons alone in their "hover_low"
    // state. The state is a parameter of the filter in the first video track, so any other item
    // there is an error.
    if (m_project->getDiscType() == 0 && buttons->getCount() > 0) {
        auto hoverCreator =
            vesk::create<graphics::moviedisc::CInfileCreator>(buttons, vesk::P<graphics::moviedisc::IInfileFactory>::share(this));
        hoverCreator->setResourceStore(run.store);
        vesk::P<ix::CInfile> hover = hoverCreator->create(d, CPointD(m_width, m_height));
        vesk::P<ix::CVideoTracklist> video = hover->getVideoTracklist();
        vesk::P<ix::CTrackItem> first = video->getTrackCount() > 0 ? video->getTrack(0)->getItem() : nullptr;
        ix::CFilter* filter = vesk::dynamicCast<ix::CFilter>(first);
        if (!filter) throw vesk::CCastError(first.get(), typeid(ix::CFilter));
        filter->addStringParameter(vesk::String("state"), vesk::String("hover_low"));
        auto hoverInfile = vesk::create<dm::CInfile>();
        hoverInfile->setId(V(pageId + "_hover"));
        hoverInfile->setTitle(V(page.getName()));
        hoverInfile->setType(dm::kInfileHover);
        hoverInfile->setSubtype(dm::kSubtypeBackground);
        hoverInfile->setInfile(hover);
        run.pageInfiles[pageId + "_hover"] = hoverInfile;
        out->getHover()->setInfileId(V(pageId + "_hover"));
    }

    std::vector<wxColour> colours;
    renderButtons(run, page, *out, *buttons, colours);

    // Without a tagged control the first button gets the focus; a page with no buttons sets none.
    vesk::P<graphics::CGraphicElement> focused = buttons->findByTag("focused-control");
    if (!focused && buttons->getCount() > 0) focused = buttons->getElement(0);
    if (focused) out->setFocusedId(V(focused->getName()));

    vesk::P<graphics::CXDatas> data = clone->getXDatas();
    std::vector<wxColour> themed;
    if (data)
        for (const wxString& name : data->getNames())
            if (name.StartsWith("dvd.color")) {
                // Stored colours have red in the lowest byte, while the palette takes alpha, red,
                // green, blue from the top: 0x0000FF is read as pure red and written as
                // 0xFFFF0000.
                const uint32_t c = uint32_t(data->getInt(name));
                themed.emplace_back((unsigned char)(c & 0xFF), (unsigned char)((c >> 8) & 0xFF), (unsigned char)((c >> 16) & 0xFF), 255);
            }
    // A single theme colour is enough to discard all colours collected from the skins; the two
    // sources are not mixed.
    if (!themed.empty()) colours = themed;
    for (size_t i = 0; i < colours.size() && i < 3; ++i) {
        const wxColour& c = colours[i];
        // The casts come before the shifts because an alpha of 128 or more moved up by 24 bits
        // would not fit a signed int.
        out->getDVDPalette()->setColor(int32_t(i), uint32_t(c.Alpha()) << 24 | uint32_t(c.Red()) << 16 |
                                                       uint32_t(c.Green()) << 8 | uint32_t(c.Blue()));
    }
    run.content->getMenu()->getPages()->add(out);
}

// Writes one entry per button: its place, what selecting it does, its hover picture and its four
// neighbours. Pages and movies it can lead to are queued on the run, which is how the worklist
// grows.
void CDiscMenuContentProducer::renderButtons(CRun& run, CPage&, dm::CPage& out, graphics::CGraphicDocument& buttons,
                                             std::vector<wxColour>& colours) {
    const CRectD box = buttons.getContentBox();
    const bool dvd = m_project->getDiscType() == 0;
    auto buttonsRef = vesk::P<graphics::CGraphicDocument>::share(&buttons);
    auto locator = vesk::create<graphics::CGraphicElementRelativeLocator>(buttonsRef);
    for (int i = 0; i < buttons.getCount(); ++i) {
        vesk::P<graphics::CGraphicElement> element = buttons.getElement(i);
        auto* button = dynamic_cast<CGraphicActionButton*>(element.get());
        if (!button) continue;
        auto entry = vesk::create<dm::CButton>();
        entry->setId(V(button->getName()));
        const CRectD r = button->getBoundingRect();
        // The place is stored as fractions of the page: in a 720 wide box, x = 180 and width 90
        // become 0.25 and 0.125. The state's rectangle further down is in menu pixels instead.
        entry->setRect(dm::Rect{r.x / box.width, r.y / box.height, r.width / box.width, r.height / box.height});

        // Each button must have an action object, as it is dereferenced without a test.
        const CAction& action = *button->getAction();
        vesk::P<dm::CAction> select;
        // An unknown target still gives a page action, but with no target id and nothing queued.
        auto pageAction = [&](const vesk::P<CPage>& target) {
            select = vesk::create<dm::CAction>();
            select->setType(dm::kActionPage);
            if (target) {
                select->setTarget(V(run.pageIds[target.get()]));
                run.queue(target);
            }
        };
        switch (action.getType()) {
            case CAction::kChangePage:
                if (action.getChangePage() == CAction::kGoBack) {
                    select = vesk::create<dm::CAction>();
                    select->setType(dm::kActionBack);
                } else if (action.getChangePage() == CAction::kGotoPage) {
                    pageAction(m_project->findPage(action.getPage()));
                } else if (action.getChangePage() == CAction::kGotoMainPage) {
                    vesk::P<CPage> main;
                    for (const vesk::P<CPage>& candidate : m_project->getPages())
                        if (candidate->isMain()) {
                            main = candidate;
                            break;
                        }
                    pageAction(main);
                }
                break;
            case CAction::kPlay:
                // If the movie id is not found, select stays null and the button gets no select
                // action.
                if (vesk::P<CMovie> movie = m_project->findMovie(action.getMovieId())) {
                    select = vesk::create<dm::CAction>();
                    select->setType(dm::kActionPlay);
                    select->setInfileId(V(movie->getName()));
                    if (action.getChapter() >= 1) select->setChapter(action.getChapter());
                    run.queue(movie);
                }
                break;
            case CAction::kPlayAll:
                select = vesk::create<dm::CAction>();
                select->setType(dm::kActionPlayAll);
                // Play all names no movie itself, so the project's movies are queued here to make
                // sure that each has an entry.
                for (const vesk::P<CMovie>& movie : m_project->getMovies()) run.queue(movie);
                break;
            default: break;
        }
        if (select) entry->addOnSelect(select);

        button->setVisible(true);
        button->removeStyleFlags(0x100);
        button->setStateName(dvd ? "hover_low" : "hover");
        const wxString png = uniqueFile("tmp.png");
        dm::Rect painted;
        // The picture has the full menu size rather than the button's, so the painted bounds are
        // positions on the menu.
        const wxImage image = renderElement(element, box, m_width, m_height, painted);
        std::unique_ptr<wxOutputStream> file = openOutput(png);
        // The order counts: closing can bring out a late write error, so the stream's last error
        // is read after Close().
        if (!file || !file->IsOk() || !image.SaveFile(*file, wxBITMAP_TYPE_PNG) || !file->Close() ||
            file->GetLastError() != wxSTREAM_NO_ERROR)
            writeFailed(png);
        if (dvd) collectHighlightColours(button->getSkin().get(), colours);
        button->setVisible(false);
        button->removeStyleFlags(0x100);

        auto state = vesk::create<dm::CState>();
        state->setStateName(dm::kStateHover);
        state->setSource(V(wxutil::pathToURI(png)));
        state->setRect(painted);
        entry->addState(state);

        // Pairs each neighbour with the method that records it, so one loop serves the four
        // directions.
        const struct {
            vesk::P<graphics::CGraphicElement> neighbour;
            void (dm::CButton::*add)(const vesk::P<dm::CAction>&);
        } moves[] = {{locator->getLeft(element.get()), &dm::CButton::addOnLeft},
                     {locator->getRight(element.get()), &dm::CButton::addOnRight},
                     {locator->getUp(element.get()), &dm::CButton::addOnUp},
                     {locator->getDown(element.get()), &dm::CButton::addOnDown}};
        for (const auto& move : moves) {
            // A button with no neighbour on that side gets no move there.
            if (!move.neighbour) continue;
            auto go = vesk::create<dm::CAction>();
            go->setType(dm::kActionSelect);
            // Neighbours may come later in the list; their names are already final because
            // describePage set them all beforehand.
            go->setTarget(V(move.neighbour->getName()));
            ((*entry).*move.add)(go);
        }
        out.addButton(entry);
    }
}

}  // namespace authed::data
