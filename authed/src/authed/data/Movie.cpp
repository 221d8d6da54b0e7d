/*
 * Implements what the kinds of movie have in common: identity, copying, XML, chapters, the
 * repetition of a movie up to a wanted length and the start of a render request. A concrete movie
 * supplies createPassInfile for one run through its content, and CMovie::createInfile lays such
 * passes end to end. Derived classes call the base writeXml, readXml and assignFrom first and then
 * add their own fields. Render requests take their folders from the one shared path manager, so
 * its paths have to be set before a request is filled. The request receives bare pointers into
 * strings the movie owns, so the movie must outlive its use.
 */
#include "authed/data/Movie.h"

#include <algorithm>
#include <cmath>

#include "authed/data/ValueSets.h"
#include "graphics/Xml.h"
#include "moviedisc/infilexml/TrackItems.h"
#include "vesk/Exception.h"
#include "vesk/Random.h"
#include "wxutil/EditorTexts.h"
#include "wxutil/Utils.h"

namespace {
void createPathManager(vesk::P<authed::data::CPathManager>& out) { out = vesk::create<authed::data::CPathManager>(); }
}  // namespace

VESK_DEFINE_GLOBAL(authed::data::CPathManager, createPathManager)

namespace authed::data {

namespace xml = graphics::xml;
namespace ix = moviedisc::infilexml;

namespace {

// The function-local static is created at the first call and then serves every movie, so all ids
// come from one running sequence.
vesk::CMersenneTwisterRandomNumberGenerator& movieIdGenerator() {
    static vesk::P<vesk::CMersenneTwisterRandomNumberGenerator> generator =
        vesk::create<vesk::CMersenneTwisterRandomNumberGenerator>();
    return *generator;
}

// Dividing by 2^32 gives a fraction below 1, so ids run from 0 to 99998. A draw of 2147483648
// gives 0.5 * 99999 = 49999.5, cut to 49999. Nothing here keeps two movies from drawing the same
// id.
int drawId() { return int(double(movieIdGenerator().nextUInt32()) / 4294967296.0 * 99999.0); }

// Thumbnails go out as JPEG (JNG with alpha) whatever the store's PNG option says.
void storeThumbnails(wxXmlNode* node, graphics::IResourceOutputStore* store, const wxBitmap* thumbnail,
                     const wxBitmap* large) {
    if (!store || (!thumbnail && !large)) return;
    const bool lossless = store->isLossless();
    store->setLossless(false);
    try {
        if (thumbnail) store->storeBitmap(node, "attachment-thumbnail", *thumbnail, wxFileName());
        if (large) store->storeBitmap(node, "attachment-thumbnail-large", *large, wxFileName());
    } catch (...) {
        // The flag belongs to the store, which the caller goes on using, so it is put back on the
        // failing path as well as on the normal one.
        store->setLossless(lossless);
        throw;
    }
    store->setLossless(lossless);
}

// Takes ownership of the raw pointer that loadBitmap returns; a null pointer simply becomes an
// empty unique_ptr.
std::unique_ptr<wxBitmap> takeBitmap(wxBitmap* bitmap) { return std::unique_ptr<wxBitmap>(bitmap); }

// A track shifted by offset and cut at limit; false when it starts after the limit.
bool shiftTrack(ix::CTrack& track, double offset, double limit) {
    // With offset 20 and limit 30, a track at 2 lasting 10 would run from 22 to 32, so it is cut
    // to 8 seconds. A track that starts exactly at the limit is kept with length 0, and a rejected
    // one is left unchanged.
    const double start = track.getStart() + offset;
    if (start > limit) return false;
    if (track.getDuration() + start > limit) track.setDuration(limit - start);
    track.setStart(start);
    return true;
}

}  // namespace

void CEncodable::writeXml(wxXmlNode* node, graphics::IResourceOutputStore*) { xml::appendElement(node, "finished-files"); }

// The copy gets a wxBitmap object of its own, so setting a new thumbnail on either chapter leaves
// the other as it was.
vesk::P<CChapter> CChapter::clone() const {
    vesk::P<CChapter> copy = vesk::create<CChapter>();
    copy->m_timestamp = m_timestamp;
    copy->m_name = m_name;
    if (m_thumbnail) copy->m_thumbnail = std::make_unique<wxBitmap>(*m_thumbnail);
    return copy;
}

void CChapter::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    xml::writeDouble(node, "timestamp", m_timestamp);
    xml::writeString(node, "name", m_name);
    if (!store) return;
    const bool lossless = store->isLossless();
    store->setLossless(false);
    try {
        if (m_thumbnail) store->storeBitmap(node, "attachment-thumbnail", *m_thumbnail, wxFileName());
    } catch (...) {
        store->setLossless(lossless);
        throw;
    }
    store->setLossless(lossless);
}

void CChapter::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    xml::readDouble(node, "timestamp", &m_timestamp);
    xml::readString(node, "name", &m_name);
    wxFileName fileName;
    // With a store the old thumbnail is replaced even when nothing was loaded; without one it
    // stays.
    if (store) m_thumbnail = takeBitmap(store->loadBitmap(node, "attachment-thumbnail", &fileName));
}

CMovie::CMovie() : m_id(drawId()) { graphics::ensureImageHandlers(); }

void CMovie::drawNewId() { m_id = drawId(); }

// Does nothing for null, for an object that is no CMovie and for the movie itself. A thumbnail is
// taken over only if the other movie has one, so an existing picture here can survive the call.
// The id is copied too, and the chapter list ends up pointing at the same CChapter objects as the
// source; clone() separates them afterwards.
void CMovie::assignFrom(CEncodable* otherEncodable) {
    CMovie* other = vesk::dynamicCast<CMovie>(static_cast<vesk::IBase*>(otherEncodable));
    if (!other || other == this) return;
    setTitle(other->m_title);
    if (other->m_thumbnail) m_thumbnail = std::make_unique<wxBitmap>(*other->m_thumbnail);
    if (other->m_largeThumbnail) m_largeThumbnail = std::make_unique<wxBitmap>(*other->m_largeThumbnail);
    m_duration = other->m_duration;
    m_menuEntry = other->m_menuEntry;
    m_minDuration = other->m_minDuration;
    m_audioDuration = other->m_audioDuration;
    m_aspectRatio = other->m_aspectRatio;
    m_width = other->m_width;
    m_height = other->m_height;
    m_id = other->m_id;
    m_treat169 = other->m_treat169;
    m_normalizeAudio = other->m_normalizeAudio;
    m_chapters = other->m_chapters;
}

wxString CMovie::getTypeDisplayName() const {
    switch (getType()) {
        case 0: return med::localizeWx("authed.CMovie.Movie", "Movie File");
        case 1: return med::localizeWx("authed.CMovie.Slideshow", "Slideshow");
        case 2: return med::localizeWx("authed.CMovie.EditedMovie", "Edited Movie");
        case 5: return med::localizeWx("authed.CMovie.Custom", "Custom Movie");
        // Types without a text here, such as 3 and 4, give an empty name unless the derived class
        // overrides this method.
        default: return wxString();
    }
}

// createEmpty picks the concrete class and the virtual assignFrom fills it, derived fields
// included. copyChaptersTo must come last, because assignFrom has just made both movies share
// their chapters. The clone keeps the id of the original; drawNewId gives it another.
vesk::P<CMovie> CMovie::clone() const {
    vesk::P<CMovie> copy = createEmpty();
    copy->assignFrom(const_cast<CMovie*>(this));
    copyChaptersTo(copy.get());
    return copy;
}

// CMovieTheme uses this name as the key of embedded infiles, so movies within one theme need
// different ids to get an infile each.
wxString CMovie::getName() const { return wxString::Format("movie%d", m_id); }

void CMovie::copyChaptersTo(CMovie* target) const {
    // The copies are complete before the target is touched, so a failing clone leaves its chapters
    // alone, and the target may even be this movie.
    std::vector<vesk::P<CChapter>> copies;
    for (const vesk::P<CChapter>& chapter : m_chapters) copies.push_back(chapter->clone());
    target->m_chapters = std::move(copies);
}

// Each round asks for a fresh pass, because shiftTrack changes the tracks in place. With passes of
// 8 seconds and minDuration 20 the offsets are 0, 8 and 16; the third pass is cut to 4 seconds and
// total ends at 20.
vesk::P<ix::CInfile> CMovie::createInfile(double time, double minDuration) {
    vesk::P<ix::CInfile> result = vesk::create<ix::CInfile>();
    vesk::P<ix::CVideoTracklist> video = result->getVideoTracklist();
    vesk::P<ix::CAudioTracklist> audio = result->getAudioTracklist();
    double total = 0;
    double offset = 0;
    if (minDuration > 0) {
        do {
            vesk::P<ix::CInfile> pass = createPassInfile(time);
            if (!pass) throw vesk::CError(vesk::String("the movie gives no infile to repeat"));
            const vesk::P<ix::CVideoTracklist> passVideo = pass->getVideoTracklist();
            for (int32_t i = 0; i < passVideo->getTrackCount(); ++i) {
                vesk::P<ix::CTrack> track = passVideo->getTrack(i);
                if (!shiftTrack(*track, offset, minDuration)) continue;
                // Only video tracks move total, so sound that outlasts the picture does not delay
                // the next pass.
                total = std::max(total, track->getStart() + track->getDuration());
                video->addTrack(track);
            }
            const vesk::P<ix::CAudioTracklist> passAudio = pass->getAudioTracklist();
            for (int32_t i = 0; i < passAudio->getTrackCount(); ++i) {
                vesk::P<ix::CTrack> track = passAudio->getTrack(i);
                ix::CAudio* item = vesk::dynamicCast<ix::CAudio>(track->getItem());
                // Silent pieces are dropped, so a movie without real sound reaches the end with an
                // empty audio list and gets one silent track over the whole length instead of one
                // per pass.
                if (!item || item->isSilent()) continue;
                if (shiftTrack(*track, offset, minDuration)) audio->addTrack(track);
            }
            if (!(total > offset))
                throw vesk::CError(vesk::String("a pass of the movie adds no video length"));
            // The next pass starts where the last video track ended. Since each round must raise
            // total above offset, the loop comes to an end.
            offset = total;
        } while (total < minDuration);
    }
    video->setDuration(total);
    audio->setDuration(total);
    audio->setNormalize(m_normalizeAudio);
    if (audio->isEmpty()) {
        vesk::P<ix::CTrack> silence = vesk::create<ix::CTrack>();
        silence->setStart(0);
        silence->setDuration(minDuration);
        silence->setItem(vesk::create<ix::CSilentAudio>(minDuration));
        audio->addTrack(silence);
    }
    return result;
}

void CMovie::writeXml(wxXmlNode* node, graphics::IResourceOutputStore* store) {
    CEncodable::writeXml(node, store);
    // The type is written for whoever has to choose the class; readXml does not read it back, as
    // the object exists by then.
    xml::writeString(node, "type", movieTypeName(getType()));
    xml::writeString(node, "title", m_title);
    xml::writeDouble(node, "duration", m_duration);
    xml::writeBool(node, "menu-entry", m_menuEntry);
    xml::writeBool(node, "treat-169", m_treat169);
    xml::writeBool(node, "normalizeaudio", m_normalizeAudio);
    xml::writeDouble(node, "min-duration", m_minDuration);
    xml::writeDouble(node, "audio-duration", m_audioDuration);
    xml::writeInt(node, "width", m_width);
    xml::writeInt(node, "height", m_height);
    xml::writeInt(node, "id", m_id);
    xml::writeString(node, "aspect-ratio", aspectRatioToText(m_aspectRatio));
    storeThumbnails(node, store, m_thumbnail.get(), m_largeThumbnail.get());
    if (!m_chapters.empty()) {
        wxXmlNode* chapters = xml::appendElement(node, "chapters");
        for (const vesk::P<CChapter>& chapter : m_chapters) chapter->writeXml(xml::appendElement(chapters, "chapter"), store);
    }
}

void CMovie::readXml(wxXmlNode* node, graphics::IResourceInputStore* store) {
    CEncodable::readXml(node, store);
    xml::readDouble(node, "duration", &m_duration);
    xml::readBool(node, "menu-entry", &m_menuEntry);
    xml::readBool(node, "treat-169", &m_treat169);
    xml::readBool(node, "normalizeaudio", &m_normalizeAudio);
    xml::readDouble(node, "min-duration", &m_minDuration);
    xml::readDouble(node, "audio-duration", &m_audioDuration);
    xml::readInt(node, "width", &m_width);
    xml::readInt(node, "height", &m_height);
    xml::readInt(node, "id", &m_id);
    wxString aspect;
    // Only "4:3" gives 1 and any other text gives 0, while a missing or empty value keeps the
    // present ratio.
    if (xml::readString(node, "aspect-ratio", &aspect) && !aspect.empty()) m_aspectRatio = aspect == "4:3" ? 1 : 0;
    if (store) {
        wxFileName fileName;
        m_thumbnail = takeBitmap(store->loadBitmap(node, "attachment-thumbnail", &fileName));
        m_largeThumbnail = takeBitmap(store->loadBitmap(node, "attachment-thumbnail-large", &fileName));
    }
    wxString title;
    // Sets the field directly, so an override of setTitle does not run while loading.
    if (xml::readString(node, "title", &title)) m_title = title;
    // Emptied first, so reading into a movie that already has chapters replaces them, even when
    // the node has none.
    m_chapters.clear();
    if (wxXmlNode* chapters = xml::findChild(node, "chapters")) {
        for (wxXmlNode* child = chapters->GetChildren(); child; child = child->GetNext()) {
            if (child->GetType() != wxXML_ELEMENT_NODE || child->GetName() != "chapter") continue;
            vesk::P<CChapter> chapter = vesk::create<CChapter>();
            chapter->readXml(child, store);
            m_chapters.push_back(chapter);
        }
    }
}

void CMovie::fillRenderLocations(RenderParameters& block) {
    // Resets the entire block, so callers must fill in their own fields after this call and not
    // before.
    block = RenderParameters{};
    vesk::P<CPathManager> paths = getPathManager();
    const wxFileName locations[4] = {paths->getPath1(), paths->getPath2(), paths->getPath(), paths->getPath6()};
    for (int i = 0; i < 4; ++i) {
        const wxString path = locations[i].GetFullPath();
        m_renderLocations[i] = path.empty() ? std::string("file:///") : wxutil::pathToURI(path).utf8_string();
        block.resources[i] = m_renderLocations[i].c_str();
    }
}

void CPathManager::setPath(int index, const wxFileName& path) {
    // Indexes count from 1 while the array counts from 0: index 6 lands in m_paths[5]. Anything
    // outside 1 to 6 is ignored.
    if (index >= 1 && index <= 6) m_paths[index - 1] = path;
}

void CPathManager::setPaths(const wxFileName& filter, const wxFileName& animations, const wxFileName& themes,
                            const wxFileName& downloadedThemes) {
    m_paths[0] = filter;
    m_paths[1] = animations;
    m_paths[2] = themes;
    // Downloaded themes go to slot 5, which getPath6 reads; slots 3 and 4 keep what they had.
    m_paths[5] = downloadedThemes;
}

// Everyone gets the same object, so paths set once at start reach fillRenderLocations and
// CMovieTheme::getMinDuration.
vesk::P<CPathManager> getPathManager() { return vesk::getGlobal<CPathManager>(); }

}  // namespace authed::data
