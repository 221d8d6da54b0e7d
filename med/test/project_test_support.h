// What the project tests stand on: a time line that keeps its items and writes them back in the track
// list's order, a few transitions, music lengths from a table, and a program tree with its media.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/filename.h>

#include "med/DivadAvidavApp.h"
#include "med/Helpers.h"
#include "med/SettingsReader.h"
#include "med/TracklistWriter.h"
#include "med/XmlWriter.h"
#include "standin/TrackList.h"

namespace med::test {

inline vesk::P<CEmptyItemData> blankData(int type, const wxColour& colour) {
    auto data = vesk::create<CEmptyItemData>();
    data->setType(type);
    data->setColour(colour);
    return data;
}

class CFakeTrackList : public CTrackListBox {
public:
    enum Kind { kPicture, kMissingPicture, kVideo, kBlank, kTransition, kCredits, kSubtitle, kMusic, kRecording,
                kMusicEffect };
    struct Entry {
        Kind kind;
        vesk::P<CTrackListBoxItem> item;
        wxFileName file;
        double start = 0, duration = 0;
        vesk::P<CEmptyItemData> blank;
        vesk::P<CPluginItem> transition;
        vesk::P<CCreditsWizardResult> credits;
        std::vector<vesk::P<graphics::CGraphicElement>> elements;
        bool creditsSubtitle = false;
        vesk::P<CMusicItem> music;
        wxString textId, text;
    };

    CFakeTrackList() { row.reserve(4096); }
    void beginUpdate() override { ++updates; }
    void endUpdate() override { --updates; }
    double getDuration() override {
        if (length >= 0) return length;
        double total = 0;
        for (const auto& e : row)
            total += e.kind == kTransition ? -e.duration : e.duration;
        return total;
    }

    vesk::P<CTrackListBoxItem> addPictureItem(const wxFileName& file, double duration, int, bool) override {
        return add(row, kPicture, vesk::create<CTrackListBoxPictureItem>(), file, 0, duration);
    }
    vesk::P<CTrackListBoxItem> addMissingPictureItem(const wxFileName& file, double duration, int, bool) override {
        return add(row, kMissingPicture, vesk::create<CTrackListBoxPictureMissingItem>(), file, 0, duration);
    }
    vesk::P<CTrackListBoxItem> addVideoItem(const wxFileName& file, double sourceStart, double duration,
                                            CStatusFrame*) override {
        return add(row, kVideo, vesk::create<CTrackListBoxVideoClipItem>(), file, sourceStart, duration);
    }
    vesk::P<CTrackListBoxItem> addBlankItem(const vesk::P<CEmptyItemData>& data, double duration, int) override {
        auto item = add(row, kBlank, vesk::create<CTrackListBoxItem>(), {}, 0, duration);
        row.back().blank = data;
        return item;
    }
    vesk::P<CTrackListBoxItem> addTransitionItem(const vesk::P<CPluginItem>& transition, double duration) override {
        auto item = add(row, kTransition, vesk::create<CTrackListBoxVideoTransitionItem>(), {}, 0, duration);
        row.back().transition = transition;
        return item;
    }
    vesk::P<CTrackListBoxItem> addCreditsItem(const vesk::P<CCreditsWizardResult>& credits, double duration) override {
        auto item = add(row, kCredits, vesk::create<CTrackListBoxItem>(), {}, 0, duration);
        row.back().credits = credits;
        return item;
    }
    vesk::P<CTrackListBoxItem> addSubtitleItem(const vesk::P<graphics::CGraphicElement>& element, double start,
                                               double duration, bool credits) override {
        return addSubtitleItems({element}, start, duration, credits);
    }
    vesk::P<CTrackListBoxItem> addSubtitleItems(const std::vector<vesk::P<graphics::CGraphicElement>>& elements,
                                                double start, double duration, bool credits) override {
        auto item = add(subtitles, kSubtitle, vesk::create<CTrackListBoxSubtitleItem>(), {}, start, duration);
        subtitles.back().elements = elements;
        subtitles.back().creditsSubtitle = credits;
        return item;
    }
    vesk::P<CTrackListBoxItem> addMusicRowItem(const vesk::P<CMusicItem>& music, double start,
                                               double duration) override {
        auto item = add(musicRow, kMusic, vesk::create<CTrackListBoxItem>(), music->getFileName(), start, duration);
        musicRow.back().music = music;
        return item;
    }
    vesk::P<CTrackListBoxItem> addRecordingItem(const vesk::P<CMusicItem>& recording, double start,
                                                double duration) override {
        auto item = add(recordings, kRecording, vesk::create<CTrackListBoxItem>(), recording->getFileName(), start,
                        duration);
        recordings.back().music = recording;
        return item;
    }
    vesk::P<CTrackListBoxItem> addMusicEffectItem(const vesk::P<CMusicItem>& music, double start, double duration,
                                                  const wxString& textId, const wxString& text) override {
        auto item = add(effects, kMusicEffect, vesk::create<CTrackListBoxItem>(), music->getFileName(), start,
                        duration);
        effects.back().music = music;
        effects.back().textId = textId;
        effects.back().text = text;
        return item;
    }

    // The picture row in order, the music row (music, effects, recordings), then the subtitles with
    // their row positions as order.
    void writeTo(ITracklistWriter* writer) override {
        double at = 0;
        for (const auto& e : row) {
            const bool automatic = e.item->getAutomaticDuration();
            switch (e.kind) {
                case kPicture:
                case kMissingPicture: {
                    auto* picture = vesk::dynamicCast<CTrackListBoxPictureItem>(e.item);
                    writer->addPicture(e.file, e.duration, at, e.duration, picture->getRotation(), *wxWHITE, true,
                                       false, automatic, picture->getKenBurnsParams(), crop);
                    break;
                }
                case kVideo:
                    writer->addVideo(e.file, vesk::dynamicCast<CTrackListBoxVideoClipItem>(e.item)->getCuts(), at,
                                     e.start, e.duration, 0, true, nullptr);
                    break;
                case kBlank: writer->addEmptyItem(e.blank, e.duration, at, e.duration, automatic); break;
                case kTransition:
                    writer->addTransition(e.transition, at, e.duration, automatic,
                                          vesk::dynamicCast<CTrackListBoxVideoTransitionItem>(e.item)->isManuallyChosen(),
                                          0);
                    break;
                case kCredits: writer->addCredits(e.credits, at, e.duration, false); break;
                default: break;
            }
            at += e.kind == kTransition ? -e.duration : e.duration;
        }
        for (const auto& e : musicRow)
            writer->addMusicItem(e.file, e.start, e.duration, true, e.music->getVolumeFactor());
        for (const auto& e : effects) writer->addMusicEffect(e.file, e.start, e.duration, true, e.textId, e.text);
        for (const auto& e : recordings)
            writer->addRecording(e.file, e.start, e.duration, true, e.music->getVolumeFactor());
        int order = 0;
        for (const auto& e : subtitles) {
            auto* item = vesk::dynamicCast<CTrackListBoxSubtitleItem>(e.item);
            auto document = vesk::create<graphics::CGraphicDocument>();
            for (const auto& element : e.elements) document->addElement(element);
            writer->addSubtitle(item->getSpecialUse(), document, e.start, e.duration, item->getFadeDuration(), order++);
        }
    }

    std::vector<Entry> row, musicRow, effects, recordings, subtitles;
    int updates = 0;
    // The time line's length when set (not negative).
    double length = -1;
    // Handed to every picture.
    vesk::P<IExtraParams> crop;

private:
    vesk::P<CTrackListBoxItem> add(std::vector<Entry>& list, Kind kind, vesk::P<CTrackListBoxItem> item,
                                   const wxFileName& file, double start, double duration) {
        Entry e;
        e.kind = kind;
        e.item = item;
        e.file = file;
        e.start = start;
        e.duration = duration;
        list.push_back(e);
        return item;
    }
};

// Counts the progress steps.
class CCountingStatus : public CStatusFrame {
public:
    CCountingStatus() : CStatusFrame(nullptr, "fileopenanimation.anm") {}
    void setProgress(int current, int count) override { steps.emplace_back(current, count); }
    std::vector<std::pair<int, int>> steps;
};

}  // namespace med::test
