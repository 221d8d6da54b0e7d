// The time line as the project reader and writer use it, until the track list is built: the operations
// they call and the item state they set. The track list's issue replaces this.
#pragma once

#include <utility>
#include <vector>

#include <wx/filename.h>
#include <wx/string.h>

#include "graphics/GraphicElement.h"
#include "med/ProjectParts.h"
#include "med/StatusFrame.h"
#include "vesk/Object.h"

namespace med {

class ITracklistWriter;

// Its own namespace: the real track list and item kinds carry the same names in med.
namespace standin {

class CTrackListBoxItem : public vesk::CObject {
public:
    bool getAutomaticDuration() const { return m_automaticDuration; }
    void setAutomaticDuration(bool on) { m_automaticDuration = on; }

private:
    bool m_automaticDuration = true;
};

class CTrackListBoxPictureItem : public CTrackListBoxItem {
public:
    double getRotation() const { return m_rotation; }
    void setRotation(double radians) { m_rotation = radians; }
    vesk::P<CKenBurnsParams> getKenBurnsParams() const { return m_kenBurns; }
    void setKenBurnsParams(const vesk::P<CKenBurnsParams>& params) { m_kenBurns = params; }

private:
    double m_rotation = 0;
    vesk::P<CKenBurnsParams> m_kenBurns;
};

class CTrackListBoxPictureMissingItem : public CTrackListBoxPictureItem {};

class CTrackListBoxVideoClipItem : public CTrackListBoxItem {
public:
    using Cuts = std::vector<std::pair<double, double>>;
    Cuts getCuts() const { return m_cuts; }
    void setCuts(const Cuts& cuts) { m_cuts = cuts; }

private:
    Cuts m_cuts;
};

class CTrackListBoxVideoTransitionItem : public CTrackListBoxItem {
public:
    bool isManuallyChosen() const { return m_manual; }
    void setManuallyChosen(bool on) { m_manual = on; }

private:
    bool m_manual = false;
};

class CTrackListBoxSubtitleItem : public CTrackListBoxItem {
public:
    double getFadeDuration() const { return m_fade; }
    void setFadeDuration(double seconds) { m_fade = seconds; }
    int getSpecialUse() const { return m_specialUse; }
    void setSpecialUse(int code) { m_specialUse = code; }
    // The two row-item flags and the transition-item flag; cleared for the subtitles of credits.
    bool hasRowFlags() const { return m_rowFlags; }
    void clearRowFlags() { m_rowFlags = false; }
    void linkElement(const vesk::P<graphics::CGraphicElement>& element) { m_linked.push_back(element); }
    int getLinkedCount() const { return int(m_linked.size()); }

private:
    double m_fade = 0;
    int m_specialUse = 0;
    bool m_rowFlags = true;
    std::vector<vesk::P<graphics::CGraphicElement>> m_linked;
};

// The time line's rows; position -1 appends.
class CTrackListBox {
public:
    virtual ~CTrackListBox() = default;
    virtual void beginUpdate() = 0;
    virtual void endUpdate() = 0;
    // The total length of the time line in seconds.
    virtual double getDuration() = 0;

    virtual vesk::P<CTrackListBoxItem> addPictureItem(const wxFileName& file, double duration, int position,
                                                      bool fromProject) = 0;
    virtual vesk::P<CTrackListBoxItem> addMissingPictureItem(const wxFileName& file, double duration, int position,
                                                             bool fromProject) = 0;
    virtual vesk::P<CTrackListBoxItem> addVideoItem(const wxFileName& file, double sourceStart, double duration,
                                                    CStatusFrame* progress) = 0;
    virtual vesk::P<CTrackListBoxItem> addBlankItem(const vesk::P<CEmptyItemData>& data, double duration,
                                                    int position) = 0;
    virtual vesk::P<CTrackListBoxItem> addTransitionItem(const vesk::P<CPluginItem>& transition, double duration) = 0;
    virtual vesk::P<CTrackListBoxItem> addCreditsItem(const vesk::P<CCreditsWizardResult>& credits,
                                                      double duration) = 0;
    virtual vesk::P<CTrackListBoxItem> addSubtitleItem(const vesk::P<graphics::CGraphicElement>& element,
                                                       double start, double duration, bool credits) = 0;
    virtual vesk::P<CTrackListBoxItem> addSubtitleItems(const std::vector<vesk::P<graphics::CGraphicElement>>& elements,
                                                        double start, double duration, bool credits) = 0;
    virtual vesk::P<CTrackListBoxItem> addMusicRowItem(const vesk::P<CMusicItem>& music, double start,
                                                       double duration) = 0;
    virtual vesk::P<CTrackListBoxItem> addRecordingItem(const vesk::P<CMusicItem>& recording, double start,
                                                        double duration) = 0;
    virtual vesk::P<CTrackListBoxItem> addMusicEffectItem(const vesk::P<CMusicItem>& music, double start,
                                                          double duration, const wxString& textId,
                                                          const wxString& text) = 0;

    // Every item to the writer: the picture row in time-line order, the music row, the subtitles.
    virtual void writeTo(ITracklistWriter* writer) = 0;
};

}  // namespace standin

using standin::CTrackListBox;
using standin::CTrackListBoxItem;
using standin::CTrackListBoxPictureItem;
using standin::CTrackListBoxPictureMissingItem;
using standin::CTrackListBoxSubtitleItem;
using standin::CTrackListBoxVideoClipItem;
using standin::CTrackListBoxVideoTransitionItem;

}  // namespace med
