// The main window's neighbours as far as it drives them, until their issues build them:
// the slideshow track list, the editing canvas, the preview panel, the new-project wizard and
// the audio recorder. Each keeps the state the window sets and reads.
#pragma once

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include "graphics/GraphicContainer.h"
#include "graphics/components/ModalFrame.h"
#include "med/ProjectParts.h"
#include "med/SlideDuration.h"
#include "med/TracklistWriter.h"
#include "standin/TrackList.h"
#include "med/MoviediscStatusFrame.h"
#include "med/NewProjectWizardResult.h"
#include "vesk/win32/MainThreadRunner.h"


namespace med {

// Calls of the load and save threads reach the window's parts on the GUI thread.
template <class F>
auto onGuiThread(F&& call) {
    if (wxThread::IsMain()) return call();
    return vesk::getGlobal<vesk::win32::CMainThreadRunner>()->run(std::forward<F>(call));
}

namespace standin {
// The slideshow time line: the picture row in order, the music rows and the subtitles.
class CSlideshowTrackListBox : public wxPanel, public CTrackListBox {
public:
    enum Kind { kPicture, kMissingPicture, kVideo, kBlank, kTransition, kCredits, kSubtitle, kMusic, kRecording,
                kMusicEffect };
    struct Entry {
        Kind kind;
        vesk::P<CTrackListBoxItem> item;
        wxFileName file;
        double start = 0, duration = 0, sourceStart = 0;
        vesk::P<CEmptyItemData> blank;
        vesk::P<CPluginItem> transition;
        vesk::P<CCreditsWizardResult> credits;
        std::vector<vesk::P<graphics::CGraphicElement>> elements;
        vesk::P<CMusicItem> music;
        wxString textId, text;
    };
    // A clip's frame rate until the media information reaches the track list.
    static constexpr double kDefaultFrameRate = 25.0;

    CSlideshowTrackListBox(wxWindow* parent, const vesk::P<CSlideDuration>& slideshow,
                           const vesk::P<CMusicManager>& music)
        : wxPanel(parent, wxID_ANY), m_slideshow(slideshow), m_music(music) {}

    void beginUpdate() override { ++m_updates; }
    void endUpdate() override { m_updates = std::max(0, m_updates - 1); }
    bool isFrozenForUpdate() const { return m_updates > 0; }
    double getDuration() override {
        return onGuiThread([&] {
            double end = 0;
            for (const auto& e : m_row) end = std::max(end, e.start + e.duration);
            return end;
        });
    }
    bool hasItems() const { return !m_row.empty(); }
    void clear() {
        m_row.clear(), m_musicRow.clear(), m_effects.clear(), m_recordings.clear(), m_subtitles.clear();
        m_selection.clear();
        m_removed = false;
        m_pending.clear();
    }
    // True when an item was deleted since the list was last emptied.
    bool itemRemovedSinceClear() const { return m_removed; }
    void deleteSelectedItems() {
        for (auto it = m_selection.rbegin(); it != m_selection.rend(); ++it)
            if (*it >= 0 && size_t(*it) < m_row.size()) m_row.erase(m_row.begin() + *it), m_removed = true;
        m_selection.clear();
        layoutRow();
    }
    void select(const std::vector<int>& indices) { m_selection = indices; }
    const std::vector<int>& getSelection() const { return m_selection; }

    void setEmptyHint(const wxString& hint) { m_hint = hint; }
    const wxString& getEmptyHint() const { return m_hint; }
    void setTimeCursor(double seconds) { m_cursor[0] = seconds; }
    double getTimeCursor() const { return m_cursor[0]; }
    void setCursor(int index, double seconds) { m_cursor[std::clamp(index, 0, 1)] = seconds; }
    double getCursor(int index) const { return m_cursor[std::clamp(index, 0, 1)]; }
    void setVisibleSpan(double seconds) { m_span = seconds; }
    double getVisibleSpan() const { return m_span; }

    // Items whose span holds the time.
    std::vector<vesk::P<CTrackListBoxItem>> getItemsAt(double t) const { return itemsOf(m_row, t, false); }
    std::vector<vesk::P<CTrackListBoxItem>> getCreditsAt(double t) const { return itemsOf(m_row, t, true); }
    vesk::P<CTrackListBoxItem> getTransitionAt(double t) const {
        for (const auto& e : m_row)
            if (e.kind == kTransition && e.start <= t && t <= e.start + e.duration) return e.item;
        return nullptr;
    }
    std::vector<const Entry*> getSubtitlesAt(double t) const {
        std::vector<const Entry*> out;
        for (const auto& e : m_subtitles)
            if (e.start <= t && t <= e.start + e.duration) out.push_back(&e);
        return out;
    }
    const Entry* entryOf(const CTrackListBoxItem* item) const {
        for (const auto* list : {&m_row, &m_musicRow, &m_effects, &m_recordings, &m_subtitles})
            for (const auto& e : *list)
                if (e.item.get() == item) return &e;
        return nullptr;
    }
    Entry* entryOf(const CTrackListBoxItem* item) {
        return const_cast<Entry*>(static_cast<const CSlideshowTrackListBox*>(this)->entryOf(item));
    }
    int getPictureCount() const { return countOf(kPicture) + countOf(kMissingPicture); }
    int getClipCount() const { return countOf(kVideo); }
    bool hasMissingPictureItem() const {
        for (const auto& e : m_row)
            if (e.kind == kMissingPicture || (e.kind == kPicture && !e.file.FileExists())) return true;
        return false;
    }
    const std::vector<Entry>& row() const { return m_row; }
    const std::vector<Entry>& recordings() const { return m_recordings; }
    const std::vector<Entry>& subtitles() const { return m_subtitles; }
    const std::vector<Entry>& musicEffects() const { return m_effects; }
    // Every recording item now names its copy in the folder.
    void pointRecordingsTo(const wxFileName& folder) {
        for (auto& e : m_recordings) {
            wxFileName copy(folder.GetFullPath(), e.file.GetFullName());
            e.file = copy;
            e.music = vesk::create<CMusicItem>(copy, e.music ? e.music->getStart() : 0.0,
                                               e.music ? e.music->getVolumeFactor() : 1.0);
        }
    }
    void moveItem(const CTrackListBoxItem* item, double start, double end) {
        if (Entry* e = entryOf(item)) e->start = start, e->duration = end - start;
    }
    // Lays the picture row end to end: pictures with the picture duration, transitions overlapping.
    void relayout(const vesk::P<CPluginItem>&, double pictureDuration, double transitionDuration, bool applyToAll) {
        for (auto& e : m_row) {
            if (!e.item->getAutomaticDuration() && !applyToAll) continue;
            if (e.kind == kPicture || e.kind == kMissingPicture) e.duration = pictureDuration;
            if (e.kind == kTransition) e.duration = transitionDuration;
        }
        layoutRow();
    }
    void trimToLength(double end) { trim(m_subtitles, end); }
    void trimMusicEffectsToLength(double end) { trim(m_effects, end); }
    void updateRows() { Refresh(); }

    // Thumbnail jobs: none are made until the track list's issue builds the resolver.
    void forgetItem(const CTrackListBoxItem*) {}
    void requestThumbnails(const CTrackListBoxItem*, const std::vector<double>&) {}
    void clearThumbnailJobs() { m_pending.clear(); }
    int getPendingThumbnailCount() const { return int(m_pending.size()); }
    std::vector<wxString> takeFailedPictures() { return std::exchange(m_failed, {}); }
    void reportFailedPicture(const wxString& name) { m_failed.push_back(name); }

    // ---- the project reader's operations (reached from the load thread)
    vesk::P<CTrackListBoxItem> addPictureItem(const wxFileName& file, double duration, int, bool) override {
        return add(m_row, kPicture, vesk::create<CTrackListBoxPictureItem>(), file, -1, duration);
    }
    vesk::P<CTrackListBoxItem> addMissingPictureItem(const wxFileName& file, double duration, int, bool) override {
        return add(m_row, kMissingPicture, vesk::create<CTrackListBoxPictureMissingItem>(), file, -1, duration);
    }
    vesk::P<CTrackListBoxItem> addVideoItem(const wxFileName& file, double sourceStart, double duration,
                                            CStatusFrame*) override {
        auto item = add(m_row, kVideo, vesk::create<CTrackListBoxVideoClipItem>(), file, -1, duration);
        onGuiThread([&] { m_row.back().sourceStart = sourceStart; });
        return item;
    }
    vesk::P<CTrackListBoxItem> addBlankItem(const vesk::P<CEmptyItemData>& data, double duration, int) override {
        auto item = add(m_row, kBlank, vesk::create<CTrackListBoxItem>(), {}, -1, duration);
        onGuiThread([&] { m_row.back().blank = data; });
        return item;
    }
    vesk::P<CTrackListBoxItem> addTransitionItem(const vesk::P<CPluginItem>& transition, double duration) override {
        auto item = add(m_row, kTransition, vesk::create<CTrackListBoxVideoTransitionItem>(), {}, -1, duration);
        onGuiThread([&] { m_row.back().transition = transition; });
        return item;
    }
    vesk::P<CTrackListBoxItem> addCreditsItem(const vesk::P<CCreditsWizardResult>& credits, double duration) override {
        auto item = add(m_row, kCredits, vesk::create<CTrackListBoxItem>(), {}, -1, duration);
        onGuiThread([&] { m_row.back().credits = credits; });
        return item;
    }
    vesk::P<CTrackListBoxItem> addSubtitleItem(const vesk::P<graphics::CGraphicElement>& element, double start,
                                               double duration, bool credits) override {
        return addSubtitleItems({element}, start, duration, credits);
    }
    vesk::P<CTrackListBoxItem> addSubtitleItems(const std::vector<vesk::P<graphics::CGraphicElement>>& elements,
                                                double start, double duration, bool) override {
        auto item = add(m_subtitles, kSubtitle, vesk::create<CTrackListBoxSubtitleItem>(), {}, start, duration);
        onGuiThread([&] { m_subtitles.back().elements = elements; });
        return item;
    }
    vesk::P<CTrackListBoxItem> addMusicRowItem(const vesk::P<CMusicItem>& music, double start,
                                               double duration) override {
        return addMusic(m_musicRow, kMusic, music, start, duration, {}, {});
    }
    vesk::P<CTrackListBoxItem> addRecordingItem(const vesk::P<CMusicItem>& recording, double start,
                                                double duration) override {
        return addMusic(m_recordings, kRecording, recording, start, duration, {}, {});
    }
    vesk::P<CTrackListBoxItem> addMusicEffectItem(const vesk::P<CMusicItem>& music, double start, double duration,
                                                  const wxString& textId, const wxString& text) override {
        return addMusic(m_effects, kMusicEffect, music, start, duration, textId, text);
    }

    void writeTo(ITracklistWriter* writer) override {
        onGuiThread([&] {
            for (const auto& e : m_row) {
                const bool automatic = e.item->getAutomaticDuration();
                switch (e.kind) {
                    case kPicture:
                    case kMissingPicture: {
                        auto* picture = vesk::dynamicCast<CTrackListBoxPictureItem>(e.item);
                        writer->addPicture(e.file, e.duration, e.start, e.duration, picture->getRotation(), *wxWHITE,
                                           bool(picture->getKenBurnsParams()), false, automatic,
                                           picture->getKenBurnsParams(), nullptr);
                        break;
                    }
                    case kVideo:
                        writer->addVideo(e.file, vesk::dynamicCast<CTrackListBoxVideoClipItem>(e.item)->getCuts(),
                                         e.start, e.sourceStart, e.duration, 0, true, nullptr);
                        break;
                    case kBlank: writer->addEmptyItem(e.blank, e.duration, e.start, e.duration, automatic); break;
                    case kTransition:
                        writer->addTransition(
                            e.transition, e.start, e.duration, automatic,
                            vesk::dynamicCast<CTrackListBoxVideoTransitionItem>(e.item)->isManuallyChosen(), 0);
                        break;
                    case kCredits: writer->addCredits(e.credits, e.start, e.duration, false); break;
                    default: break;
                }
            }
            for (const auto& e : m_musicRow)
                writer->addMusicItem(e.file, e.start, e.duration, true, e.music->getVolumeFactor());
            for (const auto& e : m_effects) writer->addMusicEffect(e.file, e.start, e.duration, true, e.textId, e.text);
            for (const auto& e : m_recordings)
                writer->addRecording(e.file, e.start, e.duration, true, e.music ? e.music->getVolumeFactor() : 1.0);
            int order = 0;
            for (const auto& e : m_subtitles) {
                auto* item = vesk::dynamicCast<CTrackListBoxSubtitleItem>(e.item);
                auto document = vesk::create<graphics::CGraphicDocument>();
                for (const auto& element : e.elements) document->addElement(element);
                writer->addSubtitle(item->getSpecialUse(), document, e.start, e.duration, item->getFadeDuration(),
                                    order++);
            }
        });
    }

private:
    vesk::P<CTrackListBoxItem> add(std::vector<Entry>& list, Kind kind, vesk::P<CTrackListBoxItem> item,
                                   const wxFileName& file, double start, double duration) {
        return onGuiThread([&] {
            Entry e;
            e.kind = kind;
            e.item = item;
            e.file = file;
            e.duration = duration;
            // The picture row is laid end to end, transitions overlapping their neighbours.
            if (start < 0) {
                double end = 0;
                for (const auto& other : list) end = std::max(end, other.start + other.duration);
                e.start = kind == kTransition ? std::max(0.0, end - duration) : end;
                if (!list.empty() && list.back().kind == kTransition) e.start = list.back().start;
            } else {
                e.start = start;
            }
            list.push_back(e);
            return item;
        });
    }
    vesk::P<CTrackListBoxItem> addMusic(std::vector<Entry>& list, Kind kind, const vesk::P<CMusicItem>& music,
                                        double start, double duration, const wxString& textId, const wxString& text) {
        auto item = add(list, kind, vesk::create<CTrackListBoxItem>(), music->getFileName(), start, duration);
        onGuiThread([&] {
            list.back().music = music;
            list.back().textId = textId;
            list.back().text = text;
        });
        return item;
    }
    void layoutRow() {
        double at = 0;
        for (size_t i = 0; i < m_row.size(); ++i) {
            auto& e = m_row[i];
            if (e.kind == kTransition) {
                e.start = std::max(0.0, at - e.duration);
                continue;
            }
            if (i > 0 && m_row[i - 1].kind == kTransition) at = m_row[i - 1].start;
            e.start = at;
            at += e.duration;
        }
    }
    std::vector<vesk::P<CTrackListBoxItem>> itemsOf(const std::vector<Entry>& list, double t, bool credits) const {
        std::vector<vesk::P<CTrackListBoxItem>> out;
        for (const auto& e : list) {
            if ((e.kind == kCredits) != credits || e.kind == kTransition) continue;
            if (e.start <= t && t <= e.start + e.duration) out.push_back(e.item);
        }
        return out;
    }
    int countOf(Kind kind) const {
        return int(std::count_if(m_row.begin(), m_row.end(), [kind](const Entry& e) { return e.kind == kind; }));
    }
    static void trim(std::vector<Entry>& list, double end) {
        list.erase(std::remove_if(list.begin(), list.end(), [end](const Entry& e) { return e.start >= end; }),
                   list.end());
        for (auto& e : list) e.duration = std::min(e.duration, end - e.start);
    }

    vesk::P<CSlideDuration> m_slideshow;
    vesk::P<CMusicManager> m_music;
    std::vector<Entry> m_row, m_musicRow, m_effects, m_recordings, m_subtitles;
    std::vector<int> m_selection;
    std::vector<const CTrackListBoxItem*> m_pending;
    std::vector<wxString> m_failed;
    wxString m_hint;
    double m_cursor[2] = {-1, -1};
    double m_span = 0;
    int m_updates = 0;
    bool m_removed = false;
};
}  // namespace standin
using standin::CSlideshowTrackListBox;

// The editing canvas: what it shows at its position and the tools it offers.
class CSlideshowVideoEditorPanelEditor : public wxPanel {
public:
    explicit CSlideshowVideoEditorPanelEditor(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}
    void setItems(const std::vector<vesk::P<CTrackListBoxItem>>& items) { m_items = items; }
    const std::vector<vesk::P<CTrackListBoxItem>>& getItems() const { return m_items; }
    void setPosition(double seconds) { m_position = std::max(0.0, seconds), ++m_positionSets; }
    double getPosition() const { return m_position; }
    void setOverlay(const vesk::P<graphics::CGraphicDocument>& overlay) { m_overlay = overlay; }
    const vesk::P<graphics::CGraphicDocument>& getOverlay() const { return m_overlay; }
    void setTransitionIndicator(const wxBitmap* icon) { m_indicator = icon ? *icon : wxNullBitmap; }
    bool hasTransitionIndicator() const { return m_indicator.IsOk(); }
    void showFrame(const wxImage* frame) { m_frame = frame ? *frame : wxNullImage; }
    void preparePage(const wxImage*) { m_items.clear(); }
    void showEmptyPicture() { m_frame = wxNullImage; }
    void setBackground(bool enabled, bool shadows, bool automatic, const wxColour& colour, bool staticBackground) {
        m_backgroundOn = enabled, m_shadows = shadows, m_automatic = automatic, m_colour = colour,
        m_static = staticBackground;
    }
    bool getBackgroundOn() const { return m_backgroundOn; }
    void setEditVisible(bool on) { m_edit = on; }
    void setSpareToolVisible(bool on) { m_spare = on; }
    void setRotateButtonsVisible(bool on) { m_rotate = on; }
    bool arePictureToolsVisible() const { return m_edit && m_spare && m_rotate; }
    void setSaveViewAsThemeVisible(bool on) { m_saveTheme = on; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    int getPositionSetCount() const { return m_positionSets; }

private:
    std::vector<vesk::P<CTrackListBoxItem>> m_items;
    double m_position = 0;
    vesk::P<graphics::CGraphicDocument> m_overlay;
    wxBitmap m_indicator;
    wxImage m_frame;
    bool m_backgroundOn = false, m_shadows = false, m_automatic = true, m_static = false;
    wxColour m_colour;
    bool m_edit = false, m_spare = false, m_rotate = false, m_saveTheme = false, m_readOnly = true;
    int m_positionSets = 0;
};

}  // namespace med

namespace moviedisc::wx::preview {

// A control of the overlay sends this to its panel: play 1, pause 2, seek 3 (value in seconds), stop 4,
// volume 5 (value 0 to 100).
class CwxControlEvent : public wxCommandEvent {
public:
    static constexpr int kId = 18999;
    CwxControlEvent(int code, double value) : wxCommandEvent(wxEVT_BUTTON, kId), m_code(code), m_value(value) {}
    wxEvent* Clone() const override { return new CwxControlEvent(*this); }
    int getCode() const { return m_code; }
    double getValue() const { return m_value; }

private:
    int m_code;
    double m_value;
};

}  // namespace moviedisc::wx::preview

namespace med {

// The editor's preview player with its overlay controls, each shown by an option bit; the picture and
// sound come with the preview issue.
class CSlideshowDivadAvidavPreviewPanel : public wxPanel {
public:
    struct Control {
        bool visible = false;
        double value = 0;
        bool exists = false;
    };
    enum : int { kTime = 2, kVolume = 4, kPlayAtStart = 8, kPlayAfterPause = 16, kStopWhilePlaying = 32, kBar = 64 };

    CSlideshowDivadAvidavPreviewPanel(wxWindow* parent, wxWindowID id, int options)
        : wxPanel(parent, id), m_options(options) {}
    void initialise(bool) {
        m_background = {has(kBar), 0, true};
        m_time = {has(kTime), 0, true};
        m_play = {has(kPlayAtStart), 0, true};
        m_stop = {false, 0, true};
        m_volumeControl = {has(kVolume), 70, true};
        m_lines[0] = m_lines[1] = {has(kBar), 0, true};
    }
    void setAdaptiveFrameDrop(bool on) { m_adaptive = on; }
    void setAspectRatio(double ratio) { m_aspect = ratio; }
    void setOverlayAlwaysVisible(bool on) { m_overlay = on; }
    void setBorder(int border) { m_border = border; }
    bool isPlaying() const { return m_playing; }
    bool isStopped() const { return !m_playing; }
    void play() {
        m_playing = true;
        m_play.visible = false;
        m_stop.visible = has(kStopWhilePlaying);
        m_volumeControl.value = m_volume * 100;
    }
    void pause() {
        m_playing = false;
        m_play.visible = has(kPlayAfterPause);
        m_stop.visible = false;
    }
    void stop() { pause(); }
    void seek(double seconds) { m_position = seconds; }
    void setVolume(double volume) {
        m_volume = volume;
        m_volumeControl.value = volume * 100;
    }
    double getVolume() const { return m_volume; }
    int getOptions() const { return m_options; }
    double getAspectRatio() const { return m_aspect; }
    const Control& playButton() const { return m_play; }
    const Control& stopButton() const { return m_stop; }
    const Control& volumeControl() const { return m_volumeControl; }
    const Control& timeDisplay() const { return m_time; }
    const Control& background() const { return m_background; }
    const Control& line(int i) const { return m_lines[std::clamp(i, 0, 1)]; }

    bool ProcessEvent(wxEvent& event) override {
        using moviedisc::wx::preview::CwxControlEvent;
        if (event.GetId() == CwxControlEvent::kId)
            if (auto* control = dynamic_cast<CwxControlEvent*>(&event)) {
                switch (control->getCode()) {
                    case 1: play(); return true;
                    case 2: pause(); return true;
                    case 3: seek(control->getValue()); return true;
                    case 4: stop(); return true;
                    case 5: setVolume(control->getValue() / 100); return true;
                    default: break;
                }
            }
        return wxPanel::ProcessEvent(event);
    }

private:
    bool has(int bit) const { return (m_options & bit) != 0; }

    int m_options;
    bool m_adaptive = true, m_overlay = true, m_playing = false;
    double m_aspect = 16.0 / 9.0, m_volume = 1.0, m_position = 0;
    int m_border = 0;
    Control m_play, m_stop, m_volumeControl, m_time, m_background, m_lines[2];
};


class CNewProjectWizard {
public:
    virtual ~CNewProjectWizard() = default;
    virtual void createPages() {}
    // 0 nothing, 1 a new project was made, 2 open the project of the open page.
    virtual int runWizard(bool atStart, bool wizardFlag, bool forced) = 0;
    // 1 16:9, 2 4:3.
    virtual int getAspectChoice() const { return 1; }
    virtual wxString getOpenPath() const { return wxString(); }
    virtual void destroy() { delete this; }
};


}  // namespace med
