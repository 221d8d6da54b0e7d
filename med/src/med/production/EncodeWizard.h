// The produce wizard: what to make (file, portal, disc, device), the format and its profile, the quality
// with its size estimate, and the target file; its answers start the production.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include <wx/bitmap.h>
#include <wx/clntdata.h>
#include <wx/filename.h>
#include <wx/string.h>

#include "med/services/AnvilHandler.h"
#include "med/production/BitrateCalculator.h"
#include "med/production/CommandLineProduction.h"
#include "med/services/MediaFormats.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

class wxSlider;
class wxTextCtrl;
class wxCheckBox;
class wxComboBox;
class wxToggleButton;

namespace graphics::components {
class CAnimationControl;
}

namespace common::components::wx {
class CQualityBitmapGauge;
}

namespace med {

// Only pointers to this class and the next one appear below, so a declaration is enough here. A
// source file that calls their methods or passes them on as a wxWindow pointer needs the full
// definitions.
class CEncodeFormatList;
class CEncodeFormatProfileList;

// The answers as a caller of the production reads them, with no wx window class among its bases.
// Code that holds just this pointer therefore reaches the window's own deletion through destroy().
class IEncodeWizard {
public:
    virtual ~IEncodeWizard() = default;
    virtual void createPages() = 0;
    virtual bool runWizard() = 0;
    virtual vesk::P<CBitrateCalculatorResult> getBitrateResult() = 0;
    virtual vesk::P<profile::IMediaFormat> getFormat() = 0;
    virtual vesk::P<profile::IProfile> getProfile() = 0;
    virtual wxString getTargetFile() = 0;
    virtual wxFileName getTargetFolder() = 0;
    virtual int getDriveIndex() = 0;
    virtual double getWriteSpeed() = 0;
    virtual double getQuality() = 0;
    virtual bool isDvd() = 0;
    virtual bool isBluray() = 0;
    virtual bool isBluray720() = 0;
    virtual bool isFolderOutput() = 0;
    virtual bool isPal() = 0;
    virtual bool hasMenu() = 0;
    virtual wxString getDiscLabel() = 0;
    virtual bool isPortalUpload() = 0;
    virtual wxString getReservedText1() = 0;
    virtual wxString getReservedText2() = 0;
    virtual wxString getPortalTitle() = 0;
    virtual wxString getPortalDescription() = 0;
    virtual wxString getPortalKeywords() = 0;
    virtual int64_t getEstimatedSize() = 0;
    virtual void destroy() = 0;
};

// The class overrides every method of IEncodeWizard but adds three pure ones of its own, so only a
// derived wizard can be created. Its base pointers may differ in address, so convert between them
// with C++ casts and never through a void pointer.
class CNewEncodeWizard : public CDivadAvidavWizard, public IEncodeWizard, public IAnvilHandler::IAnvilListener {
public:
    // Declared here and defined after the wizard. Up to that point only pointers and references to
    // it can be used.
    class CSpeedComboClientData;
    // Unscoped, so the values turn into int by themselves where wx takes a window id. The values
    // from 6255 to 6259 are all taken, so a new one must avoid that run as well as 6263.
    enum {
        kDriveStatusEvent = 6263,
        kWizardId = 6259,
        kCreateFile = 6255,
        kCreatePortal = 6256,
        kBurnDisc = 6257,
        kCreateDevice = 6258
    };
    // Answers as a message box would: wxID_OK, wxID_YES or wxID_NO.
    using MessagePresenter = std::function<int(const wxString& title, const wxString& message, long style)>;

    CNewEncodeWizard(wxWindow* parent, double duration);
    ~CNewEncodeWizard() override;

    void createPages() override;
    bool runWizard() override;
    vesk::P<CBitrateCalculatorResult> getBitrateResult() override;
    // Gives out the member as it stands, without checking that the user has already chosen. The
    // same holds for the other getters written inline here, so their answers count only after the
    // matching page was dealt with.
    vesk::P<profile::IMediaFormat> getFormat() override { return m_format; }
    vesk::P<profile::IProfile> getProfile() override { return m_profile; }
    wxString getTargetFile() override;
    wxFileName getTargetFolder() override;
    int getDriveIndex() override;
    double getWriteSpeed() override;
    double getQuality() override;
    // DVD and Blu-ray are two separate flags, not one choice: both start false, and the type does
    // not stop both from being true. Code that changes one has to think of the other.
    bool isDvd() override { return m_dvd; }
    bool isBluray() override { return m_bluray; }
    bool isBluray720() override;
    bool isFolderOutput() override { return m_folderOutput; }
    bool isPal() override;
    bool hasMenu() override;
    wxString getDiscLabel() override;
    bool isPortalUpload() override;
    wxString getReservedText1() override { return wxString(); }
    wxString getReservedText2() override { return wxString(); }
    wxString getPortalTitle() override;
    wxString getPortalDescription() override;
    wxString getPortalKeywords() override;
    // 64 bits because a signed 32-bit number ends at 2,147,483,647, less than half of a 4.7 GB
    // disc. It reads 0 until an estimate has been stored.
    int64_t getEstimatedSize() override { return m_estimatedSize; }
    // wx puts off deleting a top-level window until its pending events are handled, so a handler
    // that is still running can finish. Don't use the pointer after this call.
    void destroy() override { Destroy(); }

    // This and the next two are pure here, so the constructor and destructor of this class must
    // not call them, even indirectly: the derived part does not exist at that time. Work that
    // needs them belongs in a later call such as createPages().
    virtual wxString getDefaultTargetFile() = 0;
    virtual wxString getDefaultDiscFolder() = 0;
    virtual std::map<wxString, wxString> createTexts() = 0;

    // What the production reads (the project's file, the time line's media): the target may be none of them.
    void setProductionInputs(SProductionInputs inputs) { m_inputs = std::move(inputs); }
    // Tests answer the wizard's questions themselves.
    void setMessagePresenter(MessagePresenter presenter) { m_presenter = std::move(presenter); }
    // The controls and pages handed out from here on are plain pointers that start as null. A
    // caller must neither delete them nor keep them beyond the wizard's life.
    CEncodeFormatList* getFormatList() const { return m_formatList; }
    CEncodeFormatProfileList* getProfileList() const { return m_profileList; }
    common::components::wx::CQualityBitmapGauge* getQualityGauge() const { return m_gauge; }
    CXrcHelpWizardPage* getModePage() const { return m_modePage; }
    CXrcHelpWizardPage* getFormatPage() const { return m_formatPage; }
    CXrcHelpWizardPage* getQualityPage() const { return m_qualityPage; }
    CXrcHelpWizardPage* getTargetPage() const { return m_targetPage; }
    bool isSignedIn() const { return m_signedIn; }
    double getDuration() const { return m_duration; }
    // The checks of leaving a page forward; false vetoes.
    bool checkFormatPage();
    bool checkTargetFile();
    void enterTargetPage();
    void updateQualityPage();
    void chooseMode(int mode);

    // ---- the disc pages
    void driveChanged(int drive) override;
    // wx calls this before it searches the event tables, so an event that is not passed on to the
    // base version reaches no table handler. Buttons and page changes depend on that passing on.
    bool ProcessEvent(wxEvent& event) override;
    // The drive handler's state of the selected drive, as the burner page shows it.
    void pollDrive(int drive);
    void enterBurnerPage();
    void enterDiscTitlePage();
    bool checkBurnerPage();
    bool checkFolderPage();
    bool checkDiscTitlePage();
    void fillSpeeds(int drive);
    void pressNormButton(const wxString& name);
    // The user's telephone calling code (0 when unknown); tests give their own.
    void setCountryCodeSource(std::function<int()> source) { m_countryCode = std::move(source); }
    // The free bytes of the program's temporary folder, false when unknown; tests give their own.
    void setTempSpaceSource(std::function<bool(uint64_t&)> source) { m_tempSpace = std::move(source); }
    CXrcHelpWizardPage* getNormPage() const { return m_normPage; }
    CXrcHelpWizardPage* getBurnerPage() const { return m_burnerPage; }
    CXrcHelpWizardPage* getFolderPage() const { return m_folderPage; }
    CXrcHelpWizardPage* getDiscTitlePage() const { return m_discTitlePage; }
    graphics::components::CAnimationControl* getDriveAnimation() const { return m_driveAnimation; }
    wxString getDriveAnimationName() const { return m_driveAnimationName; }

    // The flag is inherited, not declared in this class.
    bool isNextDisabled() const { return m_nextDisabled; }

protected:
    // wx sends this before the page is left, and here the event can still be vetoed. It comes for
    // Back as well as Next, so a check meant for going forward has to look at the event's
    // direction.
    void onPageChanging(wxWizardEvent& event) override;
    // Sent when the new page is already showing, so it is too late for a veto.
    void onPageChanged(wxWizardEvent& event) override;
    // Next follows the wizard's own switch (off on the mode page until a mode is chosen), which the
    // pages' update would otherwise turn back on.
    void onUpdateNextUI(wxUpdateUIEvent& event) override;

private:
    CXrcHelpWizardPage* addPage(const wxString& xrcName, int proportion, const wxString& helpTopic,
                                const wxString& title, const wxString& description, const wxString& headerBitmap);
    // The first four texts are all const char pointers in the order key, text, key, text. The
    // compiler does not notice when two of them are swapped.
    int message(const char* titleKey, const char* title, const char* messageKey, const char* text, long style,
                const wxString& placeholder = wxString(), const wxString& value = wxString());
    bool signIn();
    vesk::P<CBitrateCalculator> makeCalculator();
    void onModeButton(wxCommandEvent& event);
    void onFinished(wxWizardEvent& event);
    void onHelpEvent(wxWizardEvent& event);
    void onSelectFile(wxCommandEvent& event);
    // Being const, it cannot look up m_texts with operator[], which would insert an empty entry
    // for an unknown key.
    wxString text(const wxString& key) const;
    void resetState();
    IAnvilHandler* anvil() const;
    bool checkFolder(const wxString& folder);
    bool refuseAnInput(const wxString& target);
    bool discPresent();
    void createDiscPages();
    void onNormButton(wxCommandEvent& event);

    // The one plain number here without a starting value: it is indeterminate until the
    // constructor sets it.
    double m_duration;
    vesk::P<profile::IMediaFormat> m_format;
    vesk::P<profile::IProfile> m_profile;
    std::map<wxString, wxString> m_texts;
    CXrcHelpWizardPage *m_modePage = nullptr, *m_formatPage = nullptr, *m_qualityPage = nullptr,
                                *m_targetPage = nullptr;
    CEncodeFormatList* m_formatList = nullptr;
    CEncodeFormatProfileList* m_profileList = nullptr;
    common::components::wx::CQualityBitmapGauge* m_gauge = nullptr;
    int64_t m_estimatedSize = 0;
    bool m_signedIn = false;
    bool m_dvd = false, m_bluray = false;
    // An empty std::function throws std::bad_function_call when called, so test it first wherever
    // it may not have been set. This goes for m_countryCode and m_tempSpace too.
    MessagePresenter m_presenter;
    CXrcHelpWizardPage *m_normPage = nullptr, *m_burnerPage = nullptr, *m_folderPage = nullptr,
                                *m_discTitlePage = nullptr;
    graphics::components::CAnimationControl* m_driveAnimation = nullptr;
    wxString m_driveAnimationName;
    int m_lastDriveStatus = 3;
    // No drive has the index -1, so a comparison with a real one, such as 0, finds a difference
    // the first time.
    int m_lastDriveIndex = -1;
    bool m_folderOutput = false;
    bool m_listening = false;
    std::function<int()> m_countryCode;
    // The norm tiles' pictures, as they stand and framed for the chosen one.
    wxBitmap m_normTiles[3], m_chosenNormTiles[3];
    // The returned bool keeps an unknown amount apart from a known 0 bytes. After false, the
    // number means nothing.
    std::function<bool(uint64_t&)> m_tempSpace;
    // setProductionInputs replaces the whole set and merges nothing, so each call must bring the
    // complete inputs.
    SProductionInputs m_inputs;
};

// Lets a combo box entry carry its speed as a number beside the label. A wx control that is given
// such an object as client object owns and deletes it, so each entry needs its own, made with new.
class CNewEncodeWizard::CSpeedComboClientData : public wxClientData {
public:
    explicit CSpeedComboClientData(double speed) : m_speed(speed) {}
    double getSpeed() const { return m_speed; }

private:
    double m_speed;
};

// Supplies the three methods left pure in the base and adds no state, which makes it a wizard that
// can be created. Another kind of project would need the same three.
class CNewSlideshowEncodeWizard : public CNewEncodeWizard {
public:
    CNewSlideshowEncodeWizard(wxWindow* parent, double duration) : CNewEncodeWizard(parent, duration) {}
    wxString getDefaultTargetFile() override;
    wxString getDefaultDiscFolder() override;
    std::map<wxString, wxString> createTexts() override;
};

}  // namespace med
