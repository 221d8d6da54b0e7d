/*
 * Collects a movie description as tracks on a video and an audio list and turns it into XML on
 * request. Each add method builds an item, wraps it in a track with an index, start and duration,
 * and appends it; overlays draw their indexes from a shared running counter. Audio files and
 * credits also push the total duration forward. The three read-outs first run completeDescription,
 * which stamps that total on the lists and fills the end of the audio with silence, so the items
 * must be added before. Either list can be removed altogether, which is why the add methods test
 * for null.
 */
#include "med/timeline/MovieDiscWriterBase.h"

#include <cmath>

#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "brm/discmenuxml/DiscMenu.h"
#include "graphics/Resources.h"
#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/PluginItem.h"
#include "med/project/CreditsWizardResult.h"
#include "med/timeline/RenderingHelpers.h"
#include "wxutil/Utils.h"

namespace med {

namespace mi = moviedisc::infilexml;

namespace {
constexpr double kNearlyZero = 0.0001;
// One below the first overlay index of 10000000, so the fades and special filters that go with the
// credits carry a higher index than the credits track.
constexpr int32_t kCreditsTrackIndex = 9999999;

vesk::String text(const wxString& value) { return fromWx(value); }
}  // namespace

CMovieDiscWriterBase::CMovieDiscWriterBase() : m_infile(vesk::create<mi::CInfile>()) {
    m_infile->getVideoTracklist()->setListId(vesk::String(u"movietrack0"));
    m_infile->getAudioTracklist()->setListId(vesk::String(u"audiotrack0"));
}

wxString CMovieDiscWriterBase::descriptorPath(const vesk::P<CPluginItem>& item) {
    if (!item) return wxString();
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    wxFileName file = item->getSourceFile();
    const bool filter = dynamic_cast<CFilterItem*>(item.get()) != nullptr;
    // The base folder depends on the item's class, and the path is written with forward slashes: a
    // filter stored as sub\a.xml under the filter folder becomes sub/a.xml.
    file.MakeRelativeTo((filter ? app->getFilterDir() : app->getAnimationsDir()).GetPath());
    return file.GetFullPath(wxPATH_UNIX);
}

wxString CMovieDiscWriterBase::specialPath(int specialUse) {
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    const vesk::P<CPluginManager>& catalogue = app->getPluginManager();
    return catalogue ? descriptorPath(catalogue->getSpecialItem(specialUse)) : wxString();
}

vesk::P<graphics::CGraphicDocument> CMovieDiscWriterBase::withRoomForTheirTexts(
    const vesk::P<graphics::CGraphicDocument>& page) {
    // A page saved with boxes shorter than their texts, or one the user made smaller, shows every line in the
    // movie: a copy's texts take the room the credits wizard gives them, and what follows moves down.
    if (!page) return page;
    // Growing the boxes changes the elements, so it is done on a clone and the user's page keeps
    // its layout. The page is 100 units wide and its height follows from the aspect ratio: a ratio
    // of 2 gives 50.
    vesk::P<graphics::CGraphicDocument> copy = page->clone();
    graphics::growTextsToFit(*copy, 0, 1, graphics::CRectD(0, 0, 100, 100 / projectAspectRatio()));
    return copy;
}

wxString CMovieDiscWriterBase::documentText(const vesk::P<graphics::CGraphicDocument>& document) {
    wxXmlDocument xml;
    // The XML document owns this node from SetRoot on, so it is not deleted here. A null graphic
    // document still yields valid text, an empty root element.
    auto* root = new wxXmlNode(wxXML_ELEMENT_NODE, "graphicdocument");
    xml.SetRoot(root);
    if (document) {
        auto store = vesk::create<graphics::CBase64Resources>();
        store->setReferenceExistingFiles(true);
        document->writeXml(root, store.get());
    }
    wxStringOutputStream out;
    xml.Save(out, 1);
    const wxScopedCharBuffer bytes = out.GetString().utf8_str();
    return wxString::FromUTF8(graphics::encodeBase64(bytes.data(), bytes.length()));
}

wxString CMovieDiscWriterBase::uriText(const wxFileName& file) { return wxutil::pathToURI(file.GetFullPath()); }

wxString CMovieDiscWriterBase::htmlColour(const wxColour& colour) {
    // An unset colour is written as black, so the attribute always holds a valid HTML colour.
    return colour.IsOk() ? colour.GetAsString(wxC2S_HTML_SYNTAX) : wxString("#000000");
}

void CMovieDiscWriterBase::appendVideo(const vesk::P<mi::CTrack>& track) {
    // After clearVideoTracks(true) there is no list any more, and the track is dropped without an
    // error.
    if (m_infile->getVideoTracklist()) m_infile->getVideoTracklist()->addTrack(track);
}

void CMovieDiscWriterBase::appendAudio(const vesk::P<mi::CTrack>& track) {
    if (m_infile->getAudioTracklist()) m_infile->getAudioTracklist()->addTrack(track);
}

void CMovieDiscWriterBase::addFadeTrack(double start, double duration, bool fadeIn, bool alphaFade) {
    if (!m_infile->getVideoTracklist()) return;
    auto filter = vesk::create<mi::CFilter>(duration, text(specialPath(100)));
    filter->addStringParameter(vesk::String(u"fadein"), vesk::String(fadeIn ? u"true" : u"false"));
    filter->addStringParameter(vesk::String(u"alphafade"), vesk::String(alphaFade ? u"true" : u"false"));
    auto track = vesk::create<mi::CTrack>(m_overlayTrackIndex, start, duration);
    track->setItem(filter);
    appendVideo(track);
}

void CMovieDiscWriterBase::addSpecialFilterTrack(double start, double duration) {
    if (!m_infile->getVideoTracklist()) return;
    auto track = vesk::create<mi::CTrack>(m_overlayTrackIndex, start, duration);
    track->setItem(vesk::create<mi::CFilter>(duration, text(specialPath(102))));
    appendVideo(track);
}

vesk::P<mi::CAudio> CMovieDiscWriterBase::makeAudio(const wxFileName& file, double duration) {
    auto audio = vesk::create<mi::CAudio>(0.0, duration, text(uriText(file)));
    audio->setFadeIn(1.0);
    audio->setFadeOut(1.0);
    return audio;
}

void CMovieDiscWriterBase::addAudioFile(const wxFileName& file, double start, double duration) {
    // The total grows even if the audio list has been removed. Each file then takes the next index
    // of its own series: the first gets -100000, the second -99999.
    growTotal(start + duration);
    auto track = vesk::create<mi::CTrack>(m_secondTrackIndex++, start, duration);
    track->setItem(makeAudio(file, duration));
    appendAudio(track);
}

// Holding a reference here keeps the object alive along with the writer, even after the caller
// lets go of its own.
void CMovieDiscWriterBase::keepObject(const vesk::P<vesk::IBase>& object) { m_kept.push_back(object); }

void CMovieDiscWriterBase::addTransition(const vesk::P<CPluginItem>& transition, double start, double duration,
                                         bool, bool, int trackIndex) {
    // A transition of practically no length, such as 0.00005, is left out rather than written as
    // an empty filter.
    if (!transition || std::fabs(duration) < kNearlyZero) return;
    auto filter = vesk::create<mi::CFilter>(duration, text(descriptorPath(transition)));
    if (vesk::P<IExtraParams> params = transition->getParams()) params->addToFilter(filter.get());
    auto track = vesk::create<mi::CTrack>(trackIndex, start, duration);
    track->setItem(filter);
    appendVideo(track);
}

void CMovieDiscWriterBase::addMusic(const wxFileName&, double, double, double) {}

vesk::P<graphics::CGraphicDocument> CMovieDiscWriterBase::withoutThemePrompts(
    const vesk::P<graphics::CGraphicDocument>& document) {
    if (!document) return document;
    vesk::P<graphics::CGraphicDocument> shown;
    // The loop counts over the untouched original, and the clone is made only at the first prompt.
    // Each removal shifts the clone's later elements down by one, which the index below makes up
    // for: with prompts at 1 and 3 of five elements, the first removal uses 1 - (5 - 5) = 1 and
    // the second 3 - (5 - 4) = 2.
    for (int i = 0; i < document->getCount(); ++i) {
        auto* text = dynamic_cast<graphics::CGraphicText*>(document->getElement(i).get());
        if (!text || !isThemePrompt(text->getPlainText())) continue;
        if (!shown) shown = document->clone();
        // The copy holds the same elements in the same order.
        shown->removeElement(shown->getElement(i - (document->getCount() - shown->getCount())));
    }
    return shown ? shown : document;
}

void CMovieDiscWriterBase::addSubtitle(int, const vesk::P<graphics::CGraphicDocument>& document, double from,
                                       double duration, double fade, int) {
    if (!m_infile->getVideoTracklist()) return;
    // A theme's prompt the user never filled in is the editor's, not the movie's.
    const vesk::P<graphics::CGraphicDocument> shown = withoutThemePrompts(document);
    // Only a document that consisted entirely of prompts is skipped. One that had no elements to
    // begin with, or a null one, still gets its track.
    if (document && document->getCount() > 0 && shown->getCount() == 0) return;
    auto filter = vesk::create<mi::CSubtitleFilter>(duration);
    filter->setSource(text(specialPath(101)));
    filter->setPluginData(text(documentText(shown)));
    auto track = vesk::create<mi::CTrack>(m_overlayTrackIndex, from, duration);
    track->setItem(filter);
    appendVideo(track);
    // Each subtitle uses up three overlay indexes, with or without fades: the first has its text
    // at 10000000, both fades at 10000001 and the special filter at 10000002, and the next
    // subtitle starts at 10000003. Without these steps the tracks would share one index while
    // overlapping in time.
    ++m_overlayTrackIndex;
    if (fade > 0) {
        addFadeTrack(from, fade, true, true);
        // The fade-out ends together with the subtitle: from 10 with a duration of 5 and a fade of
        // 1, the fades cover 10 to 11 and 14 to 15.
        addFadeTrack(from + duration - fade, fade, false, true);
    }
    ++m_overlayTrackIndex;
    addSpecialFilterTrack(from, duration);
    ++m_overlayTrackIndex;
}

void CMovieDiscWriterBase::addCredits(const vesk::P<CCreditsWizardResult>& credits, double start, double duration,
                                      bool) {
    // Done before the checks, so the time set aside for credits counts towards the movie's length
    // even when no credits or no video list exist.
    growTotal(start + duration);
    if (!credits || !m_infile->getVideoTracklist()) return;
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    auto filter = vesk::create<mi::CCreditsFilter>(duration);
    const int background = credits->getBackground();
    // The order matches the background numbers 0 to 2; every other number, including 3, is written
    // as transparent. An image path is added only for 0.
    static const char* const kBackgrounds[] = {"bt_image", "bt_singlecolor", "bt_gradient"};
    CExtraParamsImpl params;
    params.add(vesk::create<CExtraParamsURIValue>("skinpath", app->getSkinDir()));
    params.add(vesk::create<CExtraParamsStringValue>(
        "backgroundtype", background >= 0 && background <= 2 ? kBackgrounds[background] : "bt_transparent"));
    params.add(vesk::create<CExtraParamsStringValue>(
        "direction", credits->getDirection() == 1 ? "cd_topToBottom" : "cd_bottomToTop"));
    params.add(vesk::create<CExtraParamsStringValue>("type", credits->getType() == 1 ? "ct_fading" : "ct_scrolling"));
    params.add(vesk::create<CExtraParamsStringValue>("color", htmlColour(credits->getColor())));
    if (background == 0) params.add(vesk::create<CExtraParamsURIValue>("imagepath", credits->getImageUri()));
    params.addToFilter(filter.get());
    // The filter gets one block of plugin data per credits page, in page order.
    for (int i = 0; i < credits->getDocumentCount(); ++i)
        filter->addPluginData(text(documentText(withRoomForTheirTexts(credits->getDocument(i)))));
    auto track = vesk::create<mi::CTrack>(kCreditsTrackIndex, start, duration);
    track->setItem(filter);
    appendVideo(track);
    // Background 3 gets the special filter in place of fades. The others fade over one second at
    // each end, if asked for and only for positions 0 and 1: credits from 60 with a duration of 8
    // fade in from 60 to 61 and out from 67 to 68. The overlay index is not advanced here.
    if (background == 3) {
        addSpecialFilterTrack(start, duration);
    } else if (credits->getFadeInOut() && (credits->getPosition() == 0 || credits->getPosition() == 1)) {
        addFadeTrack(start + duration - 1.0, 1.0, false, false);
        addFadeTrack(start, 1.0, true, false);
    }
}

void CMovieDiscWriterBase::addMusicEffect(const wxFileName& file, double from, double duration, bool,
                                          const wxString&, const wxString&) {
    addSoundTrack(file, from, duration);
}

void CMovieDiscWriterBase::addRecording(const wxFileName& file, double from, double duration, bool, double) {
    addSoundTrack(file, from, duration);
}

void CMovieDiscWriterBase::addMusicItem(const wxFileName& file, double from, double duration, bool, double) {
    addSoundTrack(file, from, duration);
}

// Sound effects, recordings and music items all end up here with index 0. Unlike addAudioFile,
// this does not extend the total duration, so a sound running past the end does not lengthen the
// movie by itself.
void CMovieDiscWriterBase::addSoundTrack(const wxFileName& file, double from, double duration) {
    if (!m_infile->getAudioTracklist()) return;
    auto audio = makeAudio(file, duration);
    auto track = vesk::create<mi::CTrack>(0, from, duration);
    track->setItem(audio);
    appendAudio(track);
    m_lastAudio = audio;
}

// Removing drops the list itself, and later video additions are then ignored; clearing keeps an
// empty list that can be filled again. Neither resets the total duration or the track indexes.
void CMovieDiscWriterBase::clearVideoTracks(bool remove) {
    if (remove)
        m_infile->removeVideoTracklist();
    else if (m_infile->getVideoTracklist())
        m_infile->getVideoTracklist()->clearTracks();
}

void CMovieDiscWriterBase::clearAudioTracks(bool remove) {
    if (remove)
        m_infile->removeAudioTracklist();
    else if (m_infile->getAudioTracklist())
        m_infile->getAudioTracklist()->clearTracks();
    // Forgotten along with the tracks, so that getXml does not set a fade on an item that is no
    // longer in the description.
    m_lastAudio = nullptr;
}

void CMovieDiscWriterBase::addClosingSilence() {
    const vesk::P<mi::CAudioTracklist> audio = m_infile->getAudioTracklist();
    if (!audio) return;
    double audioEnd = 0.0;
    // Tracks may overlap and need not be in time order, so the latest end is searched for over all
    // of them.
    for (int32_t i = 0; i < audio->getTrackCount(); ++i) {
        const vesk::P<mi::CTrack> track = audio->getTrack(i);
        audioEnd = std::max(audioEnd, track->getStart() + track->getDuration());
    }
    // This also makes repeated read-outs harmless: the silence added the first time reaches the
    // total, so a second call finds nothing left to fill.
    if (m_totalDuration <= audioEnd) return;
    // The silence starts one second before the last sound ends and runs to the total. With sound
    // up to 20 in a movie of 30 it starts at 19 and lasts 11; with an empty list it starts at -1
    // and lasts 31. Both end at 30.
    const double start = audio->isEmpty() ? -1.0 : audioEnd - 1.0;
    auto track = vesk::create<mi::CTrack>(m_backgroundTrackIndex, start, m_totalDuration - audioEnd + 1.0);
    track->setItem(vesk::create<mi::CSilentAudio>(0.1));
    audio->addTrack(track);
}

void CMovieDiscWriterBase::completeDescription() {
    if (m_infile->getVideoTracklist()) m_infile->getVideoTracklist()->setDuration(m_totalDuration);
    if (m_infile->getAudioTracklist()) {
        m_infile->getAudioTracklist()->setDuration(m_totalDuration);
        // Must follow the last change to the total, since the length of the silence is worked out
        // from it.
        addClosingSilence();
    }
}

wxString CMovieDiscWriterBase::getInfileXml() {
    completeDescription();
    return toWx(mi::toXmlText(m_infile.get(), vesk::String(u"infile")));
}

wxXmlNode* CMovieDiscWriterBase::finishInfileXml() {
    completeDescription();
    // The node tree is obtained by writing the description as text and parsing that text again.
    const wxString textValue = toWx(mi::toXmlText(m_infile.get(), vesk::String(u"infile")));
    wxStringInputStream in(textValue);
    wxXmlDocument document;
    {
        // Keeps wxWidgets from reporting a parse error to the user; the caller learns of it
        // through the null result.
        wxLogNull quiet;
        if (!document.Load(in, "UTF-8") || !document.GetRoot()) return nullptr;
    }
    // Detaching passes ownership to the caller, who has to delete the node; otherwise the local
    // document would destroy it on return.
    return document.DetachRoot();
}

wxString CMovieDiscWriterBase::getXml() {
    completeDescription();
    if (m_lastAudio) m_lastAudio->setFadeOut(1.0);
    namespace dm = brm::discmenuxml;
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    auto content = vesk::create<dm::CContent>();
    const vesk::P<dm::CDisplaySettings> display = content->getDisplaySettings();
    const int32_t discFormat = app->getDiscFormat();
    // Only known values are passed on. With any other disc format, aspect mode or video norm, the
    // setting stays as the new content object has it.
    if (discFormat == 0 || discFormat == 1) display->setFormat(discFormat == 0 ? dm::kFormatDvd : dm::kFormatMiniDvd);
    if (app->getAspectMode() == 1) display->setAspect(dm::kAspect16To9);
    if (app->getAspectMode() == 2) display->setAspect(dm::kAspect4To3);
    if (app->getVideoNorm() == 1) display->setDisplayFormat(dm::kDisplayPal);
    if (app->getVideoNorm() == 2) display->setDisplayFormat(dm::kDisplayNtsc);
    auto entry = vesk::create<dm::CInfile>();
    entry->setId(vesk::String(u"slideshow"));
    entry->setInfile(m_infile);
    content->getInfiles()->add(entry);
    return toWx(content->toXmlText());
}

void CMovieDiscWriterBase::setStreams(const vesk::P<vesk::IBase>& first, const vesk::P<vesk::IBase>& second) {
    m_firstStream = first;
    m_secondStream = second;
}

void CMovieDiscWriterBase::setFlags(bool first, bool second, bool third, bool fourth) {
    m_flags[0] = first, m_flags[1] = second, m_flags[2] = third, m_flags[3] = fourth;
}

}  // namespace med
