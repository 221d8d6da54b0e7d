/*
 * Lets the user edit a list of songs, listen to them and set how the music is looped, faded and
 * matched to the slides. A base dialog holds the controls and logic, and two derived dialogs, one
 * for slideshows and one for movies, hide what they don't need. The list control and m_rows are
 * parallel: row i of one belongs to entry i of the other, so rows change through insertTrackRow
 * and deleteRow. editMusic copies the caller's music into the rows, runs the dialog modally and
 * writes back after OK. m_totalMusicDuration, the loop count and the credits feed the slide and
 * transition lengths shown in the labels.
 */
#include "med/dialogs/SelectMusicDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <algorithm>
#include <cmath>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "common/dialog/wx/FileCollector.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/services/UriMediaIdentifier.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/SkinnedButtons.h"
#include "med/services/MovieDiscHandler.h"
#include "med/project/AutoLength.h"
#include "med/media/MusicAddThread.h"
#include "vesk/Random.h"
#include "wxutil/Utils.h"

namespace med {

// Both parts are cut, not rounded, and minutes don't roll over into hours: 125.9 gives 02:05 and
// 3725 gives 62:05.
wxString formatMinutesSeconds(double seconds) {
    const long minutes = long(seconds / 60);
    const long rest = long(seconds) % 60;
    return wxString::Format("%02ld:%02ld", minutes, rest);
}

namespace {

// Both limits are themselves allowed; validateValues checks against them and puts them into its
// error text.
const int kMinLoops = 1, kMaxLoops = 500;

vesk::P<CDivadAvidavApp> app() { return vesk::getGlobal<CDivadAvidavApp>(); }

}  // namespace

// ---- construction

CSelectMusicDialog::CSelectMusicDialog(wxWindow* parent) : m_playTimer(this, kPlayTimerId) {
    // The resource fills this already constructed object, so the window and its children exist
    // only after this call. Everything below that looks up a control depends on it.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.SelectMusicDialog"))
        throw CError(CError::kMissingResource, "med.SelectMusicDialog");
    // A failing skin is ignored: the dialog then opens with its plain look.
    try {
        vesk::getGlobal<CSkinManager>()->skinWindow(this);
    } catch (...) {
    }
    // Each cast gives null both for a missing control and for one of another type. The test below
    // turns either case into an exception, which is why later code uses these pointers without
    // checking them.
    m_trackList = dynamic_cast<wxListCtrl*>(find("TrackList"));
    m_loopEdit = dynamic_cast<wxTextCtrl*>(find("MusicLoopEdit"));
    m_autoLength = dynamic_cast<wxCheckBox*>(find("CheckBoxAutoLength"));
    m_noStartMusic = dynamic_cast<wxCheckBox*>(find("NoMusicStartCreditsCheckBox"));
    m_noEndMusic = dynamic_cast<wxCheckBox*>(find("NoMusicEndCreditsCheckBox"));
    m_fadeInOut = dynamic_cast<wxCheckBox*>(find("FadeInOut"));
    m_crossfade = dynamic_cast<wxCheckBox*>(find("Crossfade"));
    m_enableMusic = dynamic_cast<wxCheckBox*>(find("EnableMusicCheckBox"));
    m_proportionPanel = find("PanelProportion");
    m_proportion = dynamic_cast<wxSlider*>(find("ProportionSlider"));
    m_pictureLabel = dynamic_cast<wxStaticText*>(find("PictureLengthValueLabel"));
    m_transitionLabel = dynamic_cast<wxStaticText*>(find("TransitionLengthValueLabel"));
    if (!m_trackList || !m_loopEdit || !m_autoLength || !m_noStartMusic || !m_noEndMusic || !m_fadeInOut ||
        !m_crossfade || !m_enableMusic || !m_proportionPanel || !m_proportion || !m_pictureLabel || !m_transitionLabel)
        throw CError(CError::kMissingResource, "med.SelectMusicDialog controls");

    struct ImageButton {
        const char* name;
        const char* image;
        const char* tipKey;
        const char* tip;
    };
    static const ImageButton kButtons[] = {
        {"AddMusicButton", "30x30_button_icon_small_add", "id:Add", "Add"},
        {"RemoveMusicButton", "30x30_button_icon_delete", "id:Delete", "Delete"},
        {"RandomButton", "30x30_button_icon_random", "id:Random", "Random"},
        {"MoveUpMusicButton", "30x30_button_icon_moveup", "id:MoveUp", "Move Up"},
        {"MoveDownMusicButton", "30x30_button_icon_movedown", "id:MoveDown", "Move Down"},
    };
    // Stays an unset colour when the skin manager cannot supply one.
    wxColour background;
    try {
        background = vesk::getGlobal<CSkinManager>()->getProviderColour(2);
    } catch (...) {
    }
    for (const auto& entry : kButtons) {
        // Unlike the controls above, a missing button is skipped and does not stop the dialog from
        // opening.
        auto* button = dynamic_cast<CDivadAvidavBitmapButton*>(find(entry.name));
        if (!button) continue;
        const wxString base(entry.image);
        try {
            layoutSkinnedButton(button, wxString(), base + "_normal.png", base + "_hover.png", base + "_pressed.png",
                                base + "_disabled.png", wxPoint(0, 0), wxPoint(0, 0), wxSize(30, 30), background);
        } catch (...) {
            // A button without its pictures still works.
        }
        button->SetToolTip(localizeWx(entry.tipKey, entry.tip));
    }

    // The column numbers are a contract with insertTrackRow, which writes title, duration and path
    // to columns 0, 1 and 2.
    m_trackList->InsertColumn(0, localizeWx("med.CSelectMusicDialog.Title", "Title"), wxLIST_FORMAT_LEFT,
                              scaleForDpi(200));
    m_trackList->InsertColumn(1, localizeWx("med.CSelectMusicDialog.Duration", "Duration"), wxLIST_FORMAT_LEFT,
                              scaleForDpi(100));
    m_trackList->InsertColumn(2, localizeWx("med.CSelectMusicDialog.FilePath", "File Path"), wxLIST_FORMAT_LEFT,
                              scaleForDpi(200));

    setDialogHeader(this, localizeWx("med.CSelectMusicDialog.title1", "Music manager"),
                    localizeWx("med.CSelectMusicDialog.title2", "Please add the background music files for your slideshow."),
                    "48x48_music.png");
    m_autoLength->SetLabel(localizeWx("med.CAdjustSlideDurationDialog.AutoLengthLabel", "Adapt to music length"));
    // The movie dialog hides these same windows again, which works because its constructor body
    // runs after this one.
    for (wxWindow* window : {static_cast<wxWindow*>(m_noStartMusic), static_cast<wxWindow*>(m_noEndMusic),
                             static_cast<wxWindow*>(m_fadeInOut), static_cast<wxWindow*>(m_crossfade),
                             static_cast<wxWindow*>(m_autoLength), m_proportionPanel})
        window->Show();

    // Has to run before the event bindings below: it sets m_playStop, and the play button gets its
    // handler only if that pointer is set.
    setUpMusicPreview();
    DragAcceptFiles(true);
    // F1 sends the id of the help button if the layout has one, else the standard help id. What
    // the button does on a click is bound in the derived constructors.
    wxAcceleratorEntry help(wxACCEL_NORMAL, WXK_F1, find("HelpButton") ? find("HelpButton")->GetId() : wxID_HELP);
    SetAcceleratorTable(wxAcceleratorTable(1, &help));

    // A name that the layout lacks is passed over, so a reduced layout simply has no handler for
    // that button.
    auto bind = [this](const char* name, auto handler) {
        if (wxWindow* window = find(name)) window->Bind(wxEVT_BUTTON, handler);
    };
    bind("OKButton", [this](wxCommandEvent& e) { onOk(e); });
    bind("CancelButton", [this](wxCommandEvent& e) { onCancel(e); });
    escapeActsAs(this, "CancelButton");
    bind("AddMusicButton", [this](wxCommandEvent& e) { onAdd(e); });
    bind("RemoveMusicButton", [this](wxCommandEvent&) { removeSelectedRows(); });
    bind("MoveUpMusicButton", [this](wxCommandEvent&) {
        moveSelectedRows(-1);
        m_trackList->Refresh();
    });
    bind("MoveDownMusicButton", [this](wxCommandEvent&) {
        moveSelectedRows(1);
        m_trackList->Refresh();
    });
    bind("RandomButton", [this](wxCommandEvent&) { shuffleRows(); });

    // The rules are asked again at every update event, so code that changes rows or selection need
    // not enable or disable these buttons itself.
    auto enableWhen = [this](const char* name, std::function<bool()> rule) {
        if (wxWindow* window = find(name))
            window->Bind(wxEVT_UPDATE_UI, [rule](wxUpdateUIEvent& e) { e.Enable(rule()); });
    };
    auto selected = [this] { return m_trackList->GetSelectedItemCount() > 0; };
    // The range test matters for an empty list, where the move-down rule asks for row -1.
    auto isSelected = [this](long row) {
        return row >= 0 && row < m_trackList->GetItemCount() &&
               m_trackList->GetItemState(row, wxLIST_STATE_SELECTED) != 0;
    };
    enableWhen("AddMusicButton", [this] { return isMusicEnabled(); });
    enableWhen("TrackList", [this] { return isMusicEnabled(); });
    enableWhen("RemoveMusicButton", [this, selected] { return selected() && isMusicEnabled(); });
    enableWhen("RandomButton", [this] { return m_trackList->GetItemCount() > 1 && isMusicEnabled(); });
    // One selected first row turns the button off for the whole selection, even when other
    // selected rows could still move. The move-down rule does the same with the last row.
    enableWhen("MoveUpMusicButton",
               [this, selected, isSelected] { return selected() && !isSelected(0) && isMusicEnabled(); });
    enableWhen("MoveDownMusicButton", [this, selected, isSelected] {
        return selected() && !isSelected(m_trackList->GetItemCount() - 1) && isMusicEnabled();
    });

    m_autoLength->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { updateAutoLengthControls(); });
    // Text that is empty, not a whole number or too large for an int counts as 1. A readable
    // number is kept even outside the allowed range, such as 0 or 900, so that validateValues can
    // reject it on OK.
    m_loopEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        long value = 0;
        m_loopCount = m_loopEdit->GetValue().Trim().Trim(false).ToLong(&value) && value >= INT32_MIN &&
                              value <= INT32_MAX
                          ? int(value)
                          : 1;
        updateLengthLabels();
    });
    m_proportion->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) {
        updateLengthLabels();
        m_transitionProportion = m_proportion->GetValue() / 100.0;
    });
    // The credits take time from the music only when the slides are fitted to it, so without that
    // option the labels need no update.
    for (wxCheckBox* box : {m_noStartMusic, m_noEndMusic})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            if (m_autoLength->IsChecked()) updateLengthLabels();
        });
    // Activating a row, by double click or Enter, plays it at once.
    m_trackList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& e) { playRow(e.GetIndex()); });
    if (m_playStop)
        m_playStop->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent& e) {
            // GetValue already holds the new state here: pressed starts the preview, released
            // stops it. The timer runs only while the button is pressed.
            if (m_playStop->GetValue()) {
                if (m_preview.start) m_preview.start();
                m_playTimer.Start(500);
            } else {
                stopPreview();
                m_playTimer.Stop();
            }
            e.Skip();
        });
    // Polls twice a second for a preview that ended by itself, then releases the button and ends
    // the polling. SetValue sends no toggle event, so the button's handler does not run again.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (previewStopped()) {
            if (m_playStop) m_playStop->SetValue(false);
            m_playTimer.Stop();
        }
    }, kPlayTimerId);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        Layout();
        e.Skip();
    });
    Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& e) {
        wxArrayString paths;
        // The array of names belongs to the event, so the paths are copied out before they are
        // handed on.
        for (int i = 0; i < e.GetNumberOfFiles(); ++i) paths.Add(e.GetFiles()[i]);
        addDroppedFiles(paths);
    });

    // The starting size is also the smallest one, so the user can only enlarge the dialog.
    const wxSize size = scaleSizeForDpi(wxSize(650, 560));
    SetSize(size);
    SetMinSize(size);
    centerOnWindow(parent, this);
    Layout();
}

// Runs before the base class destroys the child windows, so the preview panel behind the callbacks
// still exists when it is stopped.
CSelectMusicDialog::~CSelectMusicDialog() {
    stopPreview();
    m_playTimer.Stop();
    m_rows.clear();
    m_playingItem.reset();
    m_startCredits.reset();
    m_endCredits.reset();
}

wxWindow* CSelectMusicDialog::find(const char* name) const { return wxWindow::FindWindowByName(name, this); }

// Creates the player and wires the m_preview callbacks through which the rest of the dialog
// reaches it. The callbacks are set even when there is no player; they then report a stopped
// preview and do nothing.
void CSelectMusicDialog::setUpMusicPreview() {
    wxWindow* holder = find("MusicplayerPanel");
    if (holder) {
        try {
            // The holder becomes the parent and so owns the panel; nothing here may delete it.
            m_previewPanel = new moviedisc::wx::preview::CwxPreviewPanel(holder, wxID_ANY);
            m_previewPanel->SetMinSize(wxSize(-1, scaleForDpi(70)));
            m_previewPanel->setBorder(1);
            m_previewPanel->setAdaptiveFrameDrop(false);
            m_previewPanel->setListener(this);
            m_previewPanel->setOverlayPainterListener(this);
            m_previewPanel->setAspectRatio(16.0 / 9.0);
            if (!holder->GetSizer()) holder->SetSizer(new wxBoxSizer(wxHORIZONTAL));
            holder->GetSizer()->Add(m_previewPanel, 1, wxEXPAND);
        } catch (...) {
            // Without a player the list is still edited; the preview stays silent.
            m_previewPanel = nullptr;
        }
    }
    // The callbacks capture this copy of the pointer, not the member, so changing m_previewPanel
    // later would not reach them.
    auto* panel = m_previewPanel;
    m_preview.isStopped = [panel] { return !panel || panel->isStopped(); };
    m_preview.start = [panel] {
        if (panel) panel->play();
    };
    m_preview.stop = [panel] {
        if (panel) panel->stop();
    };
    m_preview.playAudio = [panel](const vesk::P<vesk::IURI>& file, const wxString& filter, double duration) {
        if (!panel) return;
        try {
            panel->playAudioItem(file, filter, duration);
        } catch (...) {
            // A song the player cannot open is not played.
        }
    };
    // The button is searched for only inside its own panel. If either is missing, m_playStop is
    // not set here, hence the null checks wherever it is used.
    if (wxWindow* show = find("MusicShowPanel"))
        if (auto* toggle = dynamic_cast<CDivadAvidavBitmapToggleButton*>(wxWindow::FindWindowByName("PlayStopButton", show))) {
            try {
                createPlayStopToggleButton(toggle);
            } catch (...) {
            }
            // The button is as wide as its longer text: the row makes room for it.
            show->InvalidateBestSize();
            show->Layout();
            Layout();
            m_playStop = toggle;
        }
}

// ---- the rows

long CSelectMusicDialog::insertTrackRow(long index, const vesk::P<CMusicItem>& item, bool addsMusic) {
    // The row gets its own clone, so the object passed in is never the one in the list. After a
    // move or shuffle a song is therefore a different object, and pointers cannot be used to
    // recognise it.
    vesk::P<CMusicItem> copy = item->clone();
    // Only songs new to the list are added to the total. Filling, moving and shuffling pass false,
    // because their songs are counted already or the total is set separately.
    if (addsMusic) m_totalMusicDuration += copy->getDuration();
    // An index past the end appends: with 5 rows, 9 becomes 5.
    index = std::clamp<long>(index, 0, long(m_rows.size()));
    const wxString title = copy->getDisplayName().empty() ? copy->getFileName().GetName() : copy->getDisplayName();
    const long row = m_trackList->InsertItem(index, title);
    m_trackList->SetItem(row, 1, wxutil::formatDuration(int(copy->getDuration())));
    m_trackList->SetItem(row, 2, copy->getFileName().GetFullPath());
    // Uses the row the control reported, not the requested index, to keep both lists in step.
    m_rows.insert(m_rows.begin() + row, copy);
    return row;
}

// Removes the row from the control and from m_rows together and ignores a row out of range. The
// total duration is left alone, so a caller that really drops a song has to subtract it.
void CSelectMusicDialog::deleteRow(long row) {
    if (row < 0 || row >= long(m_rows.size())) return;
    m_trackList->DeleteItem(row);
    m_rows.erase(m_rows.begin() + row);
}

// Gives null for a row out of range, including the -1 that stands for no row.
vesk::P<CMusicItem> CSelectMusicDialog::itemAtRow(long row) const {
    return row >= 0 && row < long(m_rows.size()) ? m_rows[size_t(row)] : nullptr;
}

// With -1 this clears the selection and leaves the focus where it is.
void CSelectMusicDialog::selectOnly(long row) {
    for (long i = 0; i < m_trackList->GetItemCount(); ++i)
        m_trackList->SetItemState(i, i == row ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
    if (row >= 0) focusRow(row);
}

// wx's list clears the other rows on a plain click only when a row chosen in code is also its current one:
// else the first click adds to the selection and Remove takes a song the user did not pick.
void CSelectMusicDialog::focusRow(long row) {
    m_trackList->SetItemState(row, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

// Replaces whatever rows are there, skips null items and selects the last song. It does not set
// the total duration; editMusic does that afterwards.
void CSelectMusicDialog::fillTrackList(const CMusicManager& music) {
    clearTrackList();
    long last = -1;
    for (int i = 0; i < music.getCount(); ++i)
        if (auto item = music.getItem(i)) last = insertTrackRow(long(m_rows.size()), item, false);
    selectOnly(last);
    m_trackList->Refresh();
}

void CSelectMusicDialog::clearTrackList() {
    // Goes from the end so that the rows still to be deleted keep their numbers.
    for (long row = long(m_rows.size()) - 1; row >= 0; --row) deleteRow(row);
}

// ---- running

bool CSelectMusicDialog::editMusic(const vesk::P<CMusicManager>& music, const vesk::P<CSlideDuration>& slideSettings,
                                   int slideCount, const vesk::P<CTrackListBoxCreditsItem>& startCredits,
                                   const vesk::P<CTrackListBoxCreditsItem>& endCredits) {
    // Without a music manager the dialog is not shown and the result is the same as for Cancel.
    if (!music) return false;
    // The movie dialog passes no settings; a temporary object takes their place, so the code below
    // needs no null checks and its values are dropped at the end.
    const vesk::P<CSlideDuration> settings = slideSettings ? slideSettings : vesk::create<CSlideDuration>();
    fillTrackList(*music);
    m_totalMusicDuration = music->getTotalDuration();
    m_startCredits = startCredits;
    m_endCredits = endCredits;
    m_transitionProportion = settings->transitionProportion();
    m_loopCount = settings->musicRepetitionCount();
    // ChangeValue sends no text event, so the handler that parses the loop count does not run
    // while the dialog is being filled.
    m_loopEdit->ChangeValue(wxString::Format("%d", m_loopCount));
    m_noStartMusic->SetValue(!music->getMusicAllowedOnStartCredits());
    m_noEndMusic->SetValue(!music->getMusicAllowedOnEndCredits());
    m_fadeInOut->SetValue(music->getMusicFadeInOut());
    m_crossfade->SetValue(music->getCrossfade());
    m_enableMusic->SetValue(music->getCount() > 0);
    SetSize(GetSize() - wxSize(1, 1));
    m_slideCount = slideCount;
    // Without slides or music there is nothing to fit; the caller's flag changes only with OK.
    const bool autoLength = settings->autoLength() && slideCount > 0 && music->getTotalDuration() > 0;
    m_autoLength->SetValue(autoLength);
    m_proportion->SetTickFreq(10);
    // The range comes before the value, because a slider holds its value within its range. With a
    // scale of 1, a proportion of 0.25 puts the slider at 25.
    m_proportion->SetRange(0, int(100 * m_proportionScale));
    m_proportion->SetValue(int(m_proportionScale * m_transitionProportion * 100));
    // Called directly because updateAutoLengthControls refreshes the labels only while fitting is
    // active; otherwise they would not get their 00:00 text.
    updateLengthLabels();
    updateAutoLengthControls();

    const bool ok = ShowModal() == wxID_OK;
    // The dialog can also be closed by ways that don't stop the preview themselves.
    if (!previewStopped()) stopPreview();
    // Up to here the caller's objects are untouched, so Cancel has nothing to undo.
    if (ok) {
        music->setMusicAllowedOnStartCredits(!m_noStartMusic->IsChecked());
        music->setMusicAllowedOnEndCredits(!m_noEndMusic->IsChecked());
        music->setMusicFadeInOut(m_fadeInOut->IsChecked());
        music->setCrossfade(m_crossfade->IsChecked());
        // The manager is emptied first and refilled from the rows in their present order. With
        // music switched off it stays empty, although the rows were still listed.
        music->clear();
        if (isMusicEnabled())
            for (const auto& item : m_rows) music->addItem(item);
        settings->setAutoLength(m_autoLength->IsChecked());
        settings->setMusicRepetitionCount(m_loopCount);
        settings->setTransitionProportion(m_transitionProportion);
    }
    // The rows are released after OK and Cancel alike; the manager keeps what it was given above.
    clearTrackList();
    return ok;
}

void CSelectMusicDialog::onOk(wxCommandEvent&) {
    stopPreview();
    m_playTimer.Stop();
    // The question comes up only if rows were removed or songs were added through the file dialog.
    // Any answer but Yes leaves the dialog open with its rows as they are.
    if (m_changed &&
        present(localizeWx("med.selectMusicDialog.message",
                           "Changes to the music elements were detected. Do you want to apply these changes and "
                           "realign the songs or pictures in the timeline?"),
                localizeWx("med.selectMusicDialog.title", "Changes detected"), wxYES_NO | wxICON_QUESTION) != wxID_YES)
        return;
    // Failed validation has shown its own message and keeps the dialog open.
    if (validateValues()) EndModal(wxID_OK);
}

void CSelectMusicDialog::onCancel(wxCommandEvent&) {
    stopPreview();
    m_playTimer.Stop();
    EndModal(wxID_CANCEL);
}

// Messages go through m_present if one is set, which replaces the message box. It has to return
// the same codes, since onOk compares the result with wxYES.
int CSelectMusicDialog::present(const wxString& message, const wxString& caption, long style) {
    if (m_present) return m_present(message, caption, style);
    return showMessageBox(message, caption, style | wxCENTRE, this);
}

// Help is optional: without an application object, or if it throws, nothing happens.
void CSelectMusicDialog::showHelpTopic(const wxString& topic) {
    try {
        if (const auto application = app()) application->showHelp(topic);
    } catch (...) {
    }
}

// ---- adding

void CSelectMusicDialog::onAdd(wxCommandEvent&) {
    const auto application = app();
    if (!application) return;
    wxArrayString extensions;
    CMovieDiscHandler::getSupportedExtensions(0, extensions);
    const wxString wildcard = wxutil::makeWildcard(extensions);
    const wxString filter =
        wxString::Format("%s (%s)|%s", localizeWx("med.filetypes.audio", "Audio files"), wildcard, wildcard);
    // May still be null after the file dialog; collectAndAdd treats that like an empty choice.
    vesk::P<vesk::IArray> chosen;
    application->showFileDialog(chosen, this, localizeWx("med.CSelectMusicDialog.AddMusic", "Select Soundtrack"),
                                filter, extensions, true, 0, "openMusic");
    collectAndAdd(chosen, true);
}

void CSelectMusicDialog::collectAndAdd(const vesk::P<vesk::IArray>& uris, bool fromDialog) {
    vesk::P<vesk::IArray> files = vesk::createArray(10);
    if (uris && uris->getCount() > 0) {
        vesk::P<vesk::IArray> normalized = withFoldersMarked(uris.get());
        wxArrayString extensions;
        CMovieDiscHandler::getSupportedExtensions(0, extensions);
        try {
            common::dialog::wx::CFileCollector collector(this);
            collector.collect(normalized, extensions, *files);
        } catch (...) {
            // If collecting fails halfway, the files found so far are dropped too, so nothing is
            // added from a partial result.
            files->removeAll();
        }
    }
    const bool any = files->getCount() > 0;
    if (any) addMusicFiles(files);
    // Runs after the rows are in, because the number of songs decides which options are available.
    updateAutoLengthControls();
    if (fromDialog && any) m_changed = true;
    UpdateWindowUI(wxUPDATE_UI_RECURSE);
}

void CSelectMusicDialog::addDroppedFiles(const wxArrayString& paths) {
    vesk::P<vesk::IArray> uris = vesk::createArray(int32_t(paths.size()) + 1);
    // Paths that cannot be turned into a URI are left out without a message.
    for (const wxString& path : paths)
        if (auto uri = vesk::uriFromPath(fromWx(path))) uris->add(uri.get());
    collectAndAdd(uris, false);
}

// A worker thread analyses the files while this method keeps the interface alive. The thread gets
// pointers to the two local vectors, so the method must not return before the signal is set.
void CSelectMusicDialog::addMusicFiles(const vesk::P<vesk::IArray>& uris) {
    auto* status = new CMoviediscStatusFrame(this, "filemusicopenanimation.anm");
    status->setTitleText(localizeWx("med.CSelectMusicDialog.addMusic", "Analyzing files"));
    status->setSecondStatusText(wxString());
    status->Show();
    std::vector<vesk::P<CMusicItem>> items;
    std::vector<wxFileName> failed;
    vesk::P<vesk::ISignal> done = vesk::createSignal();
    // The loop below dispatches events, so without this the user could edit the rows or close the
    // dialog in the middle of adding.
    Disable();
    auto* thread = new CMusicAddThread(done, status, uris, &items, &failed);
    // A thread that did not start never sets the signal. It is deleted here and the signal is set
    // by hand, or the loop below would wait forever.
    if (thread->Create() != wxTHREAD_NO_ERROR || thread->Run() != wxTHREAD_NO_ERROR) {
        delete thread;
        done->set();
    }
    // Handles queued events and window messages so that the status window can repaint; the short
    // sleep keeps the loop from taking up a whole processor core.
    while (!done->isSet()) {
        wxTheApp->ProcessPendingEvents();
        if (wxTheApp->Pending()) wxTheApp->Dispatch();
        wxMilliSleep(5);
    }
    Enable();
    long last = -1;
    // The vectors are read only after the signal, when the thread has finished filling them.
    // Passing true adds each song to the total duration.
    for (const auto& item : items) last = insertTrackRow(long(m_rows.size()), item, true);
    if (last >= 0) selectOnly(last);
    try {
        warnExternalDriveFiles(status, uris);
    } catch (...) {
    }
    m_trackList->Refresh();
    // The status window goes before the error message, so the two are not on screen together.
    status->Destroy();
    if (!failed.empty()) {
        wxString text = localizeWx("med.openfiles.error.message",
                                   "Following files couldn't be opened. Either no codec is installed or the file is "
                                   "erroneous.\n\n");
        for (const wxFileName& file : failed) text += file.GetFullName() + "\n";
        present(text, localizeWx("med.openfiles.error.title", "Error while opening"), wxOK | wxICON_INFORMATION);
    }
}

// ---- editing the list

void CSelectMusicDialog::removeSelectedRows() {
    // Works from the last row up, so a deletion does not shift the rows still to be checked.
    for (long row = long(m_rows.size()) - 1; row >= 0; --row) {
        if (!m_trackList->GetItemState(row, wxLIST_STATE_SELECTED)) continue;
        // Subtracted before deleteRow, which drops the item. The lower limit of 0 catches small
        // rounding remainders.
        m_totalMusicDuration = std::max(0.0, m_totalMusicDuration - m_rows[size_t(row)]->getDuration());
        deleteRow(row);
        m_changed = true;
    }
    if (m_playingItem) {
        // Compared by path, since the rows hold clones. If the same file is in the list twice and
        // one entry is removed, it keeps playing.
        const wxString playing = m_playingItem->getFileName().GetFullPath();
        const bool kept = std::any_of(m_rows.begin(), m_rows.end(),
                                      [&](const auto& item) { return item->getFileName().GetFullPath() == playing; });
        if (!kept && !previewStopped()) stopPreview();
    }
    m_trackList->Refresh();
    updateAutoLengthControls();
}

// Moves every selected row by up to count places, up for negative values and down for positive
// ones. Selected rows keep their order among themselves and stop at the end of the list or at a
// selected row that is already there.
void CSelectMusicDialog::moveSelectedRows(int count) {
    const long n = long(m_rows.size());
    if (n < 2 || count == 0) return;
    auto moveOne = [this](long from, long to) {
        // Holds the item while deleteRow removes the row that referred to it.
        vesk::P<CMusicItem> item = m_rows[size_t(from)];
        deleteRow(from);
        // The row is already gone, so the target is its final position. The song is not new, hence
        // false for the total.
        const long row = insertTrackRow(to, item, false);
        // The inserted row is a new one for the control and starts unselected; without this a
        // second click would no longer move it.
        m_trackList->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        focusRow(row);
        m_trackList->EnsureVisible(row);
        return row;
    };
    auto selected = [this](long row) { return m_trackList->GetItemState(row, wxLIST_STATE_SELECTED) != 0; };
    if (count < 0) {
        // With B and C selected in A B C D and count -1, B goes to 0 and floor becomes 1, then C
        // goes to 1, giving B C A D. With A and B selected, A stays at 0, floor becomes 1 and B
        // stays too.
        long floor = 0;  // a row never passes a selected row above it that could not move
        for (long row = 0; row < n; ++row) {
            if (!selected(row)) continue;
            long at = row;
            for (int step = 0; step < -count && at > floor; ++step) at = moveOne(at, at - 1);
            floor = at + 1;
        }
    } else {
        // The mirror case runs from the bottom: with B and C selected, C goes to 3 and ceiling
        // becomes 2, then B goes to 2, giving A D B C. Going from the top would push B into C.
        long ceiling = n - 1;
        for (long row = n - 1; row >= 0; --row) {
            if (!selected(row)) continue;
            long at = row;
            for (int step = 0; step < count && at < ceiling; ++step) at = moveOne(at, at + 1);
            ceiling = at - 1;
        }
    }
}

// The new order is built before the rows are cleared. The songs stay the same, so the total
// duration needs no change, and the first row becomes the selected one.
void CSelectMusicDialog::shuffleRows() {
    const std::vector<vesk::P<CMusicItem>> order = shuffled(m_rows);
    clearTrackList();
    for (const auto& item : order) insertTrackRow(long(m_rows.size()), item, false);
    selectOnly(m_rows.empty() ? -1 : 0);
}

// ---- the preview

bool CSelectMusicDialog::previewStopped() const { return !m_preview.isStopped || m_preview.isStopped(); }

// Can be called at any time, even when nothing plays or no player was set up.
void CSelectMusicDialog::stopPreview() {
    if (m_preview.stop) m_preview.stop();
}

// The item is remembered even if it cannot be played; removeSelectedRows uses it to decide whether
// the preview must stop.
void CSelectMusicDialog::startPlaying(const vesk::P<CMusicItem>& item) {
    m_playingItem = item;
    if (!item || !m_preview.playAudio) return;
    wxString filter;
    // Without an application object the filter path stays empty and playing is still tried.
    if (const auto application = app()) filter = wxutil::pathToURI(application->getFilterDir().GetFullPath());
    m_preview.playAudio(vesk::uriFromPath(fromWx(item->getFileName().GetFullPath())), filter, item->getDuration());
}

// A row out of range still stops the current song; startPlaying then gets null and plays nothing.
void CSelectMusicDialog::playRow(long row) {
    if (!previewStopped()) stopPreview();
    startPlaying(itemAtRow(row));
}

// With several rows selected the first one is played. Returns false only when no row is selected;
// a song that fails to open still gives true.
bool CSelectMusicDialog::playSelected() {
    const long row = m_trackList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0) return false;
    startPlaying(itemAtRow(row));
    return true;
}

// ---- lengths

void CSelectMusicDialog::updateAutoLengthControls() {
    const int n = int(m_rows.size());
    m_noStartMusic->Enable(n > 0 && m_startCredits);
    m_noEndMusic->Enable(n > 0 && m_endCredits);
    m_autoLength->Enable(m_slideCount >= 1 && n > 0);
    // Asked after the Enable call above, whose result it depends on: a checked but disabled box
    // does not count as fitting.
    const bool fitting = m_autoLength->IsChecked() && m_autoLength->IsEnabled();
    m_proportionPanel->Enable(fitting);
    m_fadeInOut->Enable(n > 0);
    m_crossfade->Enable(n > 1);
    // A crossfade needs two songs, so the tick is removed when fewer are left. It is not set again
    // when songs are added later.
    if (m_crossfade->IsChecked()) m_crossfade->SetValue(n > 1);
    if (fitting) updateLengthLabels();
}

// Gives the music time the credits use up. That is 0 if there are none or if they run without
// music, otherwise the span from start to end.
double CSelectMusicDialog::creditsLength(const vesk::P<CTrackListBoxCreditsItem>& credits, wxCheckBox* noMusic) const {
    if (noMusic->IsChecked() || !credits) return 0;
    const auto pages = credits->getCreditsResult();
    if (pages && pages->getBackground() == 3) return 0;  // see-through credits leave the pictures visible
    return credits->getTo() - credits->getFrom();
}

void CSelectMusicDialog::updateLengthLabels() {
    // Reset first, so both labels show 00:00 when fitting is off.
    m_pictureTime = m_transitionTime = 0;
    if (m_autoLength->IsChecked()) {
        // Turns the slider position back into a share from 0 to 1; with a scale of 1, position 25
        // gives 0.25.
        const double p = m_proportion->GetValue() / m_proportionScale / 100.0;
        double total = m_loopCount * m_totalMusicDuration;
        const double reserved = creditsLength(m_startCredits, m_noStartMusic) + creditsLength(m_endCredits, m_noEndMusic);
        // Each joint between two songs overlaps by two seconds, and loops add joints as well: 3
        // songs played 2 times are 6 plays with 5 joints, so 10 seconds are taken off.
        if (m_crossfade->IsChecked()) total -= 2.0 * (double(m_rows.size()) * m_loopCount - 1);
        // There is one transition fewer than there are slides. The call fills the picture and
        // transition times, and the credits' share is passed as reserved time.
        distributeDuration(p, m_slideCount, m_slideCount - 1, total, true, m_pictureTime, m_transitionTime, reserved);
    }
    wxString picture = localizeWx("med.CAdjustSlideDurationDialog.adaptMusicPicture", "Slides (%PICTURETIME% min)");
    picture.Replace("%PICTURETIME%", formatMinutesSeconds(m_pictureTime));
    wxString transition =
        localizeWx("med.CAdjustSlideDurationDialog.adaptMusicTransition", "Transitions (%TRANSITIONTIME% min)");
    transition.Replace("%TRANSITIONTIME%", formatMinutesSeconds(m_transitionTime));
    m_pictureLabel->SetLabel(picture);
    m_transitionLabel->SetLabel(transition);
    // The new texts may differ in width, so the panel around them is laid out again.
    if (m_pictureLabel->GetParent()) m_pictureLabel->GetParent()->Layout();
}

// ---- the two flavours

CSlideshowSelectMusicDialog::CSlideshowSelectMusicDialog(wxWindow* parent) : CSelectMusicDialog(parent) {
    if (wxWindow* panel = find("CheckboxPanel")) panel->Hide();
    if (wxWindow* help = find("HelpButton"))
        help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showHelpTopic("med_CSlideshowSelectMusicDialog"); });
    Layout();
}

bool CSlideshowSelectMusicDialog::editSlideshowMusic(const vesk::P<CMusicManager>& music,
                                                     const vesk::P<CSlideDuration>& slideSettings, int slideCount,
                                                     const vesk::P<CTrackListBoxCreditsItem>& startCredits,
                                                     const vesk::P<CTrackListBoxCreditsItem>& endCredits) {
    return editMusic(music, slideSettings, slideCount, startCredits, endCredits);
}

// Accepts 1 to 500. On failure the message names both limits, and the false result makes onOk keep
// the dialog open.
bool CSlideshowSelectMusicDialog::validateValues() {
    if (getLoopCount() >= kMinLoops && getLoopCount() <= kMaxLoops) return true;
    wxString rule = localizeWx("med.error.loopcount",
                               "The number of times the music should be looped must be between %LOOPMINVALUE% and "
                               "%LOOPMAXVALUE%.");
    rule.Replace("%LOOPMINVALUE%", wxString::Format("%d", kMinLoops));
    rule.Replace("%LOOPMAXVALUE%", wxString::Format("%d", kMaxLoops));
    present(localizeWx("med.error.wrongvalues", "The following errors were found:") + "\n\n" + rule,
            localizeWx("med.error.error", "Error"), wxOK | wxICON_ERROR);
    return false;
}

CDivadavidavSelectMusicDialog::CDivadavidavSelectMusicDialog(wxWindow* parent) : CSelectMusicDialog(parent) {
    if (wxWindow* panel = find("AdjustToSlideshowPanel")) panel->Hide();
    // Replaces the slideshow header that the base constructor has set.
    setDialogHeader(this, localizeWx("med.CSelectMusicDialog.title1", "Music manager"),
                    localizeWx("med.CDivadavidavSelectMusicDialog.title2",
                               "Please add the background music files for your movie."),
                    "48x48_music.png");
    // The controls are hidden, not removed, because the base class reads and sets them in
    // editMusic and would fail without them.
    for (const char* name : {"NoMusicStartCreditsCheckBox", "NoMusicEndCreditsCheckBox", "FadeInOut", "Crossfade",
                             "CheckBoxAutoLength", "PanelProportion"})
        if (wxWindow* window = find(name)) window->Hide();
    if (wxWindow* help = find("HelpButton"))
        help->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { showHelpTopic("med_CDivadavidavSelectMusicDialog"); });
    Layout();
}

// Passes the state of the checkbox to the application however the dialog was closed. The checkbox
// still exists here, since the base class destroys the windows later.
CDivadavidavSelectMusicDialog::~CDivadavidavSelectMusicDialog() {
    if (const auto application = app()) application->setMusicEnabled(m_enableMusic->IsChecked());
}

bool CDivadavidavSelectMusicDialog::editMovieMusic(const vesk::P<CMusicManager>& music) {
    // No slides and no credits are passed, so fitting to the music length stays off and the
    // credits options stay disabled.
    return editMusic(music, nullptr, 0, nullptr, nullptr);
}

// When this is false, the list and its buttons are disabled and OK leaves the movie without songs.
bool CDivadavidavSelectMusicDialog::isMusicEnabled() { return m_enableMusic && m_enableMusic->IsChecked(); }

}  // namespace med
