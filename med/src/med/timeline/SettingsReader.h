// The project reader: a ".flmprj" text back into the time line, the music row, the subtitles, the
// caption effect, the application's display system and subtitle font, and the file's settings.
#pragma once

#include <map>
#include <set>

#include <wx/arrstr.h>
#include <wx/filename.h>
#include <wx/font.h>
#include <wx/xml/xml.h>

#include "med/services/Managers.h"
#include "med/project/ProjectParts.h"
#include "med/project/SlideDuration.h"

namespace med {

class CStatusFrame;
class CTrackListBox;

class ISettingsReader : public virtual vesk::IBase {
public:
    virtual void setXmlText(const wxString& text) = 0;
    // False, without raising, for a text that is no project; errors of the content raise.
    virtual bool load() = 0;
    // The plain setting; empty when the file had none.
    virtual wxString getSetting(const wxString& key) = 0;
};

class CSettingsReader : public vesk::CObject, public virtual ISettingsReader {
public:
    static constexpr int kMaxNesting = 256;
    // The longest duration or start a project may give: a day.
    static constexpr double kMaxSeconds = 24 * 3600;

    CSettingsReader(const vesk::P<CSlideDuration>& slideshow, const vesk::P<CMusicManager>& music,
                    CTrackListBox* trackList, bool showProgress, const vesk::P<CTextEffect>& textEffect,
                    const wxFileName& projectFile);

    void setXmlText(const wxString& text) override { m_text = text.utf8_string(); }
    // The file's bytes as they are.
    void setXmlBytes(std::string bytes) { m_text = std::move(bytes); }
    bool load() override;
    wxString getSetting(const wxString& key) override;

    wxArrayString getListSetting(const wxString& key) const;
    int getVersion() const { return m_version; }
    // Why the last load refused the text (empty when it was read or refused further in).
    const wxString& getFailureReason() const { return m_failureReason; }
    // The parts of the file read by the last load, by name (see projectxml::partNames).
    const std::set<wxString>& getPartNames() const { return m_partNames; }
    wxString getDefaultTitle() const { return m_defaultTitle; }
    wxString getTitle() const { return m_title; }
    wxString getMissingFile() const { return m_missingFile; }
    bool getPicturesReplaced() const { return m_picturesReplaced; }
    const std::vector<wxString>& getMissingPictures() const { return m_missingPictures; }
    // Pictures whose file is there but is no picture that can be read (a text, a FIFO, no permission):
    // replaced by dummies as the missing ones.
    const std::vector<wxString>& getUnreadablePictures() const { return m_unreadablePictures; }
    // Clips whose file exists but gives no length: left out of the time line, told to the user.
    const std::vector<wxString>& getUnusableClips() const { return m_unusableClips; }
    // Songs whose files were not found: kept in the project all the same.
    const std::vector<wxString>& getMissingSongs() const { return m_missingSongs; }
    const std::vector<wxString>& getUnreadableSongs() const { return m_unreadableSongs; }
    void setStatusWindow(CStatusFrame* window) { m_status = window; }
    vesk::P<CSlideDuration> getSlideDuration() const { return m_slideshow; }

private:
    wxString m_failureReason;
    std::set<wxString> m_partNames;
    void progress(int step);
    bool readTitle(const wxXmlNode* node);
    bool readDisplaySystem(const wxXmlNode* node);
    bool readSettings(const wxXmlNode* node);
    bool readEffects(const wxXmlNode* node);
    static wxFont makeEffectFont(const wxString& description, int family, int pointSize, int style, int weight,
                                 bool underlined);
    bool readTracks(const wxXmlNode* node);
    void readVideoNode(const wxXmlNode* node);
    void readPicture(const wxXmlNode* node);
    void readTransition(const wxXmlNode* node);
    void readCredits(const wxXmlNode* node);
    void readEmptyItem(const wxXmlNode* node);
    bool readMusicItems(const wxXmlNode* node);
    void readRecording(const wxXmlNode* node);
    bool readDefaultSubtitleFont(const wxXmlNode* node);
    bool readSubtitles(const wxXmlNode* node);
    void readSubtitle(const wxXmlNode* node, const vesk::P<CCreateRichTextBufferFactory>& factory);
    // The existing file a media reference names; raises the file-not-found error otherwise.
    wxFileName requireMediaFile(const wxString& reference, bool keepMissing);
    // Whether the reference names an existing local file, and which. A project names the same few files
    // many times over: each reference is converted once per load, its file tested every time.
    bool existingFile(const wxString& reference, wxFileName* path);

    vesk::P<CSlideDuration> m_slideshow;
    vesk::P<CMusicManager> m_music;
    vesk::P<CTextEffect> m_textEffect;
    CTrackListBox* m_trackList;
    wxFileName m_projectFile;
    std::string m_text;
    wxString m_defaultTitle, m_title;
    const bool m_expectedSlideshow = true;
    CStatusFrame* m_status = nullptr;
    wxString m_missingFile;
    int m_version = 0;
    bool m_picturesReplaced = false;
    std::vector<wxString> m_missingPictures;
    std::vector<wxString> m_unreadablePictures;
    std::vector<wxString> m_unusableClips;
    std::vector<wxString> m_missingSongs;
    std::vector<wxString> m_unreadableSongs;
    std::map<wxString, wxString> m_settings;
    std::map<wxString, wxArrayString> m_listSettings;
    struct SConverted {
        wxString path;
        wxFileName file;
        // -1 until the file's start has been read.
        int picture = -1;
    };
    // Whether an existing file the reference names starts as a picture the photo reader takes.
    bool readablePicture(const wxString& reference);
    std::map<wxString, SConverted> m_converted;
};

vesk::P<CSettingsReader> createSettingsReader(const vesk::P<CSlideDuration>& slideshow,
                                              const vesk::P<CMusicManager>& music, CTrackListBox* trackList,
                                              bool showProgress, const vesk::P<CTextEffect>& textEffect,
                                              const wxFileName& projectFile);

// The file's settings onto the slideshow-wide settings and the music flags, after a load succeeded.
void applyProjectSettings(CSettingsReader& reader, CSlideDuration& slideshow, CMusicManager& music);

// The folder of a project's recordings: beside the file, named after it without extension.
wxFileName recordingsFolderOf(const wxFileName& projectFile);

}  // namespace med
