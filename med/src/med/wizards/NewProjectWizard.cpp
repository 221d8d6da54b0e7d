/*
 * Runs the dialog that starts a new project or opens an existing one. createPages builds the pages
 * and links them, and runWizard shows them and returns which kind of result was chosen. The start
 * page has no fixed successor: its buttons set m_resultKind, point the page's next link at the
 * branch they stand for and then move on. The application and the skin are looked up at each use
 * and may be missing. Badge counts live in the service page's buttons and are summed on the start
 * page's service button.
 */
#include "med/wizards/NewProjectWizard.h"

#include <chrono>

#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "med/controls/EditorButtons.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/effects/ThemeDownload.h"
#include "med/controls/WizardHeaderPanel.h"
#include "med/controls/XrcHelpWizardPage.h"
#include "med/wizards/SelectSlideshowPage.h"
#include "med/wizards/SelectThemePage.h"
#include "med/wizards/SettingsPage.h"
#include "med/wizards/NewProjectWizardPreviewPage.h"
#include "med/wizards/NewProjectWizardSelectElementPage.h"
#include "vesk/Array.h"
#include "vesk/LogManager.h"
#include "vesk/URI.h"

namespace med {

namespace {

// A failed lookup becomes null, so callers test one thing only, and the wizard can still be built
// and run without an application.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

// Null when there is no skin; callers then keep the default fonts, colours and empty icons.
vesk::P<CSkinManager> skin() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

// A skin without the picture leaves the button's icon empty; the wizard still works.
SkinEntry skinEntry(const wxString& name) {
    if (auto look = skin()) {
        try {
            return look->loadBitmap(name);
        } catch (const vesk::CException& e) {
            vesk::getGlobal<vesk::ILogManager>()->error(vesk::String("med"), e);
        } catch (const std::exception& e) {
            vesk::getGlobal<vesk::ILogManager>()->error(
                vesk::String("med"), fromWx("no skin picture " + name + ": " + wxString::FromUTF8(e.what())));
        }
    }
    return {};
}

wxBitmap skinBitmap(const wxString& name) {
    SkinEntry entry = skinEntry(name);
    return entry ? entry->getBitmap() : wxNullBitmap;
}

// Gives an empty caption when there is no application or no internet manager, so the button is
// still made, only without text.
wxString inetText(int32_t menuItem) {
    auto app = application();
    auto manager = app ? app->getInternetManager() : nullptr;
    return manager ? toWx(manager->getMenuItemTextByMenuId(menuItem)) : wxString();
}

// Right and bottom: the badge sits at the button's lower right corner.
constexpr int kBadgeAlignment = wxALIGN_RIGHT | wxALIGN_BOTTOM;

}  // namespace

// ---- the simple page

CNewProjectWizard::CNewProjectWizardPage::CNewProjectWizardPage(CNewProjectWizard* wizard, const wxString& panelName,
                                                                const wxString& helpTopic, bool nextEnabled)
    : CWizardPageBase(wizard), m_nextEnabled(nextEnabled), m_panelName(panelName), m_helpTopic(helpTopic) {}

// ---- the wizard

CNewProjectWizard::CNewProjectWizard(wxWindow* parent, const wxArrayString& extensions, const wxString& wildcard,
                                     const vesk::P<CNewProjectWizardResult>& result)
    : m_extensions(extensions), m_wildcard(wildcard), m_result(result) {
    // The help button is an extra style that wxWizard reads while it is being created, so it has
    // to be set before create.
    SetExtraStyle(GetExtraStyle() | wxWIZARD_EX_HELPBUTTON);
    create(parent, kWizardId, localizeWx("med.CNewProjectWizard.title", "New project"), wxNullBitmap,
           wxDefaultPosition, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER);
    SetBorder(-5);
    // Counts as a first click: service buttons pressed within the first second after construction
    // are ignored by onServiceButton.
    m_lastServiceClick = currentTickCount();
    setNextLabel(localizeWx("med.CNewProjectWizard.nextbutton", "&Next >"));
    setBackLabel(localizeWx("med.CNewProjectWizard.prevbutton", "< &Back"));
    setHelpLabel(localizeWx("med.CNewProjectWizard.helpbutton", "&Help"));
    setCancelLabel(localizeWx("med.CNewProjectWizard.cancelbutton", "&Cancel"));
    setFinishLabel(localizeWx("med.CNewProjectWizard.finishbutton", "&Finish"));
    if (parent) centerOnWindow(parent, this);

    Bind(wxEVT_BUTTON, &CNewProjectWizard::onNewProject, this, kNewProjectId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onNewSimpleProject, this, kNewSimpleProjectId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onExistingProject, this, kExistingProjectId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onService, this, kServiceId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onThemeUpdate, this, kThemeUpdateId);
    // One handler serves a whole range of ids and tells the buttons apart by the event's id; the
    // update messages below work the same way.
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onServiceButton, this, kFirstServiceButtonId, kLastServiceButtonId);
    Bind(wxEVT_BUTTON, &CNewProjectWizard::onUpdateMessage, this, kFirstUpdateMessageId, kLastUpdateMessageId);
    Bind(wxEVT_WIZARD_CANCEL, &CNewProjectWizard::onWizardCancel, this, kWizardId);
    Bind(wxEVT_WIZARD_HELP, &CNewProjectWizard::onWizardHelp, this, kWizardId);
    Bind(wxEVT_SIZE, &CNewProjectWizard::onSize, this);
    Bind(wxEVT_TOGGLEBUTTON, &CNewProjectWizard::onWidescreen, this, XRCID("WidescreenAspectRadio"));
    Bind(wxEVT_TOGGLEBUTTON, &CNewProjectWizard::onNormal, this, XRCID("NormalAspectRadio"));
}

CNewProjectWizard::~CNewProjectWizard() {
    // The pages are deleted here, ahead of the base class. A wxWindow takes itself off its
    // parent's list when it is deleted, so none is deleted a second time. The result is let go
    // only after the pages that were built with it.
    for (wxWindow* page : m_pageList) delete page;
    m_pageList.clear();
    m_result = nullptr;
}

// Milliseconds of a steady clock, which does not jump when the system time is changed. Only the
// difference between two values means anything.
int64_t CNewProjectWizard::currentTickCount() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

CNewProjectWizard::CNewProjectWizardPage* CNewProjectWizard::createPage(const wxString& panelName,
                                                                        const wxString& helpTopic,
                                                                        const wxString& title,
                                                                        const wxString& description,
                                                                        const wxString& headerBitmap,
                                                                        bool nextEnabled) {
    auto* page = new CNewProjectWizardPage(this, panelName, helpTopic, nextEnabled);
    // Listed before anything can throw, so that the destructor also deletes a page whose panel
    // turned out to be missing.
    m_pageList.push_back(page);
    wxPanel* panel = wxXmlResource::Get()->LoadPanel(page, panelName);
    if (!panel) throw CError(CError::kMissingResource, "The layout file has no panel " + panelName + ".");
    page->SetSizer(new wxBoxSizer(wxVERTICAL));
    // The header is optional, unlike the panel: a layout without one simply shows no title,
    // description or picture.
    if (auto* header = dynamic_cast<CWizardHeaderPanel*>(wxWindow::FindWindowByName("HeaderPanel", panel))) {
        header->setTitle(title);
        header->setDescription(description);
        header->setBitmap(skinBitmap(headerBitmap));
    }
    page->GetSizer()->Add(panel, 1, wxEXPAND);
    // The wizard takes its size from what is in the page area's sizer, so each page made here
    // makes it large enough for its panel.
    GetPageAreaSizer()->Add(page, 1, wxEXPAND);
    return page;
}

// Builds one of the large square buttons of the start and service pages. With withNotification it
// also gets the badge picture, but no number: the caller sets that with setBadgeCount. A missing
// skin picture leaves out the icon and keeps the button.
CLabeledBitmapButton* CNewProjectWizard::createChoiceButton(wxWindow* parent, wxWindowID id, const wxString& caption,
                                                            const wxString& bitmap, bool withNotification,
                                                            const wxPoint& notificationOffset) {
    auto* button = new CLabeledBitmapButton(parent, id, caption);
    const wxSize side = scaleSizeForDpi(wxSize(200, 200));
    // Equal minimum and maximum sizes keep the grid sizer from stretching the button, although it
    // is added with wxEXPAND.
    button->SetMinSize(side);
    button->SetMaxSize(side);
    if (SkinEntry icon = skinEntry(bitmap))
        button->setStateSkinIcon(0, icon, scalePointForDpi(wxPoint(5, 30)), wxALIGN_CENTER_HORIZONTAL);
    if (withNotification) {
        wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        wxColour colour = *wxWHITE;
        if (auto look = skin()) {
            try {
                colour = look->getColour(44);
            } catch (const std::out_of_range&) {
                // A palette without the entry keeps white numbers.
            }
        }
        font.SetPointSize(16);
        button->setStateSkinBadge(0, skinEntry("notification_icon.png"), colour, font,
                                  scalePointForDpi(notificationOffset), kBadgeAlignment);
    }
    return button;
}

// Builds all pages before the wizard is run and links them into two branches. The aspect page gets
// no next page and so ends its branch; the simple project runs through theme, slideshow mode,
// settings, pictures and preview. The links from the start page are only the initial ones, as its
// buttons replace them.
void CNewProjectWizard::createPages() {
    createStartPage();
    createAspectPage();
    m_startPage->setNext(m_aspectPage);
    m_aspectPage->setPrev(m_startPage);
    createServicePage();
    m_servicePage->setPrev(m_startPage);
    m_servicePage->setNext(m_startPage);

    // Enters a page in m_pageList, from which the destructor deletes it. The pages made by
    // createPage are entered there already and must not go through here.
    auto keep = [this](common::dialog::wx::CWizardPageBase* page) {
        m_pageList.push_back(page);
        return page;
    };
    m_themePage = keep(new CSelectThemePage(this, m_result));
    m_slideshowModePage = keep(new CSelectSlideshowPage(this, m_result));
    m_picturesPage = keep(new CSelectElementPage(this, m_result));
    m_settingsPage = keep(new CSettingsPage(this, m_result));
    m_previewPage = keep(new CPreviewPage(this, m_result));

    // Back from the theme page leads straight to the start page, as this branch never passes the
    // aspect page.
    m_themePage->setPrev(m_startPage);
    m_themePage->setNext(m_slideshowModePage);
    m_slideshowModePage->setPrev(m_themePage);
    m_slideshowModePage->setNext(m_settingsPage);
    m_settingsPage->setPrev(m_slideshowModePage);
    m_settingsPage->setNext(m_picturesPage);
    m_picturesPage->setPrev(m_settingsPage);
    m_picturesPage->setNext(m_previewPage);
    m_previewPage->setPrev(m_picturesPage);
    m_previewPage->setNext(nullptr);

    if (auto look = skin()) {
        // Done once all pages exist. The energy labels get their font afterwards, so that the
        // skinning cannot replace it.
        look->skinWindow(this);
        try {
            const wxFont energy = look->getFont(5);
            for (const char* name : {"EnergyLabelLow", "EnergyLabelNormal", "EnergyLabelHigh"})
                if (wxWindow* label = m_settingsPage->FindWindow(name)) label->SetFont(energy);
        } catch (const std::out_of_range&) {
            // A palette without the font keeps the layout's.
        }
    }
}

// The page is created with Next disabled, because the way on depends on which button is pressed.
// The buttons only carry ids; the handlers bound in the constructor do the work.
void CNewProjectWizard::createStartPage() {
    m_startPage = createPage("med.NewProjectWizard.1", getStartPageHelpId(), getStartPageTitle(),
                             getStartPageDescription(), "48x48_top_start.png", false);
    wxWindow* panel = m_startPage->FindWindow("med.NewProjectWizard.1");
    wxWindow* content = m_startPage->FindWindow("ContentPanel");
    if (!content) throw CError(CError::kMissingResource, "The layout med.NewProjectWizard.1 has no ContentPanel.");
    auto* grid = dynamic_cast<wxGridSizer*>(content->GetSizer());
    // The service page loads the same layout and sets its own number of columns, so each page sets
    // it for itself.
    if (grid) grid->SetCols(2);
    auto add = [&](wxWindow* button) {
        if (content->GetSizer()) content->GetSizer()->Add(button, 0, wxEXPAND);
    };
    add(createChoiceButton(content, kNewSimpleProjectId,
                           localizeWx("med.CNewProjectWizard.newsimpleproject", "New simple project"),
                           "125x125_new_project_simple.png", false));
    add(createChoiceButton(content, kNewProjectId, localizeWx("med.CNewProjectWizard.newproject", "New project"),
                           "125x125_new_project.png", false));
    add(createChoiceButton(content, kExistingProjectId,
                           localizeWx("med.CNewProjectWizard.openproject", "Existing project"),
                           "125x125_open_file.png", false));
    m_serviceButton = createChoiceButton(content, kServiceId, localizeWx("med.CNewProjectWizard.service", "Service"),
                                         "125x125_service_menu.png", true, wxPoint(17, 7));
    // Only a first value: runWizard calls updateServiceBadge, which replaces it before the page is
    // shown.
    m_serviceButton->setBadgeCount(1);
    add(m_serviceButton);

    m_alwaysStartEmpty = new wxCheckBox(
        panel, wxID_ANY, localizeWx("med.CNewProjectWizard.AlwaysStartEmptyProject", "Always start with empty project"));
    auto app = application();
    m_alwaysStartEmpty->SetValue(app && app->getAlwaysStartEmptyProject());
    if (panel->GetSizer()) panel->GetSizer()->Add(m_alwaysStartEmpty, 0, wxEXPAND | wxALL, 20);
}

void CNewProjectWizard::createAspectPage() {
    m_aspectPage = createPage("med.NewProjectWizard.2", "med_CNewProjectWizardSelectAspect",
                              localizeWx("med.CNewProjectWizard.aspectpage.firsttitle", "Create new project"),
                              localizeWx("med.CNewProjectWizard.aspectpage.secondtitle",
                                         "Please select the desired aspect ratio for your project."),
                              "48x48_top_size.png", true);
    const std::pair<const char*, const char*> toggles[] = {{"WidescreenAspectRadio", "125x125_size_16_9.png"},
                                                           {"NormalAspectRadio", "125x125_size_4_3.png"}};
    for (const auto& [name, bitmap] : toggles) {
        auto* toggle = dynamic_cast<CLabeledBitmapToggleButton*>(m_aspectPage->FindWindow(name));
        // The toggles come from the layout and are not made here, so a missing one is an error of
        // the layout and stops the building of the wizard.
        if (!toggle) throw CError(CError::kMissingResource, wxString("The layout med.NewProjectWizard.2 has no ") + name + ".");
        const wxSize side = scaleSizeForDpi(wxSize(200, 200));
        toggle->SetMinSize(side);
        toggle->SetMaxSize(side);
        toggle->SetSize(side);
        if (SkinEntry icon = skinEntry(bitmap))
            toggle->setStateSkinIcon(0, icon, scalePointForDpi(wxPoint(5, 30)), wxALIGN_CENTER_HORIZONTAL);
    }
}

// Fills the second copy of the start page's layout. Which buttons appear is settled once, while
// the pages are built: a theme update that becomes pending later adds no button here, though
// updateServiceBadge does count it.
void CNewProjectWizard::createServicePage() {
    m_servicePage = createPage("med.NewProjectWizard.1", "med_CNewProjectWizardSelectService",
                               localizeWx("med.CNewProjectWizard.servicepage.firsttitle", "Service"),
                               localizeWx("med.CNewProjectWizard.servicepage.secondtitle",
                                          "Please select your desired service option."),
                               "48x48_top_service.png", false);
    wxWindow* content = m_servicePage->FindWindow("ContentPanel");
    if (!content) throw CError(CError::kMissingResource, "The layout med.NewProjectWizard.1 has no ContentPanel.");
    auto app = application();
    auto manager = app ? app->getInternetManager() : nullptr;

    // Tells whether the updates channel is enabled, not whether there are messages. An enabled
    // channel with no messages still gets a third column and the fallback button, with a badge of
    // 0.
    bool hasCount = false;
    int count = 0;
    if (manager && manager->isChannelEnabled(vesk::String("-updates-"))) {
        hasCount = true;
        count = manager->getInAppMessageCount();
    }
    if (auto* grid = dynamic_cast<wxGridSizer*>(content->GetSizer())) grid->SetCols(hasCount ? 3 : 2);
    auto add = [&](wxWindow* button) {
        if (content->GetSizer()) content->GetSizer()->Add(button, 0, wxEXPAND);
    };
    add(createChoiceButton(content, kMarketplaceId, inetText(22), "125x125_marketplace.png", false));
    add(createChoiceButton(content, kMoreDownloadsId, inetText(21), "125x125_more_downloads.png", false));
    if (hasCount) {
        bool updateExists = false;
        for (int i = 0; i < count; ++i) {
            // Only messages of type 2 get a button. With types 2, 1, 2 and an empty text on the
            // last, one button is made, for message 0. If the only message of type 2 has no text,
            // the fallback button stands in for it, and its badge is 1 because updateExists is
            // already set.
            if (manager->getInAppMessageType(i) != 2) continue;
            updateExists = true;
            const wxString text = toWx(manager->getInAppMessageText(i));
            if (text.empty()) continue;
            // The message's index is carried in the button's id, and onUpdateMessage subtracts the
            // base to get it back. Skipped messages therefore leave gaps in the ids.
            m_updateButtons.push_back(
                createChoiceButton(content, kFirstUpdateMessageId + i, text, "125x125_update.png", true));
        }
        if (m_updateButtons.empty())
            m_updateButtons.push_back(
                createChoiceButton(content, kFallbackUpdateId, inetText(11), "125x125_update.png", true));
        for (CLabeledBitmapButton* button : m_updateButtons) {
            // All the buttons share one value: each shows 1 as soon as one update exists, so two
            // update buttons add 2 to the service badge.
            button->setBadgeCount(updateExists ? 1 : 0);
            add(button);
        }
    }
    m_problemReportButton = createChoiceButton(content, kProblemReportId, inetText(17), "125x125_problemreport.png", true);
    m_problemReportButton->setBadgeCount(app && app->hasPendingProblemReport() ? 1 : 0);
    add(m_problemReportButton);
    if (app && app->hasPendingThemeUpdate()) {
        m_themeUpdateButton =
            createChoiceButton(content, kThemeUpdateId, localizeWx("med.CNewProject.ThemeUpdate.title", "Theme Update"),
                               "125x125_theme_update.png", true, wxPoint(16, 10));
        m_themeUpdateButton->setBadgeCount(1);
        add(m_themeUpdateButton);
    }
}

// Null before the aspect page is built or when the named window is not a toggle button, so callers
// test the result.
common::components::wx::CBitmapToggleButton* CNewProjectWizard::aspectToggle(const char* name) const {
    return m_aspectPage ? dynamic_cast<common::components::wx::CBitmapToggleButton*>(m_aspectPage->FindWindow(name))
                        : nullptr;
}

// Returns 0 when the wizard was cancelled or not shown, 1 for a new project, simple or not, and 2
// when an existing file was chosen. createPages must have run before, as the first page is taken
// from its members.
int CNewProjectWizard::runWizard(bool cancelDisabled, bool startAtAspectPage, bool forced) {
    auto app = application();
    const bool wide = !app || app->getAspectMode() == 1;
    if (auto* toggle = aspectToggle("WidescreenAspectRadio")) toggle->SetValue(wide);
    if (auto* toggle = aspectToggle("NormalAspectRadio")) toggle->SetValue(!wide);
    setCancelDisabled(cancelDisabled);
    updateServiceBadge();
    wxWizardPage* first = nullptr;
    if (startAtAspectPage) {
        first = m_aspectPage;
        // No start page button is pressed on this path, so the kind is set here; finishing would
        // otherwise return whatever was left from before.
        m_resultKind = 1;
    } else {
        // The checkbox skips the wizard altogether, unless the caller forces it. Starting at the
        // aspect page never looks at it.
        if (!forced && m_alwaysStartEmpty && m_alwaysStartEmpty->IsChecked()) return 0;
        setNextDisabled(true);
        setBackDisabled(true);
        first = m_startPage;
        m_resultKind = 0;
    }
    // At start the main window reaches the window manager after the wizard and is put over it: for a
    // moment the wizard comes back on top whenever its owner is made active.
    wxWindow* owner = GetParent();
    const auto shown = std::chrono::steady_clock::now();
    auto raise = [this, shown](wxActivateEvent& event) {
        event.Skip();
        if (!event.GetActive() || std::chrono::steady_clock::now() - shown > std::chrono::seconds(2)) return;
        // Raising waits until the activation has been handled. The wizard may have been closed by
        // then, hence the test for IsShown.
        CallAfter([this] {
            if (!IsShown()) return;
            Raise();
            SetFocus();
        });
    };
    if (owner) owner->Bind(wxEVT_ACTIVATE, raise);
    const bool finished = RunWizard(first);
    // wxWidgets finds a bound functor by its address, so the very same raise object has to be
    // passed. Left bound, it would call into the wizard after its end.
    if (owner) owner->Unbind(wxEVT_ACTIVATE, raise);
    return finished ? m_resultKind : 0;
}

// 1 for widescreen and 2 for normal; a missing toggle counts as normal.
int CNewProjectWizard::getAspectRatio() const {
    auto* wide = aspectToggle("WidescreenAspectRadio");
    return wide && wide->GetValue() ? 1 : 2;
}

// Adds up the badges of the service page. A pending report, two update buttons showing 1 each and
// a pending theme update give 4. The theme update is read from the application, not from its
// button, so callers must change the other badges before calling this.
void CNewProjectWizard::updateServiceBadge() {
    if (!m_serviceButton) return;
    int count = m_problemReportButton ? m_problemReportButton->getBadgeCount() : 0;
    for (CLabeledBitmapButton* button : m_updateButtons) count += button->getBadgeCount();
    auto app = application();
    if (app && app->hasPendingThemeUpdate()) ++count;
    m_serviceButton->setBadgeCount(count);
    m_serviceButton->Refresh();
}

void CNewProjectWizard::storeCheckBox() {
    if (auto app = application()) app->setAlwaysStartEmptyProject(m_alwaysStartEmpty && m_alwaysStartEmpty->IsChecked());
}

// Follows the link as it stands now, so a handler has to call setNext first. Without a current
// page nothing happens.
void CNewProjectWizard::showNextPage() {
    if (wxWizardPage* page = GetCurrentPage()) showPage(page->GetNext(), true);
}

void CNewProjectWizard::onNewProject(wxCommandEvent&) {
    storeCheckBox();
    // Set on each press, since an earlier visit to another branch, followed by Back, has left the
    // link pointing there.
    m_startPage->setNext(m_aspectPage);
    m_resultKind = 1;
    showNextPage();
}

// Returns the same kind as onNewProject; the difference lies in the pages that follow, which write
// to the shared result.
void CNewProjectWizard::onNewSimpleProject(wxCommandEvent&) {
    storeCheckBox();
    m_startPage->setNext(m_themePage);
    m_resultKind = 1;
    showNextPage();
}

vesk::P<vesk::IArray> CNewProjectWizard::showOpenProjectDialog() {
    vesk::P<vesk::IArray> chosen;
    if (auto app = application())
        app->showFileDialog(chosen, this, wxString(), m_wildcard, m_extensions, false, 0, "loadProject");
    return chosen;
}

void CNewProjectWizard::onExistingProject(wxCommandEvent&) {
    storeCheckBox();
    m_resultKind = 2;
    vesk::P<vesk::IArray> chosen = showOpenProjectDialog();
    if (!chosen || chosen->getSize() < 1) return;
    // Anything in the array that is not a URI is ignored, and the wizard stays open just as after
    // a cancelled dialog.
    const auto* uri = dynamic_cast<const vesk::IURI*>(chosen->get(0));
    if (!uri) return;
    m_projectFile = toWx(vesk::pathFromURI(uri, false));
    // EndModal is only valid while the dialog runs modally; otherwise the return code alone is
    // set. wxID_OK makes RunWizard return true, so runWizard passes on the 2 set above.
    if (IsModal())
        EndModal(wxID_OK);
    else
        SetReturnCode(wxID_OK);
}

void CNewProjectWizard::onService(wxCommandEvent&) {
    if (auto app = application()) app->setServicePageShown(true);
    m_startPage->setNext(m_servicePage);
    m_resultKind = 1;
    showNextPage();
}

// An empty string stands for no download, and a missing application gives the same, so
// onThemeUpdate has a single case to test.
wxString CNewProjectWizard::downloadThemeUpdate() {
    auto app = application();
    return app ? downloadTheme(*app, this) : wxString();
}

void CNewProjectWizard::showThemeUpdateMessage(const wxString& text, const wxString& caption) {
    showMessageBox(text, caption, wxOK | wxICON_INFORMATION | wxCENTRE, this);
}

void CNewProjectWizard::onThemeUpdate(wxCommandEvent&) {
    auto app = application();
    if (app) app->setPendingThemeUpdate(false);
    if (downloadThemeUpdate().empty()) return;
    if (m_result) m_result->setThemeDownloaded(true);
    // Counted down by one and never below zero: 3 becomes 2, and 0 stays 0.
    if (m_serviceButton) m_serviceButton->setBadgeCount(std::max(0, m_serviceButton->getBadgeCount() - 1));
    showThemeUpdateMessage(localizeWx("med.CNewProject.ThemeUpdate.message", "The download was finished successfully."),
                           localizeWx("med.CNewProject.ThemeUpdate.title", "Theme Update"));
}

void CNewProjectWizard::onServiceButton(wxCommandEvent& event) {
    const int64_t now = currentTickCount();
    // Drops a click that comes within 999 ms of the last accepted one, on whichever service
    // button. Dropped clicks do not restart the wait: of clicks at 0, 400, 800 and 1200 ms the
    // first and the last get through.
    if (now - m_lastServiceClick <= 999) return;
    m_lastServiceClick = now;
    auto app = application();
    auto manager = app ? app->getInternetManager() : nullptr;
    switch (event.GetId()) {
        case kProblemReportId:
            // The flag and the button's badge are cleared before the report is sent, and the total
            // is rebuilt after the badge, because updateServiceBadge sums what the buttons show.
            if (app) app->setPendingProblemReport(false);
            if (m_problemReportButton) m_problemReportButton->setBadgeCount(0);
            updateServiceBadge();
            if (app) app->sendProblemReport();
            break;
        case kMoreDownloadsId:
            if (manager) manager->openLink(16, vesk::String("x-pos=service_menu"));
            break;
        default:
            // The remaining ids of the range map to the manager's menu items by their distance
            // from the first id, so the id constants have to keep that spacing.
            if (manager) manager->processMenuItem(event.GetId() - kFirstServiceButtonId);
            break;
    }
}

void CNewProjectWizard::onUpdateMessage(wxCommandEvent& event) {
    auto app = application();
    if (auto manager = app ? app->getInternetManager() : nullptr)
        manager->processInAppMessage(event.GetId() - kFirstUpdateMessageId);
}

void CNewProjectWizard::onWizardCancel(wxWizardEvent& event) {
    // The choice buttons store the checkbox as well; doing it here too makes a tick count when the
    // user just closes the wizard.
    storeCheckBox();
    event.Skip();
}

void CNewProjectWizard::onWizardHelp(wxWizardEvent& event) {
    wxString topic;
    // The pages come from two separate classes with a help id of their own. A page of neither kind
    // leaves the topic empty and opens no help.
    if (auto* page = dynamic_cast<CXrcHelpWizardPage*>(event.GetPage()))
        topic = page->getHelpId();
    else if (auto* simple = dynamic_cast<CNewProjectWizardPage*>(event.GetPage()))
        topic = simple->getHelpId();
    if (auto app = application(); app && !topic.empty()) app->showHelp(topic);
    event.Skip();
}

void CNewProjectWizard::onSize(wxSizeEvent& event) {
    Layout();
    Refresh();
    event.Skip();
}

// Pressing a toggle that is already down would release it. Setting both toggles outright keeps
// exactly one of them down, here and in onNormal.
void CNewProjectWizard::onWidescreen(wxCommandEvent&) {
    if (auto* toggle = aspectToggle("WidescreenAspectRadio")) toggle->SetValue(true);
    if (auto* toggle = aspectToggle("NormalAspectRadio")) toggle->SetValue(false);
}

void CNewProjectWizard::onNormal(wxCommandEvent&) {
    if (auto* toggle = aspectToggle("WidescreenAspectRadio")) toggle->SetValue(false);
    if (auto* toggle = aspectToggle("NormalAspectRadio")) toggle->SetValue(true);
}

void CNewProjectWizard::onPageChanged(wxWizardEvent& event) {
    wxWizardPage* page = event.GetPage();
    // The null test keeps an event without a page from matching while m_servicePage is not built
    // yet. On this page only Back is enabled: its buttons act in place and do not lead on.
    if (page && page == m_servicePage) {
        setCancelDisabled(true);
        setBackDisabled(false);
        setNextDisabled(true);
        return;
    }
    // The start page has neither Next nor Back, and its Cancel button reads Close, as nothing has
    // been begun there that could be cancelled. The other pages have all three, and the label is
    // set back when the user moves on.
    const bool start = page == m_startPage;
    setNextDisabled(start);
    setBackDisabled(start);
    setCancelDisabled(false);
    setCancelLabel(start ? localizeWx("med.CNewProjectWizard.closebutton", "&Close")
                         : localizeWx("med.CNewProjectWizard.cancelbutton", "&Cancel"));
}

}  // namespace med
