// The window's commands that open an editing dialog on the project (picture properties, Ken Burns
// movement, blank slides, subtitle durations, transitions, the caption effect, the settings and the
// slideshow title) and apply its answer to the time line.
#include <cmath>
#include <memory>

#include <wx/app.h>
#include <wx/xrc/xmlres.h>

#include "graphics/PhotoLoading.h"
#include "graphics/SkinManager.h"
#include "med/dialogs/EditEmptyItemDialog.h"
#include "med/dialogs/EditGraphicElementDialog.h"
#include "med/dialogs/EditTitleDialog.h"
#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/dialogs/SettingsDialog.h"
#include "med/editor/SlideshowDivadAvidavFrame.h"
#include "med/effects/EffectDialog.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/project/KenBurnsParams.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/effects/SelectTransitionsDialog.h"
#include "med/controls/TimelineItems.h"
#include "med/timeline/TrackListBoxCreditsItem.h"
#include "med/timeline/TrackListBoxItems.h"
#include "med/timeline/TrackListBoxPictureItem.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "med/timeline/TrackListBoxVideoTransitionItem.h"

namespace med {

namespace {

// Destroys a dialog however the command ends.
template <class T>
struct SDestroyed {
    // Held as a plain pointer and owned by this object. It is built in place with braces and never
    // copied, since a copy would call Destroy() a second time.
    T* dialog;
    // wxWidgets windows are released through Destroy(), not delete. Doing it in the destructor
    // covers the early returns taken when a dialog is cancelled.
    ~SDestroyed() { dialog->Destroy(); }
    T* operator->() const { return dialog; }
};

// The track list's context menu: add at the pointer's time, add a blank slide there, edit the selection.
class CTrackListMenuCommands : public ITracklistBoxMenuListener {
public:
    explicit CTrackListMenuCommands(CSlideshowDivadAvidavFrame& frame) : m_frame(frame) {}
    // An empty or absent list has no slide to insert beside, so the position falls back to -1
    // instead of being worked out from the time.
    void onAddAtTime(double time) override {
        CTrackListBox* list = m_frame.getTrackList();
        m_frame.addFilesAt(list && list->hasContent() ? list->getInsertPosition(time) : -1);
    }
    // After the slide at the time, as Add puts its files: in the midst of a slide the blank would take that
    // slide's transition.
    void onAddBlankAtTime(double time) override {
        CTrackListBox* list = m_frame.getTrackList();
        m_frame.addBlankItemAt(list && list->hasContent() ? list->getInsertPosition(time) : -1);
    }
    void onEdit() override { m_frame.editSelectedItem(); }

private:
    CSlideshowDivadAvidavFrame& m_frame;
};

// Element dialogs share the program's custom colours while they are open: lent to the graphics skin's
// colour data before and taken back afterwards, whatever the dialog answered.
class CLentCustomColours {
public:
    // wxColourData has 16 custom slots. A shorter list fills only its first slots: with 5 colours,
    // slots 0 to 4 are overwritten and 5 to 15 keep what the skin had.
    explicit CLentCustomColours(CDivadAvidavApp& app) : m_app(app) {
        vesk::P<graphics::CSkinManager> skins = vesk::getGlobal<graphics::CSkinManager>();
        if (!skins) return;
        // This is a working copy, so the changed colours reach the skin only through the
        // setColourData call below.
        wxColourData shared = skins->getColourData();
        const auto& colours = m_app.getCustomColours();
        for (int i = 0; i < 16 && i < int(colours.size()); ++i) shared.SetCustomColour(i, colours[size_t(i)]);
        skins->setColourData(shared);
    }
    // Takes back the colours as the dialog left them. The skin manager is looked up afresh, so
    // nothing is taken back if it is gone by now.
    ~CLentCustomColours() {
        vesk::P<graphics::CSkinManager> skins = vesk::getGlobal<graphics::CSkinManager>();
        if (!skins) return;
        m_app.setCustomColours(skins->getColourData());
    }

private:
    CDivadAvidavApp& m_app;
};

}  // namespace

// ---- the general window

bool CSlideshowDivadAvidavFrame::editPictureProperties(CTrackListBoxPictureItem* item) {
    // Accepts null, so callers can pass on the result of a lookup unchecked. Returns false when
    // there was nothing to edit or the dialog was cancelled, and in both cases the layout is not
    // touched.
    if (!item || !m_trackList) return false;
    // Must be taken before the dialog runs: finishEdit compares the old end of the show with the
    // new one to decide whether to trim.
    const CTrackListBox::SMusicState before = musicStateBeforeEdit();
    const double duration = item->getTo() - item->getFrom();
    SDestroyed<CPicturePropertiesDialog> dialog{new CPicturePropertiesDialog(this)};
    if (!dialog->editPicture(item)) return false;
    // A picture the user timed himself keeps its time when the slides are laid out again.
    if (std::fabs(item->getTo() - item->getFrom() - duration) >= 0.00001) item->setAutoResizable(false);
    const double at = m_canvas ? m_canvas->getPosition() : 0.0;
    if (m_canvas) m_canvas->setPosition(at);
    showCanvasAt(at, true);
    // The old thumbnails may no longer match the edited picture, so they are dropped before a new
    // one is requested.
    item->clearThumbnails();
    item->requestThumbnail();
    // Runs after the auto-resize flag is settled above and before finishEdit, which needs the end
    // time of the finished layout.
    relayoutItems();
    Refresh();
    finishEdit(before);
    return true;
}

// Returns the transition the dialog answered with, or null without an item or an answer. The
// plugin held before is kept for comparison, so confirming the same transition marks it manual but
// does not mark the project modified.
vesk::P<CPluginItem> CSlideshowDivadAvidavFrame::chooseSingleTransition(CTrackListBoxVideoTransitionItem* item) {
    if (!item) return nullptr;
    const vesk::P<CPluginItem> current = item->getPlugin();
    SDestroyed<CSelectSingleTransitionsDialog> dialog{new CSelectSingleTransitionsDialog(this)};
    dialog->initSingle();
    vesk::P<CPluginItem> chosen = dialog->selectTransition(current);
    if (chosen) {
        // Also after Cancel: the user has looked at this transition and keeps it.
        item->setPlugin(chosen);
        item->setManual(true);
        if (chosen != current) markModified();
    }
    if (m_trackList) m_trackList->Refresh();
    return chosen;
}

// Edits only the first selected item, picking the dialog by the item's run-time type. The result
// does not tell whether anything changed: a cancelled dialog also gives true, and only the credits
// branch passes on a result of its own.
bool CSlideshowDivadAvidavFrame::editSelectedItem() {
    stopPreview();
    if (!m_trackList) return true;
    // A copy of the selection, which stays in scope for as long as the raw item pointer taken from
    // it is used.
    const auto selection = m_trackList->getSelection();
    if (selection.empty()) return true;
    CDynamicRowListBoxRowItem* item = selection.front().get();
    if (auto* picture = dynamic_cast<CTrackListBoxPictureItem*>(item)) {
        editPictureProperties(picture);
        return true;
    }
    if (auto* subtitle = dynamic_cast<CTrackListBoxSubtitleItem*>(item)) {
        SDestroyed<CEditGraphicElementDialog> dialog{new CEditGraphicElementDialog(this)};
        // The subtitle may last at most until the end of the show: if the show ends at 60 and the
        // subtitle starts at 50, the limit is 10.
        dialog->setMaxDuration(m_trackList->getEndTime() - subtitle->getFrom());
        // The dialog opens on what it is given here.
        double duration = subtitle->getTo() - subtitle->getFrom(), fade = std::max(0.0, subtitle->getFadeDuration());
        if (dialog->runModal(duration, fade)) {
            // The start stays fixed and only the end moves: from 50 with a new duration of 4, the
            // subtitle ends at 54.
            subtitle->setTo(subtitle->getFrom() + duration);
            subtitle->setFadeDuration(fade);
            markModified();
            m_trackList->Refresh();
        }
        return true;
    }
    if (auto* transition = dynamic_cast<CTrackListBoxVideoTransitionItem*>(item)) {
        chooseSingleTransition(transition);
        // Redrawn whatever the dialog answered, since the canvas may be standing inside this
        // transition.
        if (m_canvas) showCanvasAt(m_canvas->getPosition(), true);
        return true;
    }
    if (auto* blank = dynamic_cast<CTrackListBoxBlankItem*>(item)) {
        vesk::P<CEmptyItemData> data = blank->getItemData();
        // A blank slide without data is edited from default values. The setItemData call below is
        // what attaches that new object to the slide.
        if (!data) data = vesk::create<CEmptyItemData>();
        SDestroyed<CEditEmptyItemDialog> dialog{new CEditEmptyItemDialog(this)};
        if (dialog->runModal(*data)) {
            blank->setItemData(data);
            markModified();
            m_trackList->Refresh();
            showCanvasAt(m_canvas ? m_canvas->getPosition() : 0.0, true);
        }
        return true;
    }
    if (dynamic_cast<CTrackListBoxCreditsItem*>(item) || dynamic_cast<CTrackListBoxSubtitleCreditsItem*>(item))
        return editCreditsItem(item);
    return true;
}

// Asks for the blank slide's content first and inserts only once it is confirmed, so Cancel leaves
// the time line alone. A position of -1 means the end. The new slide gets the current picture
// duration.
bool CSlideshowDivadAvidavFrame::addBlankItemAt(double position) {
    stopPreview();
    if (!m_trackList) return false;
    auto data = vesk::create<CEmptyItemData>();
    SDestroyed<CEditEmptyItemDialog> dialog{new CEditEmptyItemDialog(this)};
    if (!dialog->runModal(*data)) return false;
    m_trackList->insertBlank(data, getPictureDuration(), position);
    markModified();
    return true;
}

bool CSlideshowDivadAvidavFrame::addBlankItemsAtSelection() {
    stopPreview();
    if (!m_trackList) return false;
    auto data = vesk::create<CEmptyItemData>();
    SDestroyed<CEditEmptyItemDialog> dialog{new CEditEmptyItemDialog(this)};
    if (!dialog->runModal(*data)) return false;
    // After the last selected slide; at the end with nothing selected.
    double position = -1;
    // Only selected items of the picture row count, so a selected subtitle does not move the
    // insert point. With slides ending at 5 and 12 selected, in any order, the blank goes in at
    // 12.
    for (const auto& item : m_trackList->getSelection())
        if (m_trackList->getPictureRow() && item->getRow() == m_trackList->getPictureRow().get())
            position = std::max(position, item->getTo());
    m_trackList->insertBlank(data, getPictureDuration(), position);
    markModified();
    return true;
}

// The dialog works directly on the window's text effect, and the caption track is then brought
// into line with it. Returns whether the dialog was confirmed.
bool CSlideshowDivadAvidavFrame::editCaptionEffect() {
    stopPreview();
    if (!m_trackList) return false;
    bool confirmed = false;
    {
        // Declared before the dialog so that it is destroyed after it. The inner block ends both
        // before the captions are rebuilt.
        CLentCustomColours colours(*m_app);
        SDestroyed<CEffectDialog> dialog{new CEffectDialog(this)};
        confirmed = dialog->runModal(*m_textEffect);
    }
    if (confirmed) {
        const CTextEffect& effect = *m_textEffect;
        // An effect switched off removes the captions. One that is shown rebuilds them only if it
        // changed and uses the date, the dimensions or the file name; otherwise the existing
        // captions stay.
        if (!effect.isShown())
            m_trackList->removeCaptions();
        else if (effect.isChanged() && (effect.isDate() || effect.isDimensions() || effect.isFileName()))
            m_trackList->refreshCaptions(this, *m_textEffect);
        markModified();
    }
    const double at = m_canvas ? m_canvas->getPosition() : 0.0;
    // Runs after Cancel too. The position is held within the show: a canvas at 12 in a show that
    // ends at 10 is drawn at 10.
    showCanvasAt(std::min(at, m_trackList->getEndTime()), true);
    return confirmed;
}

// The checks run in order, so the title is asked for only when there is content, and cancelling
// that question leaves the window open.
void CSlideshowDivadAvidavFrame::onLibraryOk() {
    if (!m_trackList || !m_trackList->hasContent() || !editTitle()) return;
    // Cleared before the main loop is left, so that code running after the loop already finds the
    // new value.
    m_cancelled = false;
    Hide();
    if (wxTheApp) wxTheApp->ExitMainLoop();
}

// Both ends start out as the end of the show; the music's own length is not read here. Without a
// track list the state keeps its defaults.
CTrackListBox::SMusicState CSlideshowDivadAvidavFrame::musicStateBeforeEdit() {
    CTrackListBox::SMusicState state;
    if (m_trackList) state.end = state.musicEnd = m_trackList->getEndTime();
    return state;
}

// Music is cut only when the show got shorter. From 60 down to 52 it is trimmed to 52; from 60 up
// to 70 it is left as it is.
void CSlideshowDivadAvidavFrame::followShowEnd(const CTrackListBox::SMusicState& before) {
    if (m_trackList && m_trackList->getEndTime() < before.end) m_trackList->trimMusic(m_trackList->getEndTime());
}

// The common last step of an edit that can change the length of the show. Call it with the state
// taken before the edit and after the new layout is in place, or the comparison finds no
// difference and nothing is trimmed.
void CSlideshowDivadAvidavFrame::finishEdit(const CTrackListBox::SMusicState& before) {
    markModified();
    if (m_canvas) m_canvas->Refresh();
    Refresh();
    if (!m_trackList) return;
    const double after = m_trackList->getEndTime();
    if (after < before.end) m_trackList->trimSubtitles(after);
    followShowEnd(before);
    updateStatusBar();
}

// ---- the slideshow window

bool CSlideshowEditorFrame::addBlankItemAt(double position) {
    // The durations are worked out again only after a slide was really inserted; a cancelled
    // dialog leaves them untouched.
    if (!CSlideshowDivadAvidavFrame::addBlankItemAt(position)) return false;
    reapplyDurations();
    return true;
}

bool CSlideshowEditorFrame::addBlankItemsAtSelection() {
    if (!CSlideshowDivadAvidavFrame::addBlankItemsAtSelection()) return false;
    reapplyDurations();
    return true;
}

// Gives null when there is nothing at the canvas position or when the first item there is not a
// picture, such as a blank slide. Callers have to check for it or pass it to something that does.
CTrackListBoxPictureItem* CSlideshowEditorFrame::pictureAtCanvas() {
    if (!m_trackList || !m_canvas) return nullptr;
    const auto items = m_trackList->getPictureRowItemsAt(m_canvas->getPosition());
    return items.empty() ? nullptr : dynamic_cast<CTrackListBoxPictureItem*>(items.front().get());
}

// Opens the dialog on the picture's present movement or, if it has none, on a proposed one. The
// picture is changed only after the dialog is confirmed.
bool CSlideshowEditorFrame::editKenBurnsAtCanvas() {
    stopPreview();
    CTrackListBoxPictureItem* picture = pictureAtCanvas();
    if (!picture) return false;
    // Mode 2 gives 4:3, about 1.33; every other mode is treated as 16:9, about 1.78.
    const double aspect = m_app->getAspectMode() == 2 ? 4.0 / 3.0 : 16.0 / 9.0;
    vesk::P<CKenBurnsParams> params =
        vesk::P<CKenBurnsParams>::share(dynamic_cast<CKenBurnsParams*>(picture->getKenBurnsParams().get()));
    // The dialog edits a copy: Cancel leaves the picture's movement as it was.
    auto edited = vesk::create<CKenBurnsParams>(params ? params->getType() : kbet_none);
    // An existing movement opens with its own start and end. Missing parameters, parameters of
    // another class and the type kbet_none all take the other branch.
    if (params && params->getType() != kbet_none) {
        edited->setStart(params->getStartX(), params->getStartY(), params->getStartZ());
        edited->setEnd(params->getEndX(), params->getEndY(), params->getEndZ());
    } else {
        // Kinds 1 to 4 from the slide settings are used as they are; any other value, such as 0 or
        // 5, becomes kbet_random.
        const int kind = m_slideDuration->kenBurnsKind();
        edited = vesk::create<CKenBurnsParams>(kind >= 1 && kind <= 4 ? kind : int(kbet_random));
        // The rectangles are computed for a small frame of this width, with the height following
        // from the aspect ratio: 256 wide at 16:9 gives 144.
        const int width = scaleForDpi(256);
        const wxSize size = freeimage::getImageSize(picture->getFileName());
        KenBurnsTriple start, end;
        computeKenBurnsRectangles(width, int(width / m_app->getAspectRatioValue()), size.x, size.y,
                                  edited->getType(), start, end);
        edited->setStart(start.x, start.y, start.z);
        edited->setEnd(end.x, end.y, end.z);
    }
    // Taken only now because nothing before this point changes the time line.
    const CTrackListBox::SMusicState before = musicStateBeforeEdit();
    SDestroyed<CKenBurnsDialog> dialog{new CKenBurnsDialog(this)};
    if (!dialog->editKenBurns(picture->getFileName(),
                              picture->getTo() - picture->getFrom() + m_slideDuration->transitionDuration(),
                              picture->getRotation(), aspect, *edited))
        return false;
    // Stored as custom whatever kind it started from, so the confirmed start and end are what the
    // picture keeps, and the next opening shows them again instead of a new proposal.
    auto custom = vesk::create<CKenBurnsParams>(kbet_custom);
    custom->setStart(edited->getStartX(), edited->getStartY(), edited->getStartZ());
    custom->setEnd(edited->getEndX(), edited->getEndY(), edited->getEndZ());
    picture->setKenBurnsParams(custom);
    finishEdit(before);
    return true;
}

// The preview is stopped first so that the canvas position stands still while the picture is
// looked up. With no picture there, the null goes through and the answer is false.
bool CSlideshowEditorFrame::editPictureAtCanvas() {
    stopPreview();
    return editPictureProperties(pictureAtCanvas());
}

// Works from the time of marker 1, not from the canvas position. Returns false when there is no
// transition at that time or none was chosen.
bool CSlideshowEditorFrame::chooseTransitionAtPosition() {
    stopPreview();
    if (!m_trackList) return false;
    const double at = m_trackList->getMarker(1);
    vesk::P<CTrackListBoxVideoTransitionItem> item = m_trackList->getTransitionAt(at);
    if (!item) return false;
    const bool chosen = chooseSingleTransition(item.get()) != nullptr;
    // The canvas shows the transition just chosen.
    showCanvasAt(at, true);
    return chosen;
}

bool CSlideshowEditorFrame::editCommonSettings() {
    SDestroyed<CSettingsDialog> dialog{new CSettingsDialog(this)};
    if (!dialog->editSettings()) return false;
    // The autosave interval may have changed.
    stopAutosaveTimer();
    startAutosaveTimer();
    if (m_canvas) m_canvas->Refresh();
    if (m_trackList) m_trackList->Refresh();
    return true;
}

// Asks only while the title is still the default one. True means the caller may go on, also when
// no question was needed; false means the user cancelled.
bool CSlideshowEditorFrame::editTitle() {
    if (!m_slideDuration->titleIsDefault()) return true;
    stopPreview();
    SDestroyed<CEditTitleDialog> dialog{new CEditTitleDialog(
        this, localizeWx("med.CSlideshowEditorFrame.edittitle.caption", "Edit slideshow title"),
        localizeWx("med.CSlideshowEditorFrame.edittitle.toplabel", "Please enter your title for this slideshow"))};
    // Goes in as the dialog's starting text and comes back as the answer; it is written to the
    // settings only after confirmation.
    wxString title = m_slideDuration->title();
    if (!dialog->runModal(title)) return false;
    m_slideDuration->setTitle(title);
    return true;
}

// Connects the controls and menu entries of one window to the commands above. The handlers hold
// the frame by reference, which works because bindings made on the frame end with it.
void bindDialogCommands(CSlideshowEditorFrame& frame) {
    auto menu = std::make_shared<CTrackListMenuCommands>(frame);
    // The list is given only a raw pointer. Ownership stays with the shared pointer, which the
    // first button handler below captures.
    if (CTrackListBox* list = frame.getTrackList()) list->setMenuListener(menu.get());
    // The listener lives as long as this binding, that is as long as the window.
    frame.Bind(wxEVT_BUTTON, [&frame, menu](wxCommandEvent&) {
        frame.addBlankItemsAtSelection();
        // The hint goes away once there is something in the list. After a cancelled dialog on an
        // empty list it stays.
        if (frame.getTrackList() && frame.getTrackList()->hasContent()) frame.getTrackList()->setHintText(wxString());
    }, XRCID("EmptyItemButton"));
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.editSelectedItem(); }, XRCID("EditMovieButton"));
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.editCaptionEffect(); }, XRCID("EffectButton"));
    frame.Bind(wxEVT_BUTTON, [&frame](wxCommandEvent&) { frame.onLibraryOk(); },
               XRCID("DivadAvidavLibFooterPanel_OkButton"));
    // These commands can come from a button or from a menu entry, so each id is bound for both
    // event types.
    for (const auto kind : {wxEVT_BUTTON, wxEVT_MENU}) {
        frame.Bind(kind, [&frame](wxCommandEvent&) { frame.editKenBurnsAtCanvas(); },
                   CSlideshowDivadAvidavFrame::kKenBurnsId);
        frame.Bind(kind, [&frame](wxCommandEvent&) { frame.editPictureAtCanvas(); },
                   CSlideshowDivadAvidavFrame::kPicturePropertiesId);
        frame.Bind(kind, [&frame](wxCommandEvent&) { frame.chooseTransitionAtPosition(); },
                   CSlideshowDivadAvidavFrame::kChooseTransitionButtonId);
        frame.Bind(kind, [&frame](wxCommandEvent&) { frame.chooseTransitionAtPosition(); },
                   CSlideshowDivadAvidavFrame::kChooseTransitionMenuId);
    }
    frame.Bind(wxEVT_MENU, [&frame](wxCommandEvent&) { frame.editCommonSettings(); },
               CSlideshowDivadAvidavFrame::kCommonSettingsId);
}

}  // namespace med
