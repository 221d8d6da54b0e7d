// What the project tests stand on: the real time line with views of its rows, a few transitions, music
// lengths from a table, and a program tree with its media.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/timeline/SettingsReader.h"
#include "med/project/TracklistWriter.h"
#include "med/timeline/XmlWriter.h"
#include "med/timeline/SlideshowTrackListBox.h"
#include "med/controls/StatusFrame.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxMusicItem.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoClipItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

namespace med::test {

// Drives a real CSlideshowTrackListBox and shows its contents as Entry records that tests can
// compare. The add methods pass their arguments to the list and send the result through changed(),
// which has snapshot() rebuild the five vectors and then returns the item. Code that changes the
// list directly through the public pointer must call snapshot() itself before it reads the
// vectors. A rebuild replaces the entries, so references into the vectors do not outlive the next
// add. CCountingStatus stands apart and records progress calls as pairs.
inline vesk::P<CEmptyItemData> blankData(int type, const wxColour& colour) {
    auto data = vesk::create<CEmptyItemData>();
    data->setType(type);
    data->setColour(colour);
    return data;
}

// The real slideshow time line in a hidden frame, with the views the tests read: each row's items as
// entries, refreshed after every change made through it and after every load.
class CProjectTrackList {
public:
    enum Kind { kPicture, kMissingPicture, kVideo, kBlank, kTransition, kCredits, kSubtitle, kMusic, kRecording,
                kMusicEffect };
    struct Entry {
        // Has no default value, so whoever builds an entry must set it before storing it. It also
        // tells which of the fields below are filled; the others keep their empty defaults.
        Kind kind;
        // The row's own item, not a copy: later changes to it show here, while start and duration
        // keep the values from the snapshot.
        vesk::P<CTrackListBoxCommonItem> item;
        wxFileName file;
        // The start is the item's place on its row, except for kVideo, where the clip's own
        // getStart() replaces it. For a clip's place on the row, ask item->getFrom().
        double start = 0, duration = 0;
        vesk::P<CEmptyItemData> blank;
        vesk::P<CPluginItem> transition;
        vesk::P<CCreditsWizardResult> credits;
        std::vector<vesk::P<graphics::CGraphicElement>> elements;
        bool creditsSubtitle = false;
        vesk::P<CMusicItem> music;
        wxString textId, text;
    };
    // Thumbnails are not made: the media of the tests are no pictures.
    class CNoThumbnails : public IThumbnailSource {
    public:
        SPicture loadPicture(const wxFileName&, double, int, double) override { return {}; }
        vesk::P<IKMFVideo> openClip(const wxFileName&) override { return nullptr; }
        double aspectRatio() override { return 4.0 / 3.0; }
    };

    // The slideshow settings and music list the writer consults, as the main window hands them over.
    CProjectTrackList(const vesk::P<CSlideDuration>& settings, const vesk::P<CMusicManager>& musicList) {
        // The frame is not shown. As its child window the list belongs to it, so there is no
        // separate delete for the list.
        m_frame = new wxFrame(nullptr, wxID_ANY, "project");
        list = new CSlideshowTrackListBox(m_frame, nullptr, settings, musicList, std::make_shared<CNoThumbnails>());
        list->SetSize(0, 0, 800, 300);
    }
    // Destroying the frame takes the list with it, so the list pointer must not be used
    // afterwards. wxWidgets may put off the actual deletion of a top-level window until the event
    // loop is idle.
    ~CProjectTrackList() { m_frame->Destroy(); }
    // A copy would hold the same frame and destroy it a second time.
    CProjectTrackList(const CProjectTrackList&) = delete;
    CProjectTrackList& operator=(const CProjectTrackList&) = delete;

    template <class T>
    vesk::P<CTrackListBoxCommonItem> changed(const vesk::P<T>& item) {
        // The list's add call is evaluated as the argument, so the change is already made when the
        // rows are read here.
        snapshot();
        // The add methods return different item types, and the cast brings them to the common one.
        // An empty result, or an item that is not a CTrackListBoxCommonItem, turns into a null
        // pointer here.
        return vesk::P<CTrackListBoxCommonItem>::share(dynamic_cast<CTrackListBoxCommonItem*>(item.get()));
    }
    // The last two arguments are ignored: the list gets -1 and true whatever the caller passes.
    // The status frame of addVideoItem and the last number of addBlankItem are dropped in the same
    // way.
    vesk::P<CTrackListBoxCommonItem> addPictureItem(const wxFileName& file, double duration, int, bool) {
        return changed(list->addPicture(file, duration, -1, true));
    }
    vesk::P<CTrackListBoxCommonItem> addVideoItem(const wxFileName& file, double sourceStart, double duration,
                                                  CStatusFrame*) {
        return changed(list->addVideoClip(file, sourceStart, duration, 0));
    }
    vesk::P<CTrackListBoxCommonItem> addBlankItem(const vesk::P<CEmptyItemData>& data, double duration, int) {
        return changed(list->addBlank(data, duration, -1));
    }
    vesk::P<CTrackListBoxCommonItem> addTransitionItem(const vesk::P<CPluginItem>& transition, double duration) {
        return changed(list->addTransition(transition, duration));
    }
    vesk::P<CTrackListBoxCommonItem> addCreditsItem(const vesk::P<CCreditsWizardResult>& credits, double duration) {
        return changed(list->addCredits(credits, duration));
    }
    vesk::P<CTrackListBoxCommonItem> addSubtitleItems(const std::vector<vesk::P<graphics::CGraphicElement>>& elements,
                                                      double start, double duration, bool credits) {
        return changed(list->addSubtitleElements(elements, start, duration, credits));
    }
    vesk::P<CTrackListBoxCommonItem> addMusicRowItem(const vesk::P<CMusicItem>& music, double start, double duration) {
        return changed(list->addMusic(music, start, duration));
    }
    vesk::P<CTrackListBoxCommonItem> addRecordingItem(const vesk::P<CMusicItem>& recording, double start,
                                                      double duration) {
        return changed(list->addRecording(recording, start, duration));
    }
    vesk::P<CTrackListBoxCommonItem> addMusicEffectItem(const vesk::P<CMusicItem>& music, double start,
                                                        double duration, const wxString& textId,
                                                        const wxString& text) {
        return changed(list->addMusicEffect(music, start, duration, textId, text));
    }

    // The rows as entries: the picture row by start, the music row's three kinds, the subtitles in row order.
    void snapshot() {
        row.clear(), musicRow.clear(), effects.clear(), recordings.clear(), subtitles.clear();
        std::vector<vesk::P<CDynamicRowListBoxRowItem>> pictures;
        for (int i = 0; i < list->getPictureRow()->getItemCount(); ++i) pictures.push_back(list->getPictureRow()->getItem(i));
        // Row order need not be time order, so the copy is sorted by start. The stable sort keeps
        // row order among equal starts: items starting at 4, 0 and 4 come out as 0, the first 4,
        // the second 4.
        std::stable_sort(pictures.begin(), pictures.end(),
                         [](const auto& a, const auto& b) { return a->getFrom() < b->getFrom(); });
        for (auto& item : pictures) {
            Entry e = entryOf(item);
            // Tested before the ordinary picture, so an item that matches both counts as missing
            // and takes its path from getMissingFile().
            if (auto* missing = dynamic_cast<CTrackListBoxPictureMissingItem*>(item.get())) {
                e.kind = kMissingPicture;
                e.file = missing->getMissingFile();
            } else if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(item.get())) {
                e.kind = kPicture;
                e.file = picture->getFileName();
            } else if (auto* clip = dynamic_cast<CTrackListBoxVideoClipItem*>(item.get())) {
                e.kind = kVideo;
                e.file = clip->getFileName();
                e.start = clip->getStart();
            } else if (auto* blank = dynamic_cast<CTrackListBoxBlankItem*>(item.get())) {
                e.kind = kBlank;
                e.blank = blank->getItemData();
            } else if (auto* transition = dynamic_cast<CTrackListBoxVideoTransitionItem*>(item.get())) {
                e.kind = kTransition;
                e.transition = transition->getPlugin();
            } else if (auto* credits = dynamic_cast<CTrackListBoxCreditsItem*>(item.get())) {
                e.kind = kCredits;
                e.credits = credits->getCreditsResult();
            } else {
                // Items of other types are left out, so an index into row can differ from the
                // item's index in the picture row.
                continue;
            }
            row.push_back(e);
        }
        // No sorting here: the three vectors keep the order of the music row. An item's position
        // among the other kinds is lost, and has to be judged by start.
        for (int i = 0; i < list->getMusicRow()->getItemCount(); ++i) {
            auto item = list->getMusicRow()->getItem(i);
            auto* music = dynamic_cast<CTrackListBoxMusicItem*>(item.get());
            if (!music) continue;
            Entry e = entryOf(item);
            e.file = music->getFile();
            e.music = music->getMusic();
            // The two special kinds must be tried first, because anything that gets this far is
            // already a CTrackListBoxMusicItem and plain music is what remains.
            if (auto* effect = dynamic_cast<CTrackListBoxMusicEffectItem*>(music)) {
                e.textId = effect->getTextId();
                e.text = effect->getDefaultText();
                e.kind = kMusicEffect, effects.push_back(e);
            } else if (dynamic_cast<CTrackListBoxRecordingItem*>(music)) {
                e.kind = kRecording, recordings.push_back(e);
            } else {
                e.kind = kMusic, musicRow.push_back(e);
            }
        }
        // Nothing is skipped or sorted, so subtitles[i] belongs to index i of the subtitle row.
        for (int i = 0; i < list->getSubtitleRow()->getItemCount(); ++i) {
            auto subtitle = list->getSubtitleRow()->getSubtitle(i);
            Entry e = entryOf(subtitle);
            e.kind = kSubtitle;
            e.creditsSubtitle = subtitle->getPlacement();
            // A subtitle without a document still gets its entry, with elements left empty.
            if (auto document = subtitle->getDocument())
                for (int k = 0; k < document->getCount(); ++k) e.elements.push_back(document->getElement(k));
            subtitles.push_back(e);
        }
    }

    // Owned by m_frame and valid as long as that frame is.
    CSlideshowTrackListBox* list = nullptr;
    std::vector<Entry> row, musicRow, effects, recordings, subtitles;

private:
    template <class T>
    static Entry entryOf(const vesk::P<T>& item) {
        // Fills in what the kinds have in common; the kind itself is left to the caller. The item
        // must not be null, as its times are read without a check.
        Entry e;
        e.item = vesk::P<CTrackListBoxCommonItem>::share(dynamic_cast<CTrackListBoxCommonItem*>(item.get()));
        e.start = item->getFrom();
        e.duration = item->getDuration();
        return e;
    }

    wxFrame* m_frame = nullptr;
};

// Counts the progress steps.
class CCountingStatus : public CStatusFrame {
public:
    CCountingStatus() : CStatusFrame(nullptr, "fileopenanimation.anm") {}
    // Keeps the calls in order with repeats included, so setProgress(1, 3) followed by
    // setProgress(2, 3) leaves {1, 3}, {2, 3}. The base class's own setProgress is not called.
    void setProgress(int current, int count) override { steps.emplace_back(current, count); }
    std::vector<std::pair<int, int>> steps;
};

}  // namespace med::test
