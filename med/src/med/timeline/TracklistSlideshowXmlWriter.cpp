/*
 * Turns the items of a slide show into the tracks and filters of the movie's XML, with one writer
 * for the editor and one for the transition preview. The editor's writer gives slides and
 * recordings tracks of their own, records where slides start and can add fades at the beginning,
 * before credits and at the end. The preview's writer puts a video and a sound track under a
 * shared index for each slide or clip piece and splits clips around their cuts. Items have to be
 * added before the XML is requested, because the closing fade is placed by the total duration
 * reached so far.
 */
#include "med/timeline/TracklistSlideshowXmlWriter.h"

#include <algorithm>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/controls/TimelineItems.h"
#include "med/project/CreditsWizardResult.h"

namespace med {

namespace mi = moviedisc::infilexml;

namespace {
// Starts closer together than this are one start, and cuts, pieces or fades shorter than this
// count as none.
constexpr double kNearlyZero = 0.0001;
}

// Shared by both writers. Null data gives a black slide with an empty background type, as does any
// type other than 0 and 1 apart from the colour. The application object must exist, as its skin
// directory is read without a test.
vesk::P<mi::CFilter> makeBlankSlideFilter(const vesk::P<CEmptyItemData>& data, double duration) {
    const vesk::P<CDivadAvidavApp> app = vesk::getGlobal<CDivadAvidavApp>();
    auto filter = vesk::create<mi::CFilter>(duration, fromWx(CMovieDiscWriterBase::specialPath(106)));
    const int type = data ? data->getType() : -1;
    filter->addStringParameter(vesk::String(u"skinpath"),
                               fromWx(CMovieDiscWriterBase::uriText(wxFileName::DirName(app->getSkinDir().GetPath()))));
    filter->addStringParameter(vesk::String(u"backgroundType"),
                               fromWx(type == 0 ? "bt_singlecolor" : type == 1 ? "bt_gradient" : ""));
    filter->addStringParameter(vesk::String(u"color"),
                               fromWx(CMovieDiscWriterBase::htmlColour(data ? data->getColour() : *wxBLACK)));
    return filter;
}

// ---- the editor's writer

CTracklistSlideshowXmlWriter::CTracklistSlideshowXmlWriter(bool useWriterColour, const wxColour& colour,
                                                           bool staticBackground, bool fadeInOut)
    : m_fadeInOut(fadeInOut),
      m_randomKenBurns(vesk::create<CKenBurnsRandomParams>()),
      m_useWriterColour(useWriterColour),
      m_colour(colour),
      m_staticBackground(staticBackground) {}

// The clip itself is left out of the movie, its time is not: it shows black there, and a show of clips alone
// still has a length to produce.
void CTracklistSlideshowXmlWriter::addVideo(const wxFileName&, const Cuts&, double start, double, double duration,
                                            double, bool, const vesk::P<IExtraParams>&) {
    growTotal(start + duration);
    // Clips count as slide starts although they get no track here.
    m_slideStarts.push_back(start);
}

std::vector<double> CTracklistSlideshowXmlWriter::getSlideStarts() const {
    std::vector<double> starts = m_slideStarts;
    // std::unique compares neighbours only, so the sort has to come first; it also keeps b - a
    // from being negative. Starts of 5, 0 and 5.00005 come out as 0 and 5.
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end(), [](double a, double b) { return b - a < kNearlyZero; }),
                 starts.end());
    return starts;
}

// A slide shorter than a second is faded over its whole length: 0.6 gives 0.6, 5 gives 1. The flag
// is cleared even when fades are off. Clips do not come through here, so the first picture or
// blank slide after a clip still counts as the first.
void CTracklistSlideshowXmlWriter::firstItemFade(double renderStart, double renderDuration) {
    if (m_fadeInOut && m_firstVisualItem) addFadeTrack(renderStart, std::min(renderDuration, 1.0), true, false);
    m_firstVisualItem = false;
}

void CTracklistSlideshowXmlWriter::addPicture(const wxFileName& file, double, double renderStart,
                                              double renderDuration, double rotation, const wxColour& colour,
                                              bool kenBurns, bool shadow, bool,
                                              const vesk::P<IExtraParams>& kenBurnsParams,
                                              const vesk::P<IExtraParams>& cropParams) {
    growTotal(renderStart + renderDuration);
    m_slideStarts.push_back(renderStart);
    // An invalid colour is left out of the test, as its components mean nothing, and the shadow
    // stays as asked.
    if (colour.IsOk() && colour.Red() == 0 && colour.Green() == 0 && colour.Blue() == 0) shadow = false;
    // The index moves on with each slide, so no two slides written here share a track.
    auto track = vesk::create<mi::CTrack>(m_secondTrackIndex++, renderStart, renderDuration);
    auto filter = vesk::create<mi::CFilter>(renderDuration, fromWx(specialPath(kenBurns ? 3 : 2)));
    CExtraParamsImpl params;
    params.add(vesk::create<CExtraParamsBooleanValue>("enableshadow", shadow));
    params.add(vesk::create<CExtraParamsFloatValue>("rotation", rotation));
    params.add(vesk::create<CExtraParamsStringValue>("color", htmlColour(m_useWriterColour ? m_colour : colour)));
    params.add(vesk::create<CExtraParamsBooleanValue>("usestaticbackground", m_staticBackground));
    params.add(vesk::create<CExtraParamsURIValue>("first", file));
    params.addToFilter(filter.get());
    // Given parameters win and are written even when kenBurns is false; the random ones step in
    // only when the effect is wanted and none were given.
    if (kenBurnsParams)
        kenBurnsParams->addToFilter(filter.get());
    else if (kenBurns && m_randomKenBurns)
        m_randomKenBurns->addToFilter(filter.get());
    if (cropParams) cropParams->addToFilter(filter.get());
    track->setItem(filter);
    appendVideo(track);
    firstItemFade(renderStart, renderDuration);
}

void CTracklistSlideshowXmlWriter::addEmptyItem(const vesk::P<CEmptyItemData>& data, double, double renderStart,
                                                double renderDuration, bool) {
    growTotal(renderStart + renderDuration);
    m_slideStarts.push_back(renderStart);
    auto track = vesk::create<mi::CTrack>(m_secondTrackIndex++, renderStart, renderDuration);
    track->setItem(makeBlankSlideFilter(data, renderDuration));
    appendVideo(track);
    firstItemFade(renderStart, renderDuration);
}

void CTracklistSlideshowXmlWriter::addCredits(const vesk::P<CCreditsWizardResult>& credits, double start,
                                              double duration, bool noMusic) {
    CMovieDiscWriterBase::addCredits(credits, start, duration, noMusic);
    // Null credits add neither a start nor a fade.
    if (credits) m_slideStarts.push_back(start);
    // The fade fills the second before the credits: with a start of 20 it runs from 19 to 20.
    // Credits starting at 1 or earlier have no room for it and get none.
    if (m_fadeInOut && credits && credits->getBackground() != 3 && start - 1.0 > 0)
        addFadeTrack(start - 1.0, 1.0, false, false);
}

// Lengthens the movie if needed but records no slide start, since a recording is sound only.
void CTracklistSlideshowXmlWriter::addRecording(const wxFileName& file, double from, double duration, bool,
                                                double) {
    growTotal(from + duration);
    auto track = vesk::create<mi::CTrack>(m_secondTrackIndex++, from, duration);
    track->setItem(makeAudio(file, duration));
    appendAudio(track);
}

// Needs the final total, so it runs when the output is requested: a total of 12 puts the fade at
// 11 to 12. Each call appends another track while fades are on.
void CTracklistSlideshowXmlWriter::closingFade() {
    if (m_fadeInOut) addFadeTrack(m_totalDuration - 1.0, 1.0, false, false);
}

wxString CTracklistSlideshowXmlWriter::getXml() {
    closingFade();
    return CMovieDiscWriterBase::getXml();
}

wxString CTracklistSlideshowXmlWriter::getInfileXml() {
    closingFade();
    return CMovieDiscWriterBase::getInfileXml();
}

wxXmlNode* CTracklistSlideshowXmlWriter::finishInfileXml() {
    closingFade();
    return CMovieDiscWriterBase::finishInfileXml();
}

// ---- the transition preview's writer

void CTracklistMovieDiscXmlWriter::addPicture(const wxFileName& file, double, double renderStart,
                                              double renderDuration, double rotation, const wxColour&, bool, bool,
                                              bool, const vesk::P<IExtraParams>&, const vesk::P<IExtraParams>&) {
    growTotal(renderStart + renderDuration);
    // Picture and sound use the same index and the same span; the index moves on only after both
    // have been appended.
    auto video = vesk::create<mi::CTrack>(m_backgroundTrackIndex, renderStart, renderDuration);
    auto sound = vesk::create<mi::CTrack>(m_backgroundTrackIndex, renderStart, renderDuration);
    auto filter = vesk::create<mi::CFilter>(renderDuration, fromWx(specialPath(2)));
    CExtraParamsImpl params;
    params.add(vesk::create<CExtraParamsURIValue>("first", file));
    params.add(vesk::create<CExtraParamsFloatValue>("rotation", rotation));
    params.addToFilter(filter.get());
    video->setItem(filter);
    // A picture has no sound of its own, so silence of the same length fills its place on the
    // sound track.
    auto silence = vesk::create<mi::CSilentAudio>(renderDuration);
    sound->setItem(silence);
    m_lastAudio = silence;
    appendVideo(video);
    appendAudio(sound);
    ++m_backgroundTrackIndex;
}

void CTracklistMovieDiscXmlWriter::addEmptyItem(const vesk::P<CEmptyItemData>& data, double, double renderStart,
                                                double renderDuration, bool) {
    growTotal(renderStart + renderDuration);
    ++m_secondTrackIndex;
    auto video = vesk::create<mi::CTrack>(m_backgroundTrackIndex, renderStart, renderDuration);
    auto sound = vesk::create<mi::CTrack>(m_backgroundTrackIndex, renderStart, renderDuration);
    video->setItem(makeBlankSlideFilter(data, renderDuration));
    auto silence = vesk::create<mi::CSilentAudio>(renderDuration);
    sound->setItem(silence);
    m_lastAudio = silence;
    appendVideo(video);
    appendAudio(sound);
    ++m_backgroundTrackIndex;
}

// Cuts shorten the source, not the timeline: the pieces follow each other without gaps until
// duration is used up. With start 10, sourceStart 2, duration 8 and cuts 4 to 5 and 7 to 9, the
// pieces play source 2 to 4 at 10, 5 to 7 at 12 and 9 to 13 at 14.
std::vector<CTracklistMovieDiscXmlWriter::Piece> CTracklistMovieDiscXmlWriter::splitClip(const Cuts& given,
                                                                                        double start,
                                                                                        double sourceStart,
                                                                                        double duration) {
    // Cuts in source order, each from before to, overlapping ones joined.
    Cuts cuts;
    for (auto [from, to] : given) {
        // Drops empty and reversed cuts; written as a negation, it drops NaN as well.
        if (!(to - from > kNearlyZero)) continue;
        cuts.emplace_back(from, to);
    }
    std::sort(cuts.begin(), cuts.end());
    Cuts merged;
    for (const auto& cut : cuts) {
        // Cuts that merely touch are joined too: 2 to 4 and 4 to 6 become 2 to 6. This relies on
        // the sort above.
        if (!merged.empty() && cut.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, cut.second);
        else
            merged.push_back(cut);
    }
    std::vector<Piece> pieces;
    double source = sourceStart, timeline = start, remaining = duration;
    for (const auto& [from, to] : merged) {
        // The clip's time is used up, so the cuts that follow lie beyond its end.
        if (remaining <= kNearlyZero) break;
        if (to <= source) continue;  // before the clip's start
        // Negative when the cut began before the current source position, as a cut 1 to 3 does for
        // a clip from 2; no piece is made then and the source just moves on to 3.
        const double length = std::min(from - source, remaining);
        if (length > kNearlyZero) {
            pieces.push_back({timeline, source, length, false});
            timeline += length;
            remaining -= length;
        }
        source = std::max(source, to);
    }
    // What plays after the last cut, or the whole clip when no cut falls into it.
    if (remaining > kNearlyZero) pieces.push_back({timeline, source, remaining, false});
    // Marks the one piece that gets the clip's fade. A duration of zero gives no pieces and so no
    // tracks.
    if (!pieces.empty()) pieces.back().last = true;
    return pieces;
}

void CTracklistMovieDiscXmlWriter::addVideo(const wxFileName& file, const Cuts& cuts, double start,
                                            double sourceStart, double duration, double fade, bool withSound,
                                            const vesk::P<IExtraParams>&) {
    // Inner pieces are given a fade of 0, which addPiece takes as no fade.
    for (const Piece& piece : splitClip(cuts, start, sourceStart, duration))
        addPiece(file, piece.start, piece.sourceStart, piece.length, piece.last ? fade : 0.0, withSound);
}

void CTracklistMovieDiscXmlWriter::addPiece(const wxFileName& file, double start, double sourceStart,
                                            double length, double fade, bool withSound) {
    growTotal(start + length);
    const vesk::String source = fromWx(uriText(file));
    auto video = vesk::create<mi::CTrack>(m_backgroundTrackIndex, start, length);
    auto sound = vesk::create<mi::CTrack>(m_backgroundTrackIndex, start, length);
    video->setItem(vesk::create<mi::CVideo>(sourceStart, length, source));
    // The two branches have different pointer types, so the silent one is converted to the common
    // base for the conditional to compile.
    vesk::P<mi::CAudio> audio = withSound ? vesk::create<mi::CAudio>(sourceStart, length, source)
                                          : vesk::P<mi::CAudio>(vesk::create<mi::CSilentAudio>(length));
    const bool noFade = fade < kNearlyZero;
    // The first clip piece of this writer takes 1.0 here whatever its fade is. With a fade of 2, a
    // first piece that is also the last gets 1.0 in and 2 out, while a later last piece gets 2 for
    // both.
    audio->setFadeIn(m_noClipPieceYet || noFade ? 1.0 : fade);
    audio->setFadeOut(noFade ? 1.0 : fade);
    sound->setItem(audio);
    m_lastAudio = audio;
    appendVideo(video);
    if (!vesk::getGlobal<CDivadAvidavApp>()->getMusicEnabled()) appendAudio(sound);
    ++m_backgroundTrackIndex;
    m_noClipPieceYet = false;
}

}  // namespace med
