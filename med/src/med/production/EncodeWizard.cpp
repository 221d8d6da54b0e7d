/*
 * Runs the encoding wizard, from the choice of output kind through format, quality and target to
 * the values a caller reads after it finishes. createPages has to run before runWizard, because it
 * builds and links the pages and runWizard returns false without them. Moving forward goes through
 * onPageChanging, where the check of the page being left may veto, and then onPageChanged, which
 * prepares the page now shown. checkFormatPage stores the format and profile that the size
 * estimate, the file extension and the bitrate result depend on. The derived slideshow wizard
 * supplies the page texts and the default names.
 */
#include "med/production/EncodeWizard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "common/components/wx/QualityBitmapGauge.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/production/EncodeFormatLists.h"
#include "med/services/VideoPortal.h"
#include "med/controls/WizardHeaderPanel.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// Turns whatever getGlobal throws into a null pointer, so callers test the result and go on with
// fallbacks instead of handling exceptions.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

// Same contract as application(): null when the skin manager cannot be had, in which case the
// pages are built with plain defaults.
vesk::P<CSkinManager> skin() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

// Yields wxNullBitmap when there is no skin manager, no entry of that name, or the lookup throws a
// std::exception. Callers test IsOk() before handing the picture to a button or gauge, so a
// missing picture costs decoration and not the page.
wxBitmap skinBitmap(const wxString& name) {
    if (auto look = skin()) {
        try {
            if (auto entry = look->getBitmap(name)) return entry->getBitmap();
        } catch (const std::exception&) {
        }
    }
    return wxNullBitmap;
}

// Null in three cases: no window given, no descendant of that name, or one whose class is not T.
// The pages come from XRC resources, so a control may be absent or of another type, and callers
// have to check before use.
template <class T>
T* find(wxWindow* window, const char* name) {
    return window ? dynamic_cast<T*>(window->FindWindow(name)) : nullptr;
}

// These fields are treated as a group: createPages ties their enabled state to the upload box, and
// checkFormatPage shows them for the video portal. A new field of the upload form has to be listed
// here to get both.
const char* const kServiceControls[] = {"ServiceTitleLabel",       "ServiceTitleEdit",    "ServiceDescriptionLabel",
                                        "ServiceDescriptionEdit",  "ServiceKeywordsLabel", "ServiceKeywordsEdit"};

// Leading dots are dropped, so a profile extension of ".mp4" or "mp4" gives "mp4". Callers add the
// dot themselves or pass the result to SetExt, and a null profile gives an empty string.
std::string extensionOf(profile::IProfile* profile) {
    if (!profile) return std::string();
    std::string ext = profile->getExtension();
    while (!ext.empty() && ext.front() == '.') ext.erase(ext.begin());
    return ext;
}

}  // namespace

// The pages are not built here: createPages needs createTexts, which the derived class implements
// and which a base class constructor cannot reach.
CNewEncodeWizard::CNewEncodeWizard(wxWindow* parent, double duration) : m_duration(duration) {
    // wxWidgets looks at this extra style while it builds the button row, so it has to be set
    // before create; set later, no Help button would appear.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    create(parent, kWizardId, localizeWx("med.CEncodeWizard.title", "Encoding"), wxNullBitmap, wxDefaultPosition,
           wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX);
    setNextLabel(localizeWx("med.CEncodeWizard.nextbutton", "&Next >"));
    setBackLabel(localizeWx("med.CEncodeWizard.prevbutton", "< &Back"));
    setHelpLabel(localizeWx("med.CEncodeWizard.helpbutton", "&Help"));
    setCancelLabel(localizeWx("med.CEncodeWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localizeWx("med.CEncodeWizard.finishbutton", "&Produce"));
    SetBorder(-5);
    resetState();
    if (parent) centerOnWindow(parent, this);
    for (int id : {kCreateFile, kCreatePortal, kBurnDisc, kCreateDevice})
        Bind(wxEVT_BUTTON, &CNewEncodeWizard::onModeButton, this, id);
    Bind(wxEVT_WIZARD_FINISHED, &CNewEncodeWizard::onFinished, this, kWizardId);
    Bind(wxEVT_WIZARD_HELP, &CNewEncodeWizard::onHelpEvent, this, kWizardId);
}

// The handler holds a plain pointer to this wizard as its listener, so a registration still active
// has to be withdrawn before the object goes away. m_listening guards against clearing a listener
// that was not registered by this wizard.
CNewEncodeWizard::~CNewEncodeWizard() {
    if (m_listening)
        if (IAnvilHandler* handler = anvil()) handler->setListener(nullptr);
}

// Clears the choices made on the pages and nothing else; the pages, their links and the listener
// flag stay as they are.
void CNewEncodeWizard::resetState() {
    m_format = nullptr;
    m_profile = nullptr;
    m_estimatedSize = 0;
    m_signedIn = false;
    m_dvd = m_bluray = false;
    m_folderOutput = false;
}

// Looks up with find because operator[] would insert an empty entry and is not available in a
// const method. An unknown key gives an empty string, so a mistyped key shows up as a blank header
// and not as an error.
wxString CNewEncodeWizard::text(const wxString& key) const {
    auto found = m_texts.find(key);
    return found == m_texts.end() ? wxString() : found->second;
}

// Builds a page around the XRC panel of the same name and fills in its header. A missing panel or
// a missing "HeaderPanel" inside it throws kMissingResource, so a page that is returned has both.
// The proportion applies to the panel within its page, not to the page within the wizard.
CXrcHelpWizardPage* CNewEncodeWizard::addPage(const wxString& xrcName, int proportion, const wxString& helpTopic,
                                              const wxString& title, const wxString& description,
                                              const wxString& headerBitmap) {
    auto* page = new CXrcHelpWizardPage(this, xrcName, helpTopic);
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(page, xrcName);
    if (!panel) throw CError(CError::kMissingResource, xrcName);
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    auto* header = dynamic_cast<CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", panel));
    if (!header) throw CError(CError::kMissingResource, xrcName + ": HeaderPanel");
    header->setTitle(title);
    header->setDescription(description);
    header->setBitmap(skinBitmap(headerBitmap));
    page->GetSizer()->Add(panel, proportion, wxEXPAND);
    // With the page in the page area sizer, wxWidgets takes its size into account when it sizes
    // the wizard. Pages that are reached only through changing links would not be counted
    // otherwise.
    GetPageAreaSizer()->Add(page, 0, wxEXPAND);
    return page;
}

// Builds the pages, links them in their default order and connects their controls. Placeholder
// panels that the resource lacks are skipped, which leaves members such as m_formatList or m_gauge
// null; the methods that use them later check for that.
void CNewEncodeWizard::createPages() {
    m_texts = createTexts();
    m_modePage = addPage("med.NewEncodeWizard.SelectMode", 1, "med_CNewEncodeWizard_SelectMode", text("encodingMode"),
                         text("encodingMode.description"), "48x48_top_produce.png");
    if (wxWindow* content = m_modePage->FindWindow("ContentPanel")) {
        struct SMode {
            int id;
            const char* key;
            const char* english;
            const char* icon;
        };
        // The order of this table is the order of the buttons on the page. The ids are the ones
        // the constructor binds to onModeButton, so a new entry also needs a binding there and a
        // case in that method.
        const SMode modes[] = {
            {kCreateFile, "med.CSlideshowDivadAvidavFrame.producefile", "Create file", "125x125_icon_produce_file.png"},
            {kBurnDisc, "med.CSlideshowDivadAvidavFrame.burndisc", "Burn a disc", "125x125_icon_burn_disc.png"},
            {kCreatePortal, "med.CSlideshowDivadAvidavFrame.videoportal", "Create for video portal",
             "125x125_icon_upload_portal.png"},
            {kCreateDevice, "med.CSlideshowDivadAvidavFrame.encodefordevice", "Create for device",
             "125x125_icon_device_encode.png"},
        };
        wxSizer* sizer = content->GetSizer();
        for (size_t i = 0; i < std::size(modes); ++i) {
            const SMode& mode = modes[i];
            auto* button = new CLabeledBitmapButton(content, mode.id, localizeWx(mode.key, mode.english));
            const wxSize side = scaleSizeForDpi(wxSize(200, 200));
            button->SetMinSize(side);
            button->SetMaxSize(side);
            const wxBitmap icon = skinBitmap(mode.icon);
            // Without its picture the button still has its label and its fixed size, so the mode
            // stays selectable.
            if (icon.IsOk()) {
                button->setStateIcon(0, icon, 256);
                button->setStateIconOffset(0, scalePointForDpi(wxPoint(5, 30)));
            }
            // Before the fourth button goes in, the grid is set to two columns, so the four
            // buttons stand two by two. The index refers to the position in the table above and
            // has to follow if entries are added or removed.
            if (i == 3)
                if (auto* grid = dynamic_cast<wxGridSizer*>(sizer)) grid->SetCols(2);
            if (sizer) sizer->Add(button, 0, wxEXPAND);
        }
    }
    m_formatPage = addPage("med.NewEncodeWizard.SelectFormat", 1, "med_CNewEncodeWizard_SelectFormat",
                           text("targetformat"), text("targetformat.description"), "48x48_top_format.png");
    if (wxWindow* formats = m_formatPage->FindWindow("FormatListPanel")) {
        m_formatList = new CEncodeFormatList(formats);
        formats->GetSizer()->Add(m_formatList, 1, wxEXPAND);
    }
    if (wxWindow* profiles = m_formatPage->FindWindow("ProfileListPanel")) {
        m_profileList = new CEncodeFormatProfileList(profiles);
        profiles->GetSizer()->Add(m_profileList, 1, wxEXPAND);
    }
    // Done after both lists had their chance to be created, because the format list is handed the
    // pointer to the profile list.
    if (m_formatList) m_formatList->setProfileList(m_profileList);
    m_qualityPage = addPage("med.EncodeWizard.SelectQuality", 1, "med_CSlideshowEncodeWizard_SelectQuality",
                            text("filesize"), text("filesize.description"), "48x48_top_data_size.png");
    m_targetPage = addPage("med.EncodeWizard.SelectFilename", 1, "med_CSlideshowEncodeWizard_TargetFile",
                           text("targetfile"), text("targetfile.description"), "48x48_top_save_as.png");
    // The default order is mode, format, quality, target. The target page gets no next page, and
    // onPageChanging takes a missing next page as the sign that the final checks are due.
    // chooseMode later changes where the format page leads when a disc is wanted.
    m_modePage->setNext(m_formatPage);
    m_formatPage->setPrev(m_modePage);
    m_formatPage->setNext(m_qualityPage);
    m_qualityPage->setPrev(m_formatPage);
    m_qualityPage->setNext(m_targetPage);
    m_targetPage->setPrev(m_qualityPage);

    if (wxWindow* quality = m_qualityPage->FindWindow("QualityPanel")) {
        quality->SetMinSize(wxSize(50, -1));
        auto look = skin();
        // Red and green remain when there is no skin or when it throws. The two colours are read
        // one after the other, so a failure at the second leaves the skin's low colour beside the
        // plain green.
        wxColour low = *wxRED, high = *wxGREEN;
        try {
            if (look) {
                low = look->getColour(51);
                high = look->getColour(52);
            }
        } catch (const std::exception&) {
        }
        m_gauge = new common::components::wx::CQualityBitmapGauge(quality, low, high, 4);
        // Keeps its default margins when the skin is absent or does not have the metric. One frame
        // serves the three pictures of the gauge, so they are scaled with the same borders.
        graphics::CScaleMargins frame;
        try {
            if (look) {
                const SMargins m = look->getMetric(3);
                frame = graphics::CScaleMargins::fromInts(m.left, m.top, m.right, m.bottom);
            }
        } catch (const std::exception&) {
        }
        const wxBitmap background = skinBitmap("quality_bar_background.png");
        const wxBitmap bar = skinBitmap("quality_bar.png");
        const wxBitmap border = skinBitmap("quality_bar_border.png");
        if (background.IsOk()) m_gauge->setBackgroundBitmap(new wxBitmap(background), true, frame);
        if (bar.IsOk()) m_gauge->setBarBitmap(new wxBitmap(bar), true, frame);
        if (border.IsOk()) m_gauge->setOverlayBitmap(new wxBitmap(border), true, frame);
        quality->GetSizer()->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    }
    // wxEVT_SCROLL_CHANGED arrives when a movement is complete and wxEVT_SLIDER, bound below, with
    // each change of position. Together they keep the estimate current during a drag and at its
    // end. Handling one movement twice does no harm, since updateQualityPage computes everything
    // afresh from the slider.
    if (auto* slider = find<wxSlider>(m_qualityPage, "QualitySlider"))
        slider->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent&) { updateQualityPage(); });
    if (auto* slider = find<wxSlider>(m_qualityPage, "QualitySlider"))
        slider->Bind(wxEVT_SLIDER, [this](wxCommandEvent&) { updateQualityPage(); });
    if (auto* browse = find<wxButton>(m_targetPage, "SelectFileButton"))
        browse->Bind(wxEVT_BUTTON, &CNewEncodeWizard::onSelectFile, this);
    // The enabled state is asked for again in each UI update, so ticking or clearing the box needs
    // no handler of its own. Without the check box the fields stay disabled.
    for (const char* name : kServiceControls)
        if (wxWindow* control = m_targetPage->FindWindow(name))
            control->Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
                auto* box = find<wxCheckBox>(m_targetPage, "UploadToServiceCheckBox");
                event.Enable(box && box->GetValue());
            });

    // Hidden from the start; checkFormatPage shows it again when the chosen format uploads to the
    // video portal.
    if (wxWindow* speeds = m_qualityPage->FindWindow("UploadSpeedPanel")) speeds->Hide();
    // Runs after the controls above exist, so the skin manager is given a window that already
    // contains them.
    if (auto look = skin()) look->skinWindow(this);
    // The headline font is set after skinWindow, so nothing that call does to these labels can
    // replace it. Labels that are not found are skipped, and a skin that throws leaves the fonts
    // as they are.
    if (auto look = skin()) {
        try {
            const wxFont headline = look->getFont(1);
            for (auto [page, name] : {std::pair{m_qualityPage, "SelectQualityHeadline"},
                                      std::pair{m_qualityPage, "QualityHeadline"},
                                      std::pair{m_targetPage, "SelectFileHeadline"}})
                if (wxWindow* label = page->FindWindow(name)) label->SetFont(headline);
        } catch (const std::exception&) {
        }
    }
    createDiscPages();
    for (auto* page : {m_modePage, m_formatPage, m_qualityPage, m_targetPage}) page->Layout();
}

// Returns true only when the user finished the wizard. Afterwards the getters for target file,
// bitrate result and portal fields can still be read, since they look at the controls of this
// object.
bool CNewEncodeWizard::runWizard() {
    auto app = application();
    auto* slider = m_qualityPage ? find<wxSlider>(m_qualityPage, "QualitySlider") : nullptr;
    // The stored position is clamped to the range 0 to 100 that getQuality divides by 100; a
    // stored 130, for example, becomes 100.
    if (slider && app) slider->SetValue(std::clamp(app->getSettings().lastQualitySliderPosition, 0, 100));
    // The mode page is left through its own large buttons, so Next and Back start disabled.
    // onPageChanged enables them on the other pages.
    setNextDisabled(true);
    setBackDisabled(true);
    if (!m_modePage) return false;
    const bool finished = RunWizard(m_modePage);
    // Saved only after a finished run, so cancelling leaves the remembered position as it was.
    if (finished && slider && app) app->getSettings().lastQualitySliderPosition = slider->GetValue();
    return finished;
}

// Takes one of the mode numbers from onModeButton and moves on to the next page. The mode has to
// be set before showPage, because onPageChanging refuses to leave the mode page while the format
// list reports mode 0.
void CNewEncodeWizard::chooseMode(int mode) {
    if (!m_formatList || !m_formatPage) return;
    m_formatList->setMode(mode);
    // A disc: the norm page, the burner page when there is a drive, else the folder page, then the title.
    m_formatPage->setNext(mode == 3 ? m_normPage : m_qualityPage);
    // The drives are looked up at the moment the user picks the disc mode. The links are set again
    // on each choice, in both directions, so Back from the disc pages retraces the way the user
    // came even if an earlier choice led through the other page. If there is no norm page, the
    // format page has no next page, and onPageChanging holds the user there.
    if (mode == 3 && m_normPage) {
        IAnvilHandler* handler = anvil();
        CXrcHelpWizardPage* target =
            handler && !handler->getDriveNames().empty() ? m_burnerPage : m_folderPage;
        m_normPage->setPrev(m_formatPage);
        m_normPage->setNext(target);
        target->setPrev(m_normPage);
        target->setNext(m_discTitlePage);
        m_discTitlePage->setPrev(target);
    }
    // Does nothing when the current page has no successor, so no page change with a null page,
    // which would finish the wizard, is started from here.
    if (wxWizardPage* current = GetCurrentPage(); current && current->GetNext()) showPage(current->GetNext(), true);
}

// Maps the buttons to the mode numbers used throughout the wizard: 1 file, 2 portal, 3 disc, 4
// device. Other methods compare with the bare 2 and 3, so the numbers have to stay in step with
// them.
void CNewEncodeWizard::onModeButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kCreateFile:
            chooseMode(1);
            break;
        case kCreatePortal:
            chooseMode(2);
            break;
        case kBurnDisc:
            chooseMode(3);
            break;
        case kCreateDevice:
            chooseMode(4);
            break;
        default:
            break;
    }
}

// Shows a localized message, or passes it to the presenter when one is set, and returns the
// answer. Callers compare that answer with wxID_YES, so a presenter has to return a wxID_ value
// and not the wxYES style flag.
int CNewEncodeWizard::message(const char* titleKey, const char* title, const char* messageKey, const char* text,
                              long style, const wxString& placeholder, const wxString& value) {
    const wxString caption = localizeWx(titleKey, title);
    wxString body = localizeWx(messageKey, text);
    // Replaces the first occurrence only, so a text that names its placeholder twice would show
    // the second one literally.
    if (!placeholder.empty()) body.Replace(placeholder, value, false);
    if (m_presenter) return m_presenter(caption, body, style);
    return showMessageBox(body, caption, style, this);
}

// Reads the selection into m_format and m_profile, checks it, and sets up the later pages for it.
// The two members are assigned even when the check fails; the page change is then vetoed, and the
// next attempt reads them again.
bool CNewEncodeWizard::checkFormatPage() {
    m_format = m_formatList ? m_formatList->getCurrentFormat() : nullptr;
    m_profile = m_profileList ? m_profileList->getSelectedProfile() : nullptr;
    auto app = application();
    const int aspect = app ? app->getAspectMode() : 1;
    // A profile without ladders for the project cannot be estimated.
    const bool usable = m_profile && ((m_format && m_format->getSubtype() == 3) ||
                                      (videoLadderOf(m_profile.get(), aspect) && audioLadderOf(m_profile.get())));
    // A format of subtype 3 needs just a selected profile. The others also need a video ladder for
    // the project's aspect mode and an audio ladder, since makeCalculator is built from exactly
    // these two.
    if (!m_format || !usable) {
        message("med.CEncodeWizard.noFormatOrProfile.title", "Missing format or quality",
                "med.CEncodeWizard.noFormatOrProfile.message", "Please select a file format and quality.",
                wxOK | wxICON_ERROR);
        return false;
    }
    // The limit is in seconds, and 0 or a missing parameter means none. With 900, a movie of
    // exactly 900 seconds passes and one of 900.5 is refused with a message that speaks of 15
    // minutes. The integer division rounds down, so a limit of 950 would also be shown as 15.
    const int maxDuration = m_format->getParameters()->getInt("maxduration", 0);
    if (maxDuration > 0 && m_duration > maxDuration) {
        message("med.CEncodeWizard.maxdurationreached.title", "Maximum duration limit reached",
                "med.CEncodeWizard.maxdurationreached.message",
                "The maximum duration of %MINUTES% minutes has been reached for this format. Please shorten your "
                "movie to use this outputformat.",
                wxOK | wxICON_ERROR, "%MINUTES%", wxString::Format("%d", maxDuration / 60));
        return false;
    }
    // Remembered because onFinished depends on them: for a disc it does not record the directory
    // from the file field.
    m_dvd = m_formatList->isDvd();
    m_bluray = m_formatList->isBluray();
    // One burner page serves both disc types, so its instructions are written anew each time the
    // format page is passed in disc mode.
    if (m_formatList->getMode() == 3 && m_burnerPage) {
        auto* insert = find<wxStaticText>(m_burnerPage, "PleaseInsertLabel");
        auto* nonEmpty = find<wxStaticText>(m_burnerPage, "NonEmptyLabel");
        if (insert && nonEmpty) {
            if (m_bluray) {
                insert->SetLabel(localizeWx("med.CEncodeWizard.insertemptybluray",
                                            "Please insert an empty BD-R, BD-R DL (Double Layer) or BD-R XL"));
                nonEmpty->SetLabel(localizeWx("med.CEncodeWizard.insertemptybluray.rw",
                                              "You can also insert a non-empty BD-RE, BD-RE DL (Double Layer) or "
                                              "BD-RE XL, which will be erased automatically."));
            } else {
                insert->SetLabel(localizeWx("med.CEncodeWizard.insertemptydvd",
                                            "Please insert an empty DVD-R, DVD-RW, DVD+R, DVD+RW, DVD+R DL (Double "
                                            "Layer), DVD-R DL (Double Layer) or DVD-RAM."));
                nonEmpty->SetLabel(localizeWx("med.CEncodeWizard.insertemptydvd.rw",
                                              "You can also insert a non-empty DVD-RW, DVD+RW or DVD-RAM, which will "
                                              "be erased automatically."));
            }
            // Wrap breaks the text the label has at that moment, so it has to follow SetLabel; the
            // new line count then makes the Layout below necessary.
            insert->Wrap(400);
            nonEmpty->Wrap(400);
            m_burnerPage->Layout();
        }
    }
    // Passing the format page again drops an earlier sign-in and the upload tick and hides the
    // portal panels. Without this, a user who ticked the box, went back and chose a plain file
    // would still have isPortalUpload return true.
    m_signedIn = false;
    auto* box = find<wxCheckBox>(m_targetPage, "UploadToServiceCheckBox");
    if (box) box->SetValue(false);
    wxWindow* service = m_targetPage ? m_targetPage->FindWindow("UploadToServicePanel") : nullptr;
    wxWindow* speeds = m_qualityPage ? m_qualityPage->FindWindow("UploadSpeedPanel") : nullptr;
    for (wxWindow* panel : {service, speeds})
        if (panel) panel->Hide();
    // The panels come back only in portal mode and for a format whose "portaluploaderkey" is
    // "youtube". A portal format with another key goes on to the target page without an upload
    // form.
    if (m_formatList->getMode() == 2 &&
        std::string(m_format->getParameters()->getString("portaluploaderkey", "")) == "youtube") {
        for (wxWindow* panel : {service, speeds})
            if (panel) {
                // A hidden window takes no room in its sizer, so the parent is fitted and laid out
                // again once the panel is visible.
                panel->Show();
                if (wxWindow* parent = panel->GetParent()) {
                    parent->Fit();
                    parent->Layout();
                }
            }
        for (const char* name : kServiceControls)
            if (wxWindow* control = m_targetPage->FindWindow(name)) control->Show();
    }
    return true;
}

// Reports every failure that arrives as a std::exception as false, after logging it if the
// application is available. onPageChanging can therefore answer a missing portal, a refused login
// and a connection error with the same message.
bool CNewEncodeWizard::signIn() {
    try {
        vesk::P<portal::youtube::IYoutube> portal = createVideoPortal();
        if (!portal) return false;
        configureVideoPortal(*portal);
        return portal->signIn(nullptr);
    } catch (const std::exception& error) {
        if (auto app = application()) app->log(wxString("WARNING: ") + wxString::FromUTF8(error.what()));
        return false;
    }
}

// Decides whether the production may write to the entered name. The checks run from those that
// need no decision to those that ask or change something: valid name, project input, write
// protection, overwrite question, folder, trial creation. The first one that fails ends the
// method, and the user stays on the page.
bool CNewEncodeWizard::checkTargetFile() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "FileEdit");
    if (!edit) return false;
    wxFileName file;
    // False means the path had to be altered to become valid. The altered path is put into the
    // field and the page change still refused, so the user sees the new name and confirms it with
    // another click.
    const bool unchanged = wxutil::sanitizeFilePath(edit->GetValue(), file);
    if (!unchanged || !file.IsOk() || file.GetFullName().empty()) {
        message("med.CEncodeWizard.InvalidFile.Title", "Filename invalid", "med.CEncodeWizard.InvalidFile.Message",
                "The filename you have entered is invalid. Please set a valid filename.", wxOK | wxICON_ERROR);
        if (!unchanged) edit->ChangeValue(file.GetFullPath());
        return false;
    }
    // Neither the name typed nor the file made may be what the production reads: asked to overwrite, the
    // user would lose the project or its media.
    if (refuseAnInput(file.GetFullPath()) || refuseAnInput(getTargetFile())) return false;
    // The replacement would rename over a file the user may not change.
    for (const wxString& name : {file.GetFullPath(), getTargetFile()})
        if (isWriteProtected(name)) {
            // Two names are tested because getTargetFile may append an extension to what was
            // typed. The message shows the one that is protected, which need not be the text in
            // the field.
            message("med.CEncodeWizard.CantCreateFile.Title", "Error creating file",
                    "med.CEncodeWizard.FileWriteProtected.Message",
                    "The file \"%FILEPATH%\" is write-protected: you may not replace it. Please choose another name "
                    "for the movie.",
                    wxOK | wxICON_ERROR, "%FILEPATH%", name);
            return false;
        }
    // Yes only allows the replacement: the old file stays until a new one is whole.
    if (file.FileExists() &&
        message("med.CEncodeWizard.FileExists.Title", "Overwrite file", "med.CEncodeWizard.FileExists.Message",
                "The file you have entered already exists. Do you want to overwrite it?",
                wxYES_NO | wxICON_QUESTION) != wxID_YES)
        return false;
    // May create the folder, so it has to come before the trial below, which could not succeed in
    // a folder that does not exist yet. It also comes after the overwrite question, so refusing
    // that question leaves no new folder behind.
    if (!checkFolder(file.GetPath())) return false;
    if (!canCreateFileBeside(file)) {
        message("med.CEncodeWizard.CantCreateFile.Title", "Error creating file", "med.CEncodeWizard.CantCreateFile.Message",
                "The file \"%FILEPATH%\" cannot be created. Please make sure that the target file isn't locked by "
                "another process.",
                wxOK | wxICON_ERROR, "%FILEPATH%", file.GetFullPath());
        return false;
    }
    return true;
}

// Returns true, after telling the user, when the target is a file the project reads. The message
// names input.file, the project's own file, and not the target path that was passed in.
bool CNewEncodeWizard::refuseAnInput(const wxString& target) {
    const SInputOfOutput input = inputOfOutput(target, m_inputs);
    const struct {
        SInputOfOutput::Kind kind;
        const char *key, *text;
    } messages[] = {
        {SInputOfOutput::kProject, "med.CEncodeWizard.OutputIsProject.Message",
         "The file \"%FILEPATH%\" is the project itself. Please choose another name for the movie."},
        {SInputOfOutput::kClip, "med.CEncodeWizard.OutputIsClip.Message",
         "The file \"%FILEPATH%\" is a video clip of the project. Please choose another name for the movie."},
        {SInputOfOutput::kSound, "med.CEncodeWizard.OutputIsSound.Message",
         "The file \"%FILEPATH%\" is music of the project. Please choose another name for the movie."},
        {SInputOfOutput::kPicture, "med.CEncodeWizard.OutputIsPicture.Message",
         "The file \"%FILEPATH%\" is a picture of the project. Please choose another name for the movie."}};
    // A kind without an entry in the table counts as no input, and the target is accepted. If
    // SInputOfOutput gets a new kind, it needs a row here, or output over such files would go
    // through without a word.
    for (const auto& m : messages)
        if (m.kind == input.kind) {
            message("med.CEncodeWizard.OutputIsInput.Title", "File belongs to the project", m.key, m.text,
                    wxOK | wxICON_ERROR, "%FILEPATH%", input.file);
            return true;
        }
    return false;
}

// True when the folder exists or could be created after the user agreed. A refusal and a failed
// creation both return false, but only the failure brings a second message.
bool CNewEncodeWizard::checkFolder(const wxString& folder) {
    if (!wxFileName::DirExists(folder)) {
        if (message("med.CEncodeWizard.DirNotExist.Title", "Directory does not exist",
                    "med.CEncodeWizard.DirNotExist.Message", "The directory \"%DIRECTORY%\" does not exist. Should it be created?",
                    wxYES_NO | wxICON_QUESTION, "%DIRECTORY%", folder) != wxID_YES)
            return false;
        // Silences wxWidgets' own error log until the end of this block, so a failed Mkdir is
        // reported once, by the message below.
        wxLogNull quiet;
        // wxPATH_MKDIR_FULL also creates missing parent folders: for "videos/2/new" with only
        // "videos" present, both lower levels are made.
        if (!wxFileName::Mkdir(folder, 0777, wxPATH_MKDIR_FULL)) {
            message("med.CEncodeWizard.CantCreateDir.Title", "Error creating directory",
                    "med.CEncodeWizard.CantCreateDir.Message", "The directory \"%DIRECTORY%\" cannot be created.",
                    wxOK | wxICON_ERROR, "%DIRECTORY%", folder);
            return false;
        }
    }
    return true;
}

// The event carries the page being left. Checks run only when moving forward, so Back works even
// with incomplete input. wxWidgets sends this event for the Finish button too, which is how the
// last page gets checked before the wizard closes.
void CNewEncodeWizard::onPageChanging(wxWizardEvent& event) {
    wxWizardPage* page = event.GetPage();
    if (event.GetDirection() && page) {
        bool allowed = true;
        if (page == m_modePage && (!m_formatList || m_formatList->getMode() == 0))
            allowed = false;
        else if (page == m_formatPage)
            allowed = checkFormatPage() && !(m_formatList->getMode() == 3 && !page->GetNext());
        // m_signedIn keeps a successful login for further attempts: if checkTargetFile then
        // rejects the file name, the next click does not sign in again. The title is checked
        // first, so no connection is made for a form that would be refused anyway.
        if (allowed && page == m_targetPage && !m_signedIn) {
            auto* box = find<wxCheckBox>(m_targetPage, "UploadToServiceCheckBox");
            if (box && box->GetValue()) {
                auto* title = find<wxTextCtrl>(m_targetPage, "ServiceTitleEdit");
                if (!title || title->GetValue().empty()) {
                    message("med.CEncodeWizard.notitle.title", "Missing title", "med.CEncodeWizard.notitle.message",
                            "Please enter a valid title for the service upload.", wxOK | wxICON_ERROR);
                    allowed = false;
                } else if (!signIn()) {
                    message("med.CEncodeWizard.servicelogininvalid.title", "Could not login",
                            "med.CEncodeWizard.servicelogininvalid.message",
                            "Can't connect to service. Either the server is not available at the moment or you "
                            "misspelled your username or password.",
                            wxOK | wxICON_ERROR);
                    allowed = false;
                } else {
                    m_signedIn = true;
                }
            }
        }
        // The file check belongs to the end of the chain, so it is tied to the page having no
        // successor. It follows the sign-in, and its questions about overwriting or creating a
        // folder come up only when the upload is settled.
        if (allowed && page == m_targetPage && !page->GetNext()) allowed = checkTargetFile();
        if (allowed && page == m_burnerPage) allowed = checkBurnerPage();
        if (allowed && page == m_folderPage) allowed = checkFolderPage();
        if (allowed && page == m_discTitlePage && !page->GetNext()) allowed = checkDiscTitlePage();
        // Returns without calling the base class, which therefore gets to see only page changes
        // that passed the checks.
        if (!allowed) {
            event.Veto();
            return;
        }
    }
    CDivadAvidavWizard::onPageChanging(event);
}

// Here the event carries the page now shown. Its contents are refreshed on entry because earlier
// pages may have been changed since the last visit, for instance another profile with another
// extension and size range.
void CNewEncodeWizard::onPageChanged(wxWizardEvent& event) {
    CDivadAvidavWizard::onPageChanged(event);
    wxWizardPage* page = event.GetPage();
    if (!page) return;
    if (page == m_modePage) {
        // Back on the mode page no mode counts as chosen, so onPageChanging blocks the way forward
        // until one of the mode buttons is pressed.
        if (m_formatList) m_formatList->setMode(0);
        setNextDisabled(true);
        setBackDisabled(true);
    } else {
        setNextDisabled(false);
        setBackDisabled(false);
    }
    if (page == m_qualityPage) updateQualityPage();
    if (page == m_targetPage) enterTargetPage();
    // The wizard hears about the drives only while the burner page is shown.
    if (page == m_burnerPage) {
        enterBurnerPage();
    } else if (m_listening) {
        if (IAnvilHandler* handler = anvil()) handler->setListener(nullptr);
        m_listening = false;
    }
    if (page == m_discTitlePage) enterDiscTitlePage();
}

// Built anew for each use, so it follows the current profile, video norm and aspect mode. Without
// the application, norm and aspect mode fall back to 1; checkFormatPage uses the same fallback for
// the aspect, so both look at the same ladders.
vesk::P<CBitrateCalculator> CNewEncodeWizard::makeCalculator() {
    auto app = application();
    int a = -1, b = -1;
    frameRateOfNorm(app ? app->getVideoNorm() : 1, a, b);
    const int aspect = app ? app->getAspectMode() : 1;
    return CBitrateCalculator::create(videoLadderOf(m_profile.get(), aspect), audioLadderOf(m_profile.get()),
                                      m_duration, a, b);
}

// Recomputes the size label, the gauge and the upload times from the slider. It also stores
// m_estimatedSize, so that value belongs to the slider position at the last call. It needs the
// profile that checkFormatPage has stored.
void CNewEncodeWizard::updateQualityPage() {
    if (!m_qualityPage) return;
    const double q = getQuality();
    const double size = estimatedMegabytes(*makeCalculator(), q);
    if (auto* label = find<wxStaticText>(m_qualityPage, "SizeLabel")) {
        label->SetLabel(fileSizeLabel(size));
        if (label->GetParent()) label->GetParent()->Layout();
    }
    // Turns megabytes into bytes and cuts off the fraction: 12.5 MB becomes 13107200.
    m_estimatedSize = int64_t(size * 1024 * 1024);
    if (m_gauge) m_gauge->SetValue(qualityGaugeValue(m_gauge->GetRange(), q));
    // The position in this list decides the label: the first rate fills SpeedLabel1, the sixth
    // SpeedLabel6. The loop count of 6 has to change along with the list.
    const double rates[] = {128, 256, 768, 2000, 3125, 6250};
    for (int i = 0; i < 6; ++i)
        if (auto* label = find<wxStaticText>(m_qualityPage, wxString::Format("SpeedLabel%d", i + 1).c_str()))
            label->SetLabel(uploadTimeText(size * 1024, rates[i]));
    if (wxWindow* speeds = m_qualityPage->FindWindow("UploadSpeedPanel")) speeds->Layout();
}

// Spreads the slider evenly between the smallest and largest size the calculator allows. With a
// minimum of 100, a maximum of 500 and the slider at 75, the target is 100 + 400 * 0.75 = 400. The
// ladders passed on are chosen the same way as in makeCalculator, so the limits and the result
// refer to the same ones.
vesk::P<CBitrateCalculatorResult> CNewEncodeWizard::getBitrateResult() {
    auto app = application();
    const int aspect = app ? app->getAspectMode() : 1;
    auto calculator = makeCalculator();
    const double q = getQuality();
    const double target = calculator->minSize() + (calculator->maxSize() - calculator->minSize()) * q;
    return calculator->computeResult(target, videoLadderOf(m_profile.get(), aspect), audioLadderOf(m_profile.get()));
}

// Maps the slider's 0 to 100 to 0.0 to 1.0, so 65 gives 0.65. Without a slider it is 0.0, which
// getBitrateResult turns into the smallest size.
double CNewEncodeWizard::getQuality() {
    auto* slider = m_qualityPage ? find<wxSlider>(m_qualityPage, "QualitySlider") : nullptr;
    return slider ? slider->GetValue() / 100.0 : 0.0;
}

// An empty field gets the default name. Otherwise the name is kept and its extension adapted to
// the current profile, so "trip.avi" becomes "trip.mp4" after a change to an mp4 profile. An
// invalid path is left as typed, and checkTargetFile deals with it later.
void CNewEncodeWizard::enterTargetPage() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "FileEdit");
    if (!edit) return;
    if (edit->GetValue().empty()) {
        edit->ChangeValue(getDefaultTargetFile());
        return;
    }
    wxFileName file;
    if (wxutil::sanitizeFilePath(edit->GetValue(), file) && file.IsOk() && !file.GetFullName().empty()) {
        file.SetExt(wxString::FromUTF8(extensionOf(m_profile.get())));
        edit->ChangeValue(file.GetFullPath());
    }
}

// The name the movie is produced under. A different extension in the field is kept and the
// profile's added behind it: with an mp4 profile, "trip.avi" gives "trip.avi.mp4" and "trip.mp4"
// stays as it is.
wxString CNewEncodeWizard::getTargetFile() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "FileEdit");
    if (!edit) return wxString();
    wxFileName file(edit->GetValue());
    const wxString ext = wxString::FromUTF8(extensionOf(m_profile.get()));
    if (file.GetExt() != ext) return file.GetFullPath() + "." + ext;
    return file.GetFullPath();
}

// The dialog opens in the folder of the current entry if that is valid, but proposes the default
// file name. Cancelling leaves the field untouched.
void CNewEncodeWizard::onSelectFile(wxCommandEvent&) {
    auto* edit = find<wxTextCtrl>(m_targetPage, "FileEdit");
    if (!edit || !m_format) return;
    wxString start;
    wxFileName current;
    if (!edit->GetValue().empty() && wxutil::sanitizeFilePath(edit->GetValue(), current)) start = current.GetPath();
    const wxString ext = wxString::FromUTF8(extensionOf(m_profile.get()));
    const wxString filter =
        wxString::Format("%s (*.%s)|*.%s", wxString::FromUTF8(m_format->getText()), ext, ext);
    auto app = application();
    if (!app) return;
    wxFileName chosen;
    if (!app->showSaveFileDialog(this, localizeWx("med.CEncodeWizard.SaveFile.title", "Please select a target file."),
                                 wxFileName(getDefaultTargetFile()).GetFullName(), start, filter, chosen))
        return;
    // Whatever extension was chosen in the dialog is replaced by the profile's, so the field
    // agrees with the format.
    chosen.SetExt(ext);
    edit->ChangeValue(chosen.GetFullPath());
}

void CNewEncodeWizard::onFinished(wxWizardEvent& event) {
    event.Skip();
    // Finishing brings no further onPageChanged, so a listener still registered from the burner
    // page has to be withdrawn here.
    if (m_listening) {
        if (IAnvilHandler* handler = anvil()) handler->setListener(nullptr);
        m_listening = false;
    }
    auto app = application();
    if (!app) return;
    // A disc does not use the file field, so the remembered directory stays as it was. For a file
    // just the directory is kept, and getDefaultTargetFile starts from it in the next run.
    if (!m_dvd && !m_bluray)
        if (auto* edit = find<wxTextCtrl>(m_targetPage, "FileEdit"))
            app->getSettings().lastEncodedFileSaveDir = wxFileName::DirName(wxFileName(edit->GetValue()).GetPath());
    // The next run offers the same choice.
    if (m_format) app->getSettings().lastSelectedFormat = wxString::FromUTF8(m_format->getTextId());
    if (m_profile) app->getSettings().lastSelectedProfile = wxString::FromUTF8(m_profile->getTextId());
}

// The base class decides first, and this can only switch the button off. Setting the flag to false
// therefore does not enable a button the base class has disabled.
void CNewEncodeWizard::onUpdateNextUI(wxUpdateUIEvent& event) {
    CDivadAvidavWizard::onUpdateNextUI(event);
    if (m_nextDisabled) event.Enable(false);
}

void CNewEncodeWizard::onHelpEvent(wxWizardEvent& event) {
    event.Skip();
    auto* page = dynamic_cast<CXrcHelpWizardPage*>(GetCurrentPage());
    if (page)
        if (auto app = application()) app->showHelp(page->getHelpId());
}

// The comparison ignores case, so "720P" counts as well. A profile without a "resolution"
// parameter is compared as an empty string and gives false.
bool CNewEncodeWizard::isBluray720() {
    if (!m_formatList || !m_formatList->isBluray() || !m_profileList) return false;
    auto profile = m_profileList->getSelectedProfile();
    return profile && wxString::FromUTF8(profile->getParameters()->getString("resolution", "")).IsSameAs("720p", false);
}


// Can be relied on for formats without upload too, because checkFormatPage clears the box whenever
// the format page is passed.
bool CNewEncodeWizard::isPortalUpload() {
    auto* box = find<wxCheckBox>(m_targetPage, "UploadToServiceCheckBox");
    return box && box->GetValue();
}

// Not empty after a finished run with the upload box ticked, since onPageChanging refuses to go on
// without a title. The description and keywords below are not checked and may be empty.
wxString CNewEncodeWizard::getPortalTitle() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "ServiceTitleEdit");
    return edit ? edit->GetValue() : wxString();
}

wxString CNewEncodeWizard::getPortalDescription() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "ServiceDescriptionEdit");
    return edit ? edit->GetValue() : wxString();
}

// Returned as typed. The upload thread splits the text at "," and keeps empty parts, so "sea,,sun"
// becomes three keywords, the middle one empty.
wxString CNewEncodeWizard::getPortalKeywords() {
    auto* edit = find<wxTextCtrl>(m_targetPage, "ServiceKeywordsEdit");
    return edit ? edit->GetValue() : wxString();
}

// Combines the directory of the last produced file with a localized name and the current profile's
// extension, for example "My slideshow.mp4". Without the application the directory is empty and
// only the name remains.
wxString CNewSlideshowEncodeWizard::getDefaultTargetFile() {
    auto app = application();
    wxFileName file(app ? app->getSettings().lastEncodedFileSaveDir.GetPath() : wxString(),
                    localizeWx("med.CSlideshowEncodeWizard.defaultfilename", "My slideshow"));
    file.SetExt(wxString::FromUTF8(extensionOf(getProfile().get())));
    return file.GetFullPath();
}

// DirName makes wxFileName treat the whole path as a directory, so AppendDir adds a level below
// it; otherwise the last part would be taken for a file name.
wxString CNewSlideshowEncodeWizard::getDefaultDiscFolder() {
    auto app = application();
    wxFileName folder = wxFileName::DirName(app ? app->getSettings().lastEncodedFileSaveDir.GetPath() : wxString());
    folder.AppendDir(localizeWx("med.CSlideshowEncodeWizard.defaultDiscFolder", "My slideshow"));
    return folder.GetPath();
}

// A page's title is stored under a plain key and its explanation under the same key with
// ".description" added. The keys have to match those passed to text() exactly, because a missing
// one yields an empty string there. The second argument of localizeWx is the English wording.
std::map<wxString, wxString> CNewSlideshowEncodeWizard::createTexts() {
    std::map<wxString, wxString> t;
    t["encodingMode"] = localizeWx("med.CSlideshowEncodeWizard.0.firstlabel", "What would you like to create?");
    t["encodingMode.description"] =
        localizeWx("med.CSlideshowEncodeWizard.0.secondlabel", "You may select between the following output formats.");
    t["targetformat"] = localizeWx("med.CSlideshowEncodeWizard.1.firstlabel", "Target format");
    t["targetformat.description"] =
        localizeWx("med.CSlideshowEncodeWizard.1.secondlabel", "Please select a target format for this slideshow.");
    t["filesize"] = localizeWx("med.CSlideshowEncodeWizard.2.firstlabel", "Filesize");
    t["filesize.description"] =
        localizeWx("med.CSlideshowEncodeWizard.2.secondlabel", "Please specify the quality/size of your slideshow.");
    t["targetprofile"] = localizeWx("med.CSlideshowEncodeWizard.1.1.firstlabel", "Target Profile");
    t["targetprofile.description"] =
        localizeWx("med.CSlideshowEncodeWizard.1.1.secondlabel", "Please select a formatprofile for this slideshow");
    t["targetfile"] = localizeWx("med.CSlideshowEncodeWizard.3.firstlabel", "Select file");
    t["targetfile.description"] = localizeWx("med.CSlideshowEncodeWizard.3.secondlabel",
                                             "Please choose the destination filename for this slideshow.");
    t["targetburner"] = localizeWx("med.CSlideshowEncodeWizard.4.firstlabel", "Select burner");
    t["targetburner.description"] =
        localizeWx("med.CSlideshowEncodeWizard.4.secondlabel",
                   "Please choose a burner on which the encoded slideshow will be burned.");
    t["moviediscdvdoutput"] = localizeWx("med.CSlideshowEncodeWizard.MoviediscFormat", "DVD Output");
    t["moviediscdvdoutput.description"] = localizeWx("med.CSlideshowEncodeWizard.MoviediscFormat.Caption.description",
                                                     "Produce and burn your slideshow on a DVD");
    t["moviediscblurayoutput720"] = localizeWx("med.CSlideshowEncodeWizard.BluRayFormat.720", "Blu-ray Output (HD)");
    t["moviediscblurayoutput720.description"] =
        localizeWx("med.CSlideshowEncodeWizard.BluRayFormat.720.Caption.description",
                   "Produce and burn your slideshow on a Blu-ray with 720p resolution");
    t["moviediscblurayoutput1080"] =
        localizeWx("med.CSlideshowEncodeWizard.BluRayFormat.1080", "Blu-ray Output (Full HD)");
    t["moviediscblurayoutput1080.description"] =
        localizeWx("med.CSlideshowEncodeWizard.BluRayFormat.1080.Caption.description",
                   "Produce and burn your slideshow on a Blu-ray with 1080p resolution");
    t["moviediscselectnorm"] = localizeWx("med.CSlideshowEncodeWizard.MoviediscSelectNorm", "TV-System");
    t["moviediscselectnorm.description"] =
        localizeWx("med.CSlideshowEncodeWizard.MoviediscSelectNorm.Caption", "Please select your TV-System");
    t["moviediscdefaultdisctitle"] = localizeWx("med.CSlideshowEncodeWizard.Moviedisc.DefaultDiscTitle", "MySlideshow");
    t["disctitle"] = localizeWx("med.CSlideshowEncodeWizard.Moviedisc.Disctitle", "Disc settings");
    t["disctitle.description"] =
        localizeWx("med.CSlideshowEncodeWizard.Moviedisc.Disctitle.caption", "Please select a title for your disc.");
    t["disctargetfolder"] = localizeWx("med.CSlideshowEncodeWizard.Moviedisc.DiscTargetFolder", "Select folder");
    t["disctargetfolder.description"] =
        localizeWx("med.CSlideshowEncodeWizard.Moviedisc.DiscTargetFolder.caption",
                   "Please choose the destination folder for the disc content.");
    return t;
}

}  // namespace med
