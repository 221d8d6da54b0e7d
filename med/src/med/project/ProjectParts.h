// What the project file holds of the timeline's neighbours: crop parameters, credits descriptions,
// music items and the music list, and the factory of subtitle rich texts. The issues that own them
// build them out.
#pragma once

#include <functional>
#include <vector>

#include <wx/colour.h>
#include <wx/filename.h>
#include <wx/string.h>
#include <wx/xml/xml.h>

#include "graphics/GraphicContainer.h"
#include "graphics/Resources.h"
#include "med/services/ExtraParams.h"
#include "med/services/PluginItem.h"
#include "med/project/KenBurnsParams.h"
#include "med/controls/TimelineItems.h"
#include "med/project/CreditsWizardResult.h"
#include "vesk/Object.h"

namespace med {

// The first transition of the catalogue's list whose text id is exactly the name; null when none.
vesk::P<CPluginItem> transitionWithTextId(const CPluginManager& plugins, const wxString& name);

// The part of a picture that is shown, as fractions of the picture as the item shows it (after its
// rotation); (0, 0, 1, 1) is the whole picture.
class CPictureCropParams : public vesk::CObject, public virtual IExtraParams {
public:
    CPictureCropParams(double x, double y, double width, double height) : m_x(x), m_y(y), m_w(width), m_h(height) {}
    void setClip(double x, double y, double width, double height) { m_x = x, m_y = y, m_w = width, m_h = height; }
    double getClipX() const { return m_x; }
    double getClipY() const { return m_y; }
    double getClipWidth() const { return m_w; }
    double getClipHeight() const { return m_h; }
    // Four "float" children (clipX, clipY, clipWidth, clipHeight) with name and value ("%f", a point).
    void writeXml(wxXmlNode* parent) const;
    // A clip that is no numbers, lies outside the picture or has no area reads as the whole picture (and
    // is logged); one reaching past an edge is cut there.
    void readXml(const wxXmlNode* parent);
    void addToFilter(moviedisc::infilexml::CFilter* filter) override;

private:
    double m_x, m_y, m_w, m_h;
};

// A music file placed on the time line.
class CMovieDiscHandlerMovieInfo;

// The music file's length from the disc engine's information (0 without any); a poor audio decoder in it
// sets the application's flag.
double musicDurationOf(const vesk::P<CMovieDiscHandlerMovieInfo>& info);

class CMusicItem : public vesk::CObject {
public:
    // The file's length in seconds, 0 or less when unknown. Without a source set, the application's disc
    // engine examines the file (none: unknown).
    using DurationSource = std::function<double(const wxFileName&)>;
    static void setDurationSource(DurationSource source);
    // The gain that evens the file out. Without one set, the application's disc engine analyses the file
    // (none: nothing asked).
    using VolumeAnalysis = std::function<double(const wxFileName&)>;
    static void setVolumeAnalysis(VolumeAnalysis analysis);

    // A factor outside 0..2 asks for the analysis, whose result is cut to 2; a failed analysis (no result
    // above 0) gives the unchanged 1. The analysis reads the whole file: asked on the GUI thread, it runs on
    // a worker, and the item keeps the given factor until the GUI thread hands it the result.
    CMusicItem(const wxFileName& file, double start, double volumeFactor);
    // Whether an analysis asked on the GUI thread has not come back yet.
    bool isVolumePending() const { return m_volumePending; }
    vesk::P<CMusicItem> clone() const;
    // A song whose file is not there: kept with the length the project gave it, nothing examined.
    static vesk::P<CMusicItem> missing(const wxFileName& file, double start, double volumeFactor, double duration);
    wxFileName getFileName() const { return m_file; }
    wxFileName getFile() const { return m_file; }
    wxString getDisplayName() const { return m_displayName; }
    wxString getLocation() const { return m_location; }
    double getStart() const { return m_start; }
    double getFromPosition() const { return m_start; }
    void setFromPosition(double position) { m_start = position; }
    double getVolumeFactor() const { return m_volume; }
    double getDuration() const { return m_duration; }
    bool hasDuration() const { return m_duration > 0; }

private:
    CMusicItem() = default;
    friend class CVolumeAnalysisQueue;
    void takeAnalysedVolume(double analysed);

    wxFileName m_file;
    wxString m_displayName, m_location;
    double m_start = 0, m_volume = 1, m_duration = 0;
    bool m_volumePending = false;
};

// The project's music list and its four flags.
class CMusicManager : public vesk::CObject {
public:
    explicit CMusicManager(bool flag = false) {}
    void addMusicItem(const vesk::P<CMusicItem>& item) { m_items.push_back(item); }
    int getCount() const { return int(m_items.size()); }
    void addItem(const vesk::P<CMusicItem>& item) { m_items.push_back(item); }
    // Null outside 0 .. count - 1.
    vesk::P<CMusicItem> getItem(int index) const {
        return index >= 0 && index < getCount() ? m_items[size_t(index)] : nullptr;
    }
    // The last entry of the item goes; false when there is none.
    bool removeItem(const CMusicItem* item);
    double getTotalDuration() const;
    void writeTo(class ITracklistWriter& writer) const;
    void logItems() const;
    bool isMusicOnStartCredits() const { return m_onStartCredits; }
    void setMusicOnStartCredits(bool on) { m_onStartCredits = on; }
    bool isMusicOnEndCredits() const { return m_onEndCredits; }
    void setMusicOnEndCredits(bool on) { m_onEndCredits = on; }
    bool isFadeInOut() const { return m_fadeInOut; }
    void setFadeInOut(bool on) { m_fadeInOut = on; }
    bool isCrossfade() const { return m_crossfade; }
    void clear() { m_items.clear(); }

    bool getMusicAllowedOnStartCredits() const { return m_onStartCredits; }
    void setMusicAllowedOnStartCredits(bool on) { m_onStartCredits = on; }
    bool getMusicAllowedOnEndCredits() const { return m_onEndCredits; }
    void setMusicAllowedOnEndCredits(bool on) { m_onEndCredits = on; }
    bool getMusicFadeInOut() const { return m_fadeInOut; }
    void setMusicFadeInOut(bool on) { m_fadeInOut = on; }
    bool getCrossfade() const { return m_crossfade; }
    void setCrossfade(bool on) { m_crossfade = on; }

private:
    std::vector<vesk::P<CMusicItem>> m_items;
    bool m_onStartCredits = true, m_onEndCredits = true, m_fadeInOut = true, m_crossfade = false;
};

// Rich texts of subtitles start from the application's default subtitle text attributes.
class CCreateRichTextBufferFactory : public vesk::CObject, public virtual graphics::ICreateRichTextBufferFactory {
public:
    wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) override;
    wxRichTextAttr getBasicStyle() override;
    bool canStoreBasicStyle() override { return true; }
    void storeBasicStyle(const wxRichTextAttr& style) override;
};

}  // namespace med
