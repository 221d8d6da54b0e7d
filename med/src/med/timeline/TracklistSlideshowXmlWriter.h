// The render-description writers of the editor (preview, production and the dialogs' previews) and of
// the transition settings dialog's preview.
#pragma once

#include <wx/colour.h>

#include "med/project/KenBurnsParams.h"
#include "med/timeline/MovieDiscWriterBase.h"

namespace med {

// Pictures and blank slides become renderer filters on one sequence, with an optional fade in at the
// first visual item and fade out at the end; clips are not written.
class CTracklistSlideshowXmlWriter : public CMovieDiscWriterBase {
public:
    CTracklistSlideshowXmlWriter(bool useWriterColour, const wxColour& colour, bool staticBackground,
                                 bool fadeInOut);

    void addVideo(const wxFileName& file, const Cuts& cuts, double start, double sourceStart, double duration,
                  double audioFadeDuration, bool withSound, const vesk::P<IExtraParams>& clipParams) override;
    void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                    double rotation, const wxColour& colour, bool kenBurns, bool shadow, bool autoresizable,
                    const vesk::P<IExtraParams>& kenBurnsParams, const vesk::P<IExtraParams>& cropParams) override;
    void addCredits(const vesk::P<CCreditsWizardResult>& credits, double start, double duration,
                    bool noMusic) override;
    void addEmptyItem(const vesk::P<CEmptyItemData>& data, double duration, double renderStart,
                      double renderDuration, bool autoresizable) override;
    void addRecording(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                      double volumeFactor) override;
    wxString getXml() override;
    wxString getInfileXml() override;
    wxXmlNode* finishInfileXml() override;

    // The movement of Ken Burns pictures that bring none (tests give it a fixed source).
    void setRandomKenBurnsParams(const vesk::P<CKenBurnsRandomParams>& params) { m_randomKenBurns = params; }
    // Where the slides (pictures, blank slides, clips, credits) begin, in seconds, earliest first: a
    // disc's chapters.
    std::vector<double> getSlideStarts() const;

private:
    void firstItemFade(double renderStart, double renderDuration);
    void closingFade();

    std::vector<double> m_slideStarts;
    bool m_fadeInOut;
    bool m_firstVisualItem = true;
    vesk::P<CKenBurnsRandomParams> m_randomKenBurns;
    bool m_useWriterColour;
    wxColour m_colour;
    bool m_staticBackground;
};

// Pictures through the still-picture renderer only, clips piece by piece around their cuts with their
// own sound, and every picture, blank slide and clip piece paired with an audio track.
class CTracklistMovieDiscXmlWriter : public CMovieDiscWriterBase {
public:
    void addVideo(const wxFileName& file, const Cuts& cuts, double start, double sourceStart, double duration,
                  double audioFadeDuration, bool withSound, const vesk::P<IExtraParams>& clipParams) override;
    void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                    double rotation, const wxColour& colour, bool kenBurns, bool shadow, bool autoresizable,
                    const vesk::P<IExtraParams>& kenBurnsParams, const vesk::P<IExtraParams>& cropParams) override;
    void addEmptyItem(const vesk::P<CEmptyItemData>& data, double duration, double renderStart,
                      double renderDuration, bool autoresizable) override;

    // The cuts as pieces (timeline start, source start, length) of a clip: sorted, clamped to the clip,
    // overlaps merged, no piece of zero or negative length.
    struct Piece {
        double start, sourceStart, length;
        bool last;
    };
    static std::vector<Piece> splitClip(const Cuts& cuts, double start, double sourceStart, double duration);

private:
    void addPiece(const wxFileName& file, double start, double sourceStart, double length, double fade,
                  bool withSound);
};

// The blank slide's renderer filter, as both writers make it.
vesk::P<moviedisc::infilexml::CFilter> makeBlankSlideFilter(const vesk::P<CEmptyItemData>& data, double duration);

}  // namespace med
