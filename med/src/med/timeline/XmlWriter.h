// The project writer: the time line's items, the slideshow-wide settings, the caption effect, the
// default subtitle font, the display system and the title as the text of a ".flmprj" file.
#pragma once

#include <memory>
#include <unordered_map>

#include <wx/arrstr.h>
#include <wx/xml/xml.h>

#include "med/services/Managers.h"
#include "med/project/ProjectParts.h"
#include "med/project/SlideDuration.h"
#include "med/project/TracklistWriter.h"

namespace med {

class CStatusFrame;
class CTrackListBox;

class ISettingsWriter : public virtual vesk::IBase {
public:
    virtual void writeSetting(const wxString& key, const wxString& value) = 0;
};

class CXmlWriter : public vesk::CObject, public virtual ITracklistWriter, public virtual ISettingsWriter {
public:
    static constexpr int kCurrentVersion = 3;

    CXmlWriter(bool slideshow, int version);
    ~CXmlWriter() override;

    void addVideo(const wxFileName& file, const Cuts& cuts, double start, double sourceStart, double duration,
                  double audioFadeDuration, bool withSound, const vesk::P<IExtraParams>& clipParams) override;
    void addPicture(const wxFileName& file, double duration, double renderStart, double renderDuration,
                    double rotation, const wxColour& colour, bool kenBurns, bool shadow, bool autoresizable,
                    const vesk::P<IExtraParams>& kenBurnsParams, const vesk::P<IExtraParams>& cropParams) override;
    void addTransition(const vesk::P<CPluginItem>& transition, double start, double duration, bool autoresizable,
                       bool manualTransition, int trackIndex) override;
    void addMusic(const wxFileName& file, double fromPosition, double duration, double volumeFactor) override;
    void addSubtitle(int specialUse, const vesk::P<graphics::CGraphicDocument>& document, double fromPosition,
                     double duration, double fadeDuration, int order) override;
    void addCredits(const vesk::P<CCreditsWizardResult>& credits, double start, double duration,
                    bool noMusic) override;
    void addEmptyItem(const vesk::P<CEmptyItemData>& data, double duration, double renderStart,
                      double renderDuration, bool autoresizable) override;
    void addMusicEffect(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                        const wxString& textId, const wxString& defaultText) override;
    void addRecording(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                      double volumeFactor) override;
    void addMusicItem(const wxFileName& file, double fromPosition, double duration, bool autoresizable,
                      double volumeFactor) override;
    void clearVideoTracks(bool) override {}
    void clearAudioTracks(bool) override {}
    double getDuration() override { return 0.0; }
    // Places the display system, the attached render description and the title, and prints the
    // document (UTF-8, one space per level). Meant to be called once.
    wxString getXml() override;
    wxString getInfileXml() override { return wxString(); }
    void setStreams(const vesk::P<vesk::IBase>&, const vesk::P<vesk::IBase>&) override {}
    void setFlags(bool, bool, bool, bool) override {}
    wxXmlNode* finishInfileXml() override { return nullptr; }

    void writeSetting(const wxString& key, const wxString& value) override;
    void writeListSetting(const wxString& key, const wxArrayString& values);
    void writeTextEffect(const CTextEffect& effect);
    void writeDefaultSubtitleFont();
    void setTitle(const wxString& title) { m_title = title; }
    // 1 16:9, any other 4:3.
    void setDisplayAspect(int aspect) { m_aspect = aspect; }
    // 1 PAL, any other NTSC.
    void setDisplayNorm(int norm) { m_norm = norm; }
    // The writer takes the render description's root.
    void setInfileNode(wxXmlNode* node);

    // getXml's text as the bytes of the file.
    static std::string toFileBytes(const wxString& xml) { return xml.utf8_string(); }

private:
    int nextIndex() { return m_index++; }
    // The parameter elements a parameter set writes, copied under the parent.
    void copyParameters(IExtraParams* params, wxXmlNode* parent);
    // Appends after the last child written to that list: wx's own append walks the whole sibling list.
    void appendItem(wxXmlNode* list, wxXmlNode* child);
    wxXmlNode* appendItem(wxXmlNode* list, const wxString& name);

    wxXmlDocument m_document;
    wxXmlNode* m_tracks;
    wxXmlNode* m_settings;
    wxXmlNode* m_effects;
    wxXmlNode* m_defaultSubtitleFont;
    wxXmlNode* m_musicItems;
    wxXmlNode* m_subtitles;
    std::unique_ptr<wxXmlNode> m_infile;
    int m_aspect = 1;
    int m_norm = 1;
    wxString m_title;
    int m_version;
    int m_index = 0;
    std::unordered_map<wxXmlNode*, wxXmlNode*> m_lastItems;
};

// The music list and its repetitions, kept beside the row, which holds every repetition and only the songs
// the show has room for: each entry's file (as its URI), volume factor and length.
constexpr const char* kMusicListFilesKey = "music.list";
constexpr const char* kMusicListVolumesKey = "music.list.volumes";
constexpr const char* kMusicListDurationsKey = "music.list.durations";
constexpr const char* kMusicRepetitionsKey = "music.repetitions";

// The GUI thread's part of building a project: the settings in their order, the caption effect, the
// default subtitle font, the title and the application's display system.
void writeProjectSettings(CXmlWriter& writer, const CSlideDuration& slideshow, const CMusicManager& music,
                          const CTextEffect& textEffect, double pictureDuration, double transitionDuration);
// The save thread's writer steps: the time line into the project writer and, when there is one, into the
// render-description writer, whose description the project then embeds. The project text.
wxString writeProjectItems(CTrackListBox& trackList, CXmlWriter& projectWriter, ITracklistWriter* renderWriter);

}  // namespace med
