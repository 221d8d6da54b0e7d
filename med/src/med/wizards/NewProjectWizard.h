// The wizard a project starts with: a start page of four big choices (a slideshow built step by step,
// an empty project of a chosen aspect ratio, an existing project, the service page), the aspect page, the
// service page of the internet/update library, and the slideshow pages that fill the shared result.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/checkbox.h>

#include "common/components/wx/BitmapButton.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/wizards/NewProjectWizardResult.h"
#include "vesk/Array.h"

namespace med {

class CLabeledBitmapButton;

// An abstract base: the five start page texts are pure virtual, so a derived class has to supply
// them. Virtual calls made while this constructor runs do not reach a derived class, so code that
// needs the texts has to run after construction.
class CNewProjectWizard : public CDivadAvidavWizard {
public:
    static constexpr wxWindowID kWizardId = 6269;
    static constexpr wxWindowID kNewSimpleProjectId = 6270;
    static constexpr wxWindowID kNewProjectId = 6271;
    static constexpr wxWindowID kExistingProjectId = 6272;
    static constexpr wxWindowID kServiceId = 6273;
    static constexpr wxWindowID kThemeUpdateId = 6282;
    // The range spans 101 ids, both ends included. The fallback, problem report, more downloads
    // and marketplace ids below (6294, 6300, 6304, 6305) lie inside it, so a handler bound to the
    // whole range gets their events too and has to tell them apart by id.
    static constexpr wxWindowID kFirstServiceButtonId = 6283;
    static constexpr wxWindowID kLastServiceButtonId = 6383;
    static constexpr wxWindowID kFallbackUpdateId = 6294;
    static constexpr wxWindowID kProblemReportId = 6300;
    static constexpr wxWindowID kMoreDownloadsId = 6304;
    static constexpr wxWindowID kMarketplaceId = 6305;
    // Eleven ids, both ends included, starting 10000 above kFirstServiceButtonId (6283 + 10000 =
    // 16283), so the two ranges cannot meet.
    static constexpr wxWindowID kFirstUpdateMessageId = 16283;
    static constexpr wxWindowID kLastUpdateMessageId = 16293;

    // A nested class may use the wizard's private members. These are only declared here, so code
    // that creates one needs the header that defines it.
    class CPreviewPage;
    class CSelectElementPage;

    // The simple page of the start, aspect and service choices: plain links and a fixed Next switch.
    class CNewProjectWizardPage : public common::dialog::wx::CWizardPageBase {
    public:
        CNewProjectWizardPage(CNewProjectWizard* wizard, const wxString& panelName, const wxString& helpTopic,
                              bool nextEnabled);

        // wxWizard asks the page itself for its neighbours: null here means there is no way back,
        // and a null GetNext marks the last page. The links therefore have to be set before the
        // page is shown.
        wxWizardPage* GetPrev() const override { return m_prev; }
        wxWizardPage* GetNext() const override { return m_next; }
        void setPrev(wxWizardPage* page) override { m_prev = page; }
        void setNext(wxWizardPage* page) override { m_next = page; }
        bool isNextEnabled() override { return m_nextEnabled; }

        wxString getHelpId() const { return m_helpTopic; }
        const wxString& getPanelName() const { return m_panelName; }

    private:
        wxWizardPage* m_next = nullptr;
        wxWizardPage* m_prev = nullptr;
        // Has no default value, unlike the links above, so the constructor has to set it.
        bool m_nextEnabled;
        wxString m_panelName;
        wxString m_helpTopic;
    };

    // The slideshow pages.
    class CSelectThemePage;
    class CSelectSlideshowPage;
    class CSettingsPage;

    CNewProjectWizard(wxWindow* parent, const wxArrayString& extensions, const wxString& wildcard,
                      const vesk::P<CNewProjectWizardResult>& result);
    ~CNewProjectWizard() override;

    // The flavour's texts of the start page.
    virtual wxString getStartPageHelpId() = 0;
    virtual wxString getStartPageTitle() = 0;
    virtual wxString getStartPageDescription() = 0;
    virtual wxString getNewProjectCaption() = 0;
    virtual wxString getOpenProjectCaption() = 0;

    virtual void createPages();
    // 0 nothing chosen, 1 a new project, 2 open the existing project of getProjectFile.
    virtual int runWizard(bool cancelDisabled, bool startAtAspectPage, bool forced);
    // 1 16:9, 2 4:3.
    virtual int getAspectRatio() const;
    virtual wxString getProjectFile() const { return m_projectFile; }

    void onPageChanged(wxWizardEvent& event) override;
    void updateServiceBadge();

    CNewProjectWizardPage* getStartPage() const { return m_startPage; }
    CNewProjectWizardPage* getAspectPage() const { return m_aspectPage; }
    CNewProjectWizardPage* getServicePage() const { return m_servicePage; }
    // The slideshow pages are handed out as their common base. The pointers start as null, so they
    // are of use only once the pages exist.
    common::dialog::wx::CWizardPageBase* getThemePage() const { return m_themePage; }
    common::dialog::wx::CWizardPageBase* getSlideshowModePage() const { return m_slideshowModePage; }
    common::dialog::wx::CWizardPageBase* getPicturesPage() const { return m_picturesPage; }
    common::dialog::wx::CWizardPageBase* getSettingsPage() const { return m_settingsPage; }
    common::dialog::wx::CWizardPageBase* getPreviewPage() const { return m_previewPage; }
    CLabeledBitmapButton* getServiceButton() const { return m_serviceButton; }
    // Refers to the wizard's own list: it must not outlive the wizard, and adding buttons while a
    // caller iterates can invalidate the iterators.
    const std::vector<CLabeledBitmapButton*>& getUpdateButtons() const { return m_updateButtons; }
    CLabeledBitmapButton* getProblemReportButton() const { return m_problemReportButton; }
    CLabeledBitmapButton* getThemeUpdateButton() const { return m_themeUpdateButton; }
    wxCheckBox* getAlwaysStartEmptyCheckBox() const { return m_alwaysStartEmpty; }
    int getResultKind() const { return m_resultKind; }
    const vesk::P<CNewProjectWizardResult>& getResult() const { return m_result; }

protected:
    // Milliseconds of a monotonic clock; the click guard counts on it.
    virtual int64_t currentTickCount() const;
    // The open-project file dialog; the chosen files' URIs (empty when cancelled).
    virtual vesk::P<vesk::IArray> showOpenProjectDialog();
    // Downloads and installs the pending theme update; the installed theme's name, or empty.
    virtual wxString downloadThemeUpdate();
    virtual void showThemeUpdateMessage(const wxString& text, const wxString& caption);
    // Stamps the present time as if a service click had just happened. At a clock value of 5000,
    // m_lastServiceClick becomes 5000 whatever it held before.
    void restartClickGuard() { m_lastServiceClick = currentTickCount(); }

private:
    CNewProjectWizardPage* createPage(const wxString& panelName, const wxString& helpTopic, const wxString& title,
                                      const wxString& description, const wxString& headerBitmap, bool nextEnabled);
    CLabeledBitmapButton* createChoiceButton(wxWindow* parent, wxWindowID id, const wxString& caption,
                                             const wxString& bitmap, bool withNotification,
                                             const wxPoint& notificationOffset = wxPoint(17, 7));
    void createStartPage();
    void createAspectPage();
    void createServicePage();
    common::components::wx::CBitmapToggleButton* aspectToggle(const char* name) const;
    void storeCheckBox();
    void showNextPage();

    void onNewProject(wxCommandEvent& event);
    void onNewSimpleProject(wxCommandEvent& event);
    void onExistingProject(wxCommandEvent& event);
    void onService(wxCommandEvent& event);
    void onThemeUpdate(wxCommandEvent& event);
    void onServiceButton(wxCommandEvent& event);
    void onUpdateMessage(wxCommandEvent& event);
    void onWizardCancel(wxWizardEvent& event);
    void onWizardHelp(wxWizardEvent& event);
    void onSize(wxSizeEvent& event);
    void onWidescreen(wxCommandEvent& event);
    void onNormal(wxCommandEvent& event);

    // Raw pointers without ownership: wxWidgets destroys child windows together with their parent,
    // so the pages must not be deleted through these.
    CNewProjectWizardPage* m_startPage = nullptr;
    CNewProjectWizardPage* m_aspectPage = nullptr;
    CNewProjectWizardPage* m_servicePage = nullptr;
    // The starting 0 equals runWizard's code for nothing chosen.
    int m_resultKind = 0;
    std::vector<wxWindow*> m_pageList;
    wxArrayString m_extensions;
    wxString m_wildcard;
    int64_t m_lastServiceClick = 0;
    wxCheckBox* m_alwaysStartEmpty = nullptr;
    CLabeledBitmapButton* m_serviceButton = nullptr;
    std::vector<CLabeledBitmapButton*> m_updateButtons;
    CLabeledBitmapButton* m_problemReportButton = nullptr;
    CLabeledBitmapButton* m_themeUpdateButton = nullptr;
    // Separate from the project file inside m_result: the preview page stores the path it has
    // written there, not in this string.
    wxString m_projectFile;
    // The preview page holds such a pointer too: it reads tracks and pictures through it and sets
    // the random seed and the project file.
    vesk::P<CNewProjectWizardResult> m_result;
    common::dialog::wx::CWizardPageBase* m_themePage = nullptr;
    common::dialog::wx::CWizardPageBase* m_slideshowModePage = nullptr;
    common::dialog::wx::CWizardPageBase* m_picturesPage = nullptr;
    common::dialog::wx::CWizardPageBase* m_settingsPage = nullptr;
    common::dialog::wx::CWizardPageBase* m_previewPage = nullptr;
};

}  // namespace med
