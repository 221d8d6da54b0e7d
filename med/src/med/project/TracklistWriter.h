// The one road by which the time line's items leave the editor: the track list hands each item to a
// writer, which makes a project file or a render description of it.
#pragma once

#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "graphics/GraphicContainer.h"
#include "med/services/ExtraParams.h"
#include "vesk/Object.h"

class wxXmlNode;

namespace med {

class CPluginItem;
class CCreditsWizardResult;
class CEmptyItemData;

class ITracklistWriter : public virtual vesk::IBase {
public:
    // Pairs (from, to) of source time left out of a clip.
    using Cuts = std::vector<std::pair<double, double>>;

    virtual void addVideo(const wxFileName& file, const Cuts& cuts, double start, double sourceStart, double duration,
                          double audioFadeDuration, bool withSound, const vesk::P<IExtraParams>& clipParams) = 0;
    virtual void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                            double rotation, const wxColour& colour, bool kenBurns, bool shadow, bool autoresizable,
                            const vesk::P<IExtraParams>& kenBurnsParams, const vesk::P<IExtraParams>& cropParams) = 0;
    virtual void addTransition(const vesk::P<CPluginItem>& transition, double start, double duration,
                               bool autoresizable, bool manualTransition, int trackIndex) = 0;
    virtual void addMusic(const wxFileName& file, double fromPosition, double duration, double volumeFactor) = 0;
    virtual void addSubtitle(int specialUse, const vesk::P<graphics::CGraphicDocument>& document, double fromPosition,
                             double duration, double fadeDuration, int order) = 0;
    virtual void addCredits(const vesk::P<CCreditsWizardResult>& credits, double start, double duration,
                            bool noMusic) = 0;
    virtual void addEmptyItem(const vesk::P<CEmptyItemData>& data, double duration, double renderStart,
                              double renderDuration, bool autoresizable) = 0;
    virtual void addMusicEffect(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                                const wxString& textId, const wxString& defaultText) = 0;
    virtual void addRecording(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                              double volumeFactor) = 0;
    // Every item of the music row comes this way.
    virtual void addMusicItem(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                              double volumeFactor) = 0;
    // With the flag set the track list goes entirely, else it is emptied.
    virtual void clearVideoTracks(bool remove) = 0;
    virtual void clearAudioTracks(bool remove) = 0;
    // The end time of everything written so far.
    virtual double getDuration() = 0;
    // Each of these three completes the description: one of them is called, once, after the last item.
    virtual wxString getXml() = 0;
    virtual wxString getInfileXml() = 0;
    virtual void setStreams(const vesk::P<vesk::IBase>& first, const vesk::P<vesk::IBase>& second) = 0;
    virtual void setFlags(bool first, bool second, bool third, bool fourth) = 0;
    // A detached tree the caller owns, or null.
    virtual wxXmlNode* finishInfileXml() = 0;
};

}  // namespace med
