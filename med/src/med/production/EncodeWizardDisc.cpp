// The produce wizard's disc steps: the TV norm, the burner drive or the destination folder, the disc
// title and menu, and the checks before a disc production starts.
#include <sys/statvfs.h>

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/dcmemory.h>
#include <wx/dirdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "authed/data/Project.h"
#include "brm/filesystem/bluray/BitrateCalculator.h"
#include "graphics/components/AnimationControl.h"
#include "med/services/DivadAvidavApp.h"
#include "med/production/EncodeFormatLists.h"
#include "med/production/EncodeWizard.h"

#include <vector>
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "wxutil/Utils.h"
#include "med/services/SkinManager.h"

namespace med {

namespace {

// A failed lookup becomes null instead of an exception, so callers test the pointer and fall back
// to a default, such as PAL in isPal or a ticked menu box in enterDiscTitlePage.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

// Null when the lookup throws; the pages then go without tiles, animations and skinning, but their
// controls still work.
vesk::P<CSkinManager> skin() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

// A null window, an unknown name and a control of another type give null alike, so one test at the
// call covers the three cases.
template <class T>
T* find(wxWindow* window, const char* name) {
    return window ? dynamic_cast<T*>(window->FindWindow(name)) : nullptr;
}

// The two arrays run in parallel: index i names a button, its picture and its slots in m_normTiles
// and m_chosenNormTiles, so an entry must stand at the same place in both.
const char* const kNormButtons[] = {"NormButtonDefault", "NormButtonPal", "NormButtonNtsc"};
const char* const kNormBitmaps[] = {"125x125_tv_format_standard.png", "125x125_tv_format_pal.png",
                                    "125x125_tv_format_ntsc.png"};

// The chosen tile stands out: its picture in a frame of the selection's blue (the skin draws a checked
// button hardly apart from the others).
wxBitmap framedTile(const wxBitmap& tile) {
    if (!tile.IsOk()) return tile;
    // The frame is drawn into a bitmap built from an image, so the plain tile stays as it is for
    // the unchosen state.
    wxBitmap framed(tile.ConvertToImage());
    wxMemoryDC dc(framed);
    // The pen is centred on the outline, which therefore starts half a pen inside. For a tile of
    // 125 pixels the pen is 125 / 24 = 5 wide and the rectangle starts at 2 with a side of 125 - 5
    // + 1 = 121: the stroke covers pixels 0 to 4 and 120 to 124, flush with the edges.
    const int width = std::max(3, tile.GetWidth() / 24);
    dc.SetPen(wxPen(wxColour(61, 133, 224), width));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(width / 2, width / 2, tile.GetWidth() - width + 1, tile.GetHeight() - width + 1);
    // The bitmap has to leave the drawing context before it is used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return framed;
}

// Status 2 is the one that discPresent accepts and fillSpeeds needs. Null makes ProcessEvent drop
// the event, so an unlisted status leaves the animation and the speed list as they were.
const char* statusAnimation(long status) {
    switch (status) {
        case 0: return "insert_disc.anm";
        case 1: return "burnfailed.anm";
        case 2: return "burndone.anm";
        case 3: return "closing_session.anm";
        default: return nullptr;
    }
}

// The DVD program stream's mux rate, bytes per second: no title of the disc is written faster.
constexpr double kDvdBytesPerSecond = 10080000.0 / 8;
// 256 MiB, added after the factor of 1.25, so even a project of length 0 asks for this much.
constexpr uint64_t kTempReserve = uint64_t(256) << 20;

// The work folder holds the encoded streams at the encoder's highest rate, with a quarter to spare
// for the authoring copies, and room for menus and logs.
uint64_t neededTempSpace(double seconds, bool bluray) {
    // A negative length counts as 0, because a negative double has no defined conversion to an
    // unsigned integer. Example for a DVD of 7200 seconds: 7200 * 1,260,000 = 9,072,000,000 bytes,
    // 11,340,000,000 with the quarter and 11,608,435,456 with the reserve, which gigabytes() shows
    // as 10.81 GB.
    const double length = std::max(seconds, 0.0);
    double bytes = length * kDvdBytesPerSecond;
    if (bluray) {
        const int32_t width = 1920;
        auto estimate = brm::filesystem::bluray::CBitrateCalculator::create(uint64_t(1) << 62, false, width, 1080, 1,
                                                                            &width, nullptr, &length);
        // For Blu-ray the calculator's figure replaces the one from the DVD rate; the quarter and
        // the reserve are added to either.
        bytes = double(estimate->getNeededSpace());
    }
    return uint64_t(bytes * 1.25) + kTempReserve;
}

// Counts in units of 2^30 bytes. FromCDouble writes a decimal point whatever the locale.
wxString gigabytes(uint64_t bytes) { return wxString::FromCDouble(double(bytes) / double(uint64_t(1) << 30), 2) + " GB"; }

}  // namespace

// The raw pointer is borrowed and may be null, so the methods here fetch it anew for their own use
// and do not store it.
IAnvilHandler* CNewEncodeWizard::anvil() const {
    auto app = application();
    return app ? app->getAnvilHandler().get() : nullptr;
}

// The pages come first because the controls are looked up inside them. The tiles must be loaded
// before the first pressNormButton, which draws them.
void CNewEncodeWizard::createDiscPages() {
    m_normPage = addPage("med.NewEncodeWizard.SelectNorm", 1, "med_CNewEncodeWizard_SelectNorm",
                         text("moviediscselectnorm"), text("moviediscselectnorm.description"), "48x48_top_setup.png");
    m_burnerPage = addPage("med.EncodeWizard.SelectBurner", 1, "med_CSlideshowEncodeWizard_SelectBurner",
                           text("targetburner"), text("targetburner.description"), "48x48_top_produce.png");
    m_folderPage = addPage("med.EncodeWizard.SelectFolder", 1, "med_CSlideshowEncodeWizard_SelectFolder",
                           text("disctargetfolder"), text("disctargetfolder.description"), "48x48_top_save_as.png");
    m_discTitlePage = addPage("med.EncodeWizard.SelectDiscTitle", 1, "med_CSlideshowEncodeWizard_DiscTitle",
                              text("disctitle"), text("disctitle.description"), "48x48_top_setup.png");
    for (size_t i = 0; i < std::size(kNormButtons); ++i)
        if (auto* button = find<wxToggleButton>(m_normPage, kNormButtons[i])) {
            // A picture that cannot be loaded leaves its slot without a valid bitmap.
            // pressNormButton skips such a slot, so the button works but keeps the look it has.
            if (auto look = skin()) {
                try {
                    if (auto entry = look->getBitmap(kNormBitmaps[i])) {
                        m_normTiles[i] = entry->getBitmap();
                        m_chosenNormTiles[i] = framedTile(m_normTiles[i]);
                    }
                } catch (const std::exception&) {
                }
            }
            button->Bind(wxEVT_TOGGLEBUTTON, &CNewEncodeWizard::onNormButton, this);
        }
    pressNormButton(kNormButtons[0]);
    if (wxWindow* panel = m_burnerPage->FindWindow("DriveAnimationPanel")) {
        // The panel is the parent window and deletes the control, so the member does not own it.
        m_driveAnimation = new graphics::components::CAnimationControl(panel, wxID_ANY, wxDefaultPosition,
                                                                       wxSize(125, 125));
        m_driveAnimation->setDisplaySize(wxSize(125, 125));
        if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
        panel->GetSizer()->Add(m_driveAnimation, 1, wxEXPAND);
    }
    // The user's own choice polls with -1, meaning no particular drive, so pollDrive does not
    // filter it out as news from another drive.
    if (auto* drives = find<wxComboBox>(m_burnerPage, "DriveCombo"))
        drives->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { pollDrive(-1); });
    if (auto* open = find<wxButton>(m_burnerPage, "OpenDriveButton"))
        open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            auto* drives = find<wxComboBox>(m_burnerPage, "DriveCombo");
            if (IAnvilHandler* handler = anvil(); handler && drives) handler->openTray(drives->GetSelection());
        });
    if (auto* browse = find<wxButton>(m_folderPage, "SelectFolderButton"))
        browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            auto* edit = find<wxTextCtrl>(m_folderPage, "FolderEdit");
            if (!edit) return;
            wxDirDialog dialog(this, text("disctargetfolder.description"), edit->GetValue());
            if (dialog.ShowModal() == wxID_OK) edit->ChangeValue(dialog.GetPath());
        });
    if (auto* edit = find<wxTextCtrl>(m_folderPage, "FolderEdit")) edit->ChangeValue(getDefaultDiscFolder());
    // The norm and the space check reach the country code and the free space through these two
    // members, so other functions can be put in their place.
    m_countryCode = [] { return authed::data::userCountryCode(); };
    // False means that the space could not be measured; checkDiscTitlePage then skips its
    // comparison and does not refuse the production.
    m_tempSpace = [](uint64_t& free) {
        auto app = application();
        if (!app) return false;
        struct statvfs info {};
        if (::statvfs(fileNameBytes(app->getTempDir().GetPath()).c_str(), &info) != 0) return false;
        // f_bavail counts the blocks open to unprivileged processes, in units of f_frsize. The
        // casts come before the product so that it is computed in 64 bits.
        free = uint64_t(info.f_bavail) * uint64_t(info.f_frsize);
        return true;
    };
    if (auto look = skin()) look->skinWindow(this);
    for (auto* page : {m_normPage, m_burnerPage, m_folderPage, m_discTitlePage}) page->Layout();
}

// A click on the chosen button switches it off by itself; passing its name on switches it on
// again, so the three toggles act like radio buttons.
void CNewEncodeWizard::onNormButton(wxCommandEvent& event) {
    if (auto* button = dynamic_cast<wxWindow*>(event.GetEventObject())) pressNormButton(button->GetName());
}

// Sets the whole group from one name. SetValue sends no toggle event, so this does not call
// onNormButton again. A name outside the list would leave the three buttons up, which isPal treats
// as automatic.
void CNewEncodeWizard::pressNormButton(const wxString& name) {
    for (size_t i = 0; i < std::size(kNormButtons); ++i)
        if (auto* button = find<wxToggleButton>(m_normPage, kNormButtons[i])) {
            const bool chosen = name == kNormButtons[i];
            button->SetValue(chosen);
            const wxBitmap& tile = chosen ? m_chosenNormTiles[i] : m_normTiles[i];
            if (tile.IsOk()) button->SetBitmap(tile);
        }
}

// An explicit button wins, then the project's norm, then the country. Without the buttons, only a
// project norm of 2 gives NTSC.
bool CNewEncodeWizard::isPal() {
    auto* pal = find<wxToggleButton>(m_normPage, "NormButtonPal");
    auto* ntsc = find<wxToggleButton>(m_normPage, "NormButtonNtsc");
    if (!pal || !ntsc) {
        auto app = application();
        return !app || app->getVideoNorm() != 2;
    }
    if (pal->GetValue()) return true;
    if (ntsc->GetValue()) return false;
    // Automatic: the project's own norm; the user's country only where the project has none.
    if (auto app = application()) {
        if (app->getVideoNorm() == 1) return true;
        if (app->getVideoNorm() == 2) return false;
    }
    // Reached when the project's norm is neither 1 nor 2. A missing function counts as code 0,
    // which ends as PAL below.
    const int code = m_countryCode ? m_countryCode() : 0;
    // Unknown counts as PAL, as does every code outside the NTSC list.
    return code <= 0 || authed::data::normForCountryCode(code) == 0;
}

// Runs on each entry to the page, so its steps must bear repeating. The listener is set before the
// first poll, so a change that comes in between is reported through driveChanged.
void CNewEncodeWizard::enterBurnerPage() {
    IAnvilHandler* handler = anvil();
    if (!handler) return;
    handler->setListener(this);
    m_listening = true;
    if (auto* drives = find<wxComboBox>(m_burnerPage, "DriveCombo")) {
        // Filled only while empty; otherwise coming back to the page would list the drives twice.
        if (drives->IsListEmpty())
            for (const wxString& name : handler->getDriveNames()) drives->Append(name);
        const int count = int(drives->GetCount());
        if (count > 0) {
            auto app = application();
            const int stored = app ? app->getSettings().lastDriveIndex : 0;
            // The stored index may come from a time with more drives: with 3 stored and 2 drives
            // present, the first one is selected.
            drives->SetSelection(stored < 0 || stored >= count ? 0 : stored);
        }
    }
    pollDrive(-1);
}

void CNewEncodeWizard::driveChanged(int drive) { pollDrive(drive); }

// Asks for the selected drive's status and queues an event if the status or the selection changed.
// The argument says which drive reported news, or -1 for a poll that must not be filtered; the
// status is taken from the selected drive in either case.
void CNewEncodeWizard::pollDrive(int drive) {
    auto* drives = find<wxComboBox>(m_burnerPage, "DriveCombo");
    IAnvilHandler* handler = anvil();
    if (!m_driveAnimation || !drives || !handler) return;
    const int selected = drives->GetSelection();
    // News from another drive is dropped, but only while the selection is the one last polled.
    // With drive 1 selected and polled, a report from drive 0 ends here and one from drive 1 goes
    // on.
    if (selected == m_lastDriveIndex && drive >= 0 && drive != selected) return;
    int status = 0;
    if (m_formatList && m_formatList->isDvd()) status = handler->getDvdStatus(selected);
    if (m_formatList && m_formatList->isBluray()) status = handler->getBlurayStatus(selected);
    if (status != m_lastDriveStatus || selected != m_lastDriveIndex) {
        // The event is queued and not handled here, so the controls change later from the event
        // loop and not within the listener's call. AddPendingEvent keeps its own copy, so the
        // local object may go.
        wxCommandEvent event(wxEVT_NULL, kDriveStatusEvent);
        event.SetInt(selected);
        event.SetExtraLong(status);
        AddPendingEvent(event);
        // Remembering both values keeps repeated polls of an unchanged drive from queuing events
        // and rebuilding the speed list, which would lose the user's choice.
        m_lastDriveStatus = status;
        m_lastDriveIndex = selected;
    }
}

// Picks out the events that pollDrive queued before the usual dispatch; the cast holds because
// that id is sent with a wxCommandEvent. They count as handled even when ignored for want of an
// animation name, a selection or the control.
bool CNewEncodeWizard::ProcessEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kDriveStatusEvent) {
        auto& status = static_cast<wxCommandEvent&>(event);
        const char* name = statusAnimation(status.GetExtraLong());
        if (!name || status.GetInt() < 0 || !m_driveAnimation) return true;
        // The same animation is left running and not started over. The name is remembered even if
        // loading failed, so another attempt comes only after a different animation was due.
        if (m_driveAnimationName != name) {
            vesk::P<graphics::animation::CAnimation> animation;
            if (auto look = skin()) {
                try {
                    animation = look->getAnimation(name, 100);
                } catch (const std::exception&) {
                }
            }
            m_driveAnimation->stop();
            m_driveAnimation->setAnimation(animation);
            m_driveAnimation->play();
            m_driveAnimationName = name;
        }
        // Refilled even when the animation stays the same, since another drive with the same
        // status may offer other speeds.
        fillSpeeds(status.GetInt());
        return true;
    }
    return CDivadAvidavWizard::ProcessEvent(event);
}

void CNewEncodeWizard::fillSpeeds(int drive) {
    auto* speeds = find<wxComboBox>(m_burnerPage, "SpeedCombo");
    IAnvilHandler* handler = anvil();
    if (!speeds || !handler) return;
    // Clear also deletes the client objects of the old entries; the list owns those appended
    // below.
    speeds->Clear();
    // The automatic entry carries -1, the same value getWriteSpeed returns when there is no
    // selection, and stands first so that it is the default.
    speeds->Append(localizeWx("med.CEncodeWizard.automaticspeed", "automatic"), new CSpeedComboClientData(-1));
    speeds->SetSelection(0);
    for (double speed : handler->getWriteSpeeds(drive))
        speeds->Append(wxString::Format("%2.1fx", speed), new CSpeedComboClientData(speed));
    int status = 0;
    if (m_formatList && m_formatList->isDvd()) status = handler->getDvdStatus(drive);
    if (m_formatList && m_formatList->isBluray()) status = handler->getBlurayStatus(drive);
    // Two entries mean at least one real speed beside the automatic one. The status is asked anew
    // above because the queued event may be older than the disc in the drive.
    speeds->Enable(speeds->GetCount() >= 2 && status == 2);
}

// Only status 2 passes, and a missing handler counts as a missing disc. With a format that is
// neither DVD nor Blu-ray nothing is checked and the result is true.
bool CNewEncodeWizard::discPresent() {
    IAnvilHandler* handler = anvil();
    const int drive = getDriveIndex();
    const bool dvd = m_formatList && m_formatList->isDvd(), bluray = m_formatList && m_formatList->isBluray();
    if (dvd && (!handler || handler->getDvdStatus(drive) != 2)) {
        message("med.CEncodeWizard.InvalidDisc.Title", "Disc missing", "med.CEncodeWizard.InvalidDisc.Message",
                "Please insert an empty CD/DVD disc.", wxOK | wxICON_ERROR);
        return false;
    }
    if (bluray && (!handler || handler->getBlurayStatus(drive) != 2)) {
        message("med.CEncodeWizard.InvalidDisc.Title", "Disc missing", "med.CEncodeWizard.InvalidBluray.Message",
                "Please insert an empty Blu-ray disc.", wxOK | wxICON_ERROR);
        return false;
    }
    return true;
}

bool CNewEncodeWizard::checkBurnerPage() {
    if (!discPresent()) return false;
    // The drive is remembered only after its disc was accepted, and enterBurnerPage selects it the
    // next time.
    if (auto app = application()) app->getSettings().lastDriveIndex = getDriveIndex();
    m_dvd = m_formatList && m_formatList->isDvd();
    m_bluray = m_formatList && m_formatList->isBluray();
    // Switches the later steps to the burner: checkDiscTitlePage looks at the disc, and
    // getTargetFolder returns an empty name.
    m_folderOutput = false;
    return true;
}

// Goes from cheap checks to those that touch the disk, and sets m_folderOutput only when the last
// one passed, so a refusal leaves the previous target kind in force.
bool CNewEncodeWizard::checkFolderPage() {
    auto* edit = find<wxTextCtrl>(m_folderPage, "FolderEdit");
    if (!edit) return false;
    wxFileName folder;
    const bool unchanged = wxutil::sanitizeFilePath(edit->GetValue(), folder);
    if (edit->GetValue().Trim().empty() || !unchanged || !folder.IsOk()) {
        message("med.CEncodeWizard.InvalidFile.Title", "Filename invalid", "med.CEncodeWizard.InvalidFile.Message",
                "The filename you have entered is invalid. Please set a valid filename.", wxOK | wxICON_ERROR);
        // The cleaned path is offered in the field, but this attempt still fails, so the user sees
        // the changed path before it is used.
        if (!unchanged) edit->ChangeValue(folder.GetFullPath());
        return false;
    }
    const wxString path = folder.GetFullPath();
    if (!checkFolder(path)) return false;
    // A trial file inside the folder: the disc's folders can be written there.
    if (!canCreateFileBeside(wxFileName(path, "VIDEO_TS"))) {
        message("med.CEncodeWizard.CantCreateFile.Title", "Error creating file", "med.CEncodeWizard.CantCreateFile.Message",
                "The file \"%FILEPATH%\" cannot be created. Please make sure that the target file isn't locked by "
                "another process.",
                wxOK | wxICON_ERROR, "%FILEPATH%", path);
        return false;
    }
    m_dvd = m_formatList && m_formatList->isDvd();
    m_bluray = m_formatList && m_formatList->isBluray();
    // The disc's folders replace those of an older disc there: none may hold what the project reads.
    std::vector<const char*> trees;
    // A DVD replaces VIDEO_TS, a Blu-ray BDMV and CERTIFICATE. If the format is neither, the three
    // folders are checked.
    if (!m_bluray) trees.push_back("VIDEO_TS");
    if (!m_dvd) trees.insert(trees.end(), {"BDMV", "CERTIFICATE"});
    for (const char* tree : trees) {
        const SInputOfOutput input = inputInsideFolder(wxFileName(path, tree).GetFullPath(), m_inputs);
        if (input.kind == SInputOfOutput::kNone) continue;
        message("med.CEncodeWizard.OutputIsInput.Title", "File belongs to the project",
                "med.CEncodeWizard.FolderHoldsInput.Message",
                "The disc replaces the folder that holds \"%FILEPATH%\", a file of the project. Please choose "
                "another folder for the disc.",
                wxOK | wxICON_ERROR, "%FILEPATH%", input.file);
        return false;
    }
    m_folderOutput = true;
    return true;
}

bool CNewEncodeWizard::checkDiscTitlePage() {
    // A folder target has no disc to look at, so only the temporary space is checked for it.
    if (!m_folderOutput) {
        // Asked again because the disc may have been taken out since the burner page.
        if (!discPresent()) return false;
        IAnvilHandler* handler = anvil();
        const int drive = getDriveIndex();
        const bool dvd = m_formatList && m_formatList->isDvd(), bluray = m_formatList && m_formatList->isBluray();
        const char* discType = nullptr;
        const char* minutes = nullptr;
        // Limits are in seconds: 14400 is 240 minutes, 7200 is 120, and a project of exactly that
        // length passes. Dual layer is tested first and excluded from the single layer case, so a
        // project of 9000 seconds passes on a dual layer disc and is refused on a single layer
        // one.
        if (dvd && handler && handler->hasDualLayerDvd(drive) && m_duration > 14400)
            discType = "DVD-8", minutes = "240";
        else if (dvd && handler && handler->hasSingleLayerDvd(drive) && !handler->hasDualLayerDvd(drive) &&
                 m_duration > 7200)
            discType = "DVD-5", minutes = "120";
        else if (bluray && handler && handler->getBlurayStatus(drive) != 0 && m_duration > 14400)
            discType = "Blu-ray", minutes = "240";
        if (discType) {
            wxString body = localizeWx("med.CEncodeWizard.NotEnoughSpaceOnDisc.message",
                                       "Not enough space on the inserted disc available. For your disc type "
                                       "(%DISCTYPE%) %DURATION% minutes are allowed.");
            body.Replace("%DISCTYPE%", discType);
            body.Replace("%DURATION%", minutes);
            const wxString caption = localizeWx("med.CEncodeWizard.NotEnoughSpaceOnDisc.caption", "Not enough space on disc");
            // The presenter takes the caption first, showMessageBox the body.
            if (m_presenter)
                m_presenter(caption, body, wxOK | wxICON_ERROR);
            else
                showMessageBox(body, caption, wxOK | wxICON_ERROR, this);
            return false;
        }
    }
    uint64_t free = 0;
    const bool bluray = m_formatList && m_formatList->isBluray();
    const uint64_t needed = neededTempSpace(m_duration, bluray);
    if (m_tempSpace && m_tempSpace(free) && free < needed) {
        auto app = application();
        wxString body = localizeWx("med.CEncodeWizard.FreeSpace.Needed",
                                   "The production needs %NEEDED% of free space in the temporary folder "
                                   "\"%FOLDER%\", but only %FREE% are free there.");
        body.Replace("%NEEDED%", gigabytes(needed));
        body.Replace("%FREE%", gigabytes(free));
        // The folder is filled in last, so a path that happens to contain one of the other
        // placeholders is shown unchanged.
        body.Replace("%FOLDER%", app ? app->getTempDir().GetPath() : wxString());
        const wxString caption = localizeWx("med.CEncodeWizard.FreeSpace.Title", "Not enough disc space available for encoding");
        if (m_presenter)
            m_presenter(caption, body, wxOK | wxICON_ERROR);
        else
            showMessageBox(body, caption, wxOK | wxICON_ERROR, this);
        return false;
    }
    return true;
}

// Each entry sets the fields from the settings again, so text typed earlier and not stored there
// is replaced. ChangeValue sends no text event.
void CNewEncodeWizard::enterDiscTitlePage() {
    auto app = application();
    if (auto* edit = find<wxTextCtrl>(m_discTitlePage, "DisclabelEdit")) {
        const wxString stored = app ? app->getSettings().lastDiscTitle : wxString();
        edit->ChangeValue(stored.empty() ? text("moviediscdefaultdisctitle") : stored);
    }
    if (auto* box = find<wxCheckBox>(m_discTitlePage, "AddMenuCheckbox"))
        box->SetValue(app ? app->getSettings().lastAddMenuState : true);
}

wxFileName CNewEncodeWizard::getTargetFolder() {
    auto* edit = find<wxTextCtrl>(m_folderPage, "FolderEdit");
    if (!m_folderOutput || !edit) return wxFileName();
    // DirName takes the whole text as a folder; the plain constructor would take the last part of
    // a path without a closing slash as a file name.
    return wxFileName::DirName(edit->GetValue());
}

// Returns -1 both without the control and without a selection; ProcessEvent ignores such an index.
int CNewEncodeWizard::getDriveIndex() {
    auto* drives = find<wxComboBox>(m_burnerPage, "DriveCombo");
    return drives ? drives->GetSelection() : -1;
}

// Reads the number attached to the entry and not its text, so rounding to one decimal in the list
// does not change the speed.
double CNewEncodeWizard::getWriteSpeed() {
    auto* speeds = find<wxComboBox>(m_burnerPage, "SpeedCombo");
    if (!speeds || speeds->GetSelection() < 0) return -1;
    auto* data = dynamic_cast<CSpeedComboClientData*>(speeds->GetClientObject(unsigned(speeds->GetSelection())));
    return data ? data->getSpeed() : -1;
}

bool CNewEncodeWizard::hasMenu() {
    auto* box = find<wxCheckBox>(m_discTitlePage, "AddMenuCheckbox");
    return box && box->GetValue();
}

wxString CNewEncodeWizard::getDiscLabel() {
    auto* edit = find<wxTextCtrl>(m_discTitlePage, "DisclabelEdit");
    return edit ? edit->GetValue() : wxString();
}

}  // namespace med
