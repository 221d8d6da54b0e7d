// What the render-description writers share: an infile movie description with a video and an audio
// track list, filled by the time line's items and read once, as text, as a node tree or wrapped in a
// disc menu description.
#pragma once

#include <cstdint>
#include <vector>

#include "med/project/TracklistWriter.h"
#include "moviedisc/infilexml/Infile.h"
#include "moviedisc/infilexml/TrackItems.h"

namespace med {

class CMovieDiscWriterBase : public vesk::CObject, public virtual ITracklistWriter {
public:
    CMovieDiscWriterBase();

    virtual void addAudioFile(const wxFileName& file, double start, double duration);
    virtual void keepObject(const vesk::P<vesk::IBase>& object);

    void addTransition(const vesk::P<CPluginItem>& transition, double start, double duration, bool autoresizable,
                       bool manualTransition, int trackIndex) override;
    void addMusic(const wxFileName& file, double fromPosition, double duration, double volumeFactor) override;
    void addSubtitle(int specialUse, const vesk::P<graphics::CGraphicDocument>& document, double fromPosition,
                     double duration, double fadeDuration, int order) override;
    void addCredits(const vesk::P<CCreditsWizardResult>& credits, double start, double duration,
                    bool noMusic) override;
    void addMusicEffect(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                        const wxString& textId, const wxString& defaultText) override;
    void addRecording(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                      double volumeFactor) override;
    void addMusicItem(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                      double volumeFactor) override;
    void clearVideoTracks(bool remove) override;
    void clearAudioTracks(bool remove) override;
    double getDuration() override { return m_totalDuration; }
    wxString getXml() override;
    wxString getInfileXml() override;
    void setStreams(const vesk::P<vesk::IBase>& first, const vesk::P<vesk::IBase>& second) override;
    void setFlags(bool first, bool second, bool third, bool fourth) override;
    wxXmlNode* finishInfileXml() override;

    vesk::P<moviedisc::infilexml::CInfile> getInfile() const { return m_infile; }

    // The renderer's descriptor path of a catalogue item: relative to the filter folder for filters,
    // else to the transition folder. Empty for a null item.
    static wxString descriptorPath(const vesk::P<CPluginItem>& item);
    // The descriptor path of the catalogue's item of that special use.
    static wxString specialPath(int specialUse);
    // The document as the subtitle and credits renderers read it: its XML (pictures whose file exists
    // by name) in UTF-8, as unpadded Base64.
    static wxString documentText(const vesk::P<graphics::CGraphicDocument>& document);
    // A credits page as the movie shows it: every text with room for all its lines.
    static vesk::P<graphics::CGraphicDocument> withRoomForTheirTexts(const vesk::P<graphics::CGraphicDocument>& page);
    // The document as a movie shows it: without the theme's prompts the user never filled in (the same
    // document when it holds none).
    static vesk::P<graphics::CGraphicDocument> withoutThemePrompts(const vesk::P<graphics::CGraphicDocument>& document);
    static wxString uriText(const wxFileName& file);
    static wxString htmlColour(const wxColour& colour);

protected:
    void growTotal(double end) {
        if (end > m_totalDuration) m_totalDuration = end;
    }
    // Both placed at the overlay index, which they leave as it is.
    void addFadeTrack(double start, double duration, bool fadeIn, bool alphaFade);
    void addSpecialFilterTrack(double start, double duration);
    void addClosingSilence();
    // Sound effects, recordings and the music row: a track at index 0 that becomes the last audio item.
    void addSoundTrack(const wxFileName& file, double from, double duration);
    // Durations and the closing silence, before any read-out.
    void completeDescription();
    vesk::P<moviedisc::infilexml::CAudio> makeAudio(const wxFileName& file, double duration);
    void appendVideo(const vesk::P<moviedisc::infilexml::CTrack>& track);
    void appendAudio(const vesk::P<moviedisc::infilexml::CTrack>& track);

    int32_t m_backgroundTrackIndex = -100000000;
    int32_t m_secondTrackIndex = -100000;
    int32_t m_overlayTrackIndex = 10000000;
    double m_totalDuration = 0.0;
    vesk::P<moviedisc::infilexml::CInfile> m_infile;
    vesk::P<moviedisc::infilexml::CAudio> m_lastAudio;
    bool m_noClipPieceYet = true;
    std::vector<vesk::P<vesk::IBase>> m_kept;
    vesk::P<vesk::IBase> m_firstStream, m_secondStream;
    bool m_flags[4] = {false, false, false, false};
};

}  // namespace med
