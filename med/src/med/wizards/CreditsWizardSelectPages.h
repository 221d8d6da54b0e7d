// The credits wizard's first three pages: where the credits stand, what kind they are, and what lies
// behind them. Each writes its choice into a credits result and shows the choice of one.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include <wx/colour.h>
#include <wx/filename.h>

#include "med/wizards/CreditsWizard.h"

namespace graphics::components {
class CView;
}

class wxCheckBox;
class wxRadioButton;
class wxTextCtrl;

namespace med {

class CDivadAvidavBitmapToggleButton;

class CCreditsWizard::CSelectTypePage : public CXrcHelpWizardPage, public CCreditsWizard::ICreditsWizardPage {
public:
    explicit CSelectTypePage(common::dialog::wx::CWizard* wizard);

    bool isComplete() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;

    CDivadAvidavBitmapToggleButton* getScrollingButton() const { return m_scrolling; }
    CDivadAvidavBitmapToggleButton* getFadingButton() const { return m_fading; }

private:
    CDivadAvidavBitmapToggleButton* m_scrolling = nullptr;
    CDivadAvidavBitmapToggleButton* m_fading = nullptr;
};

class CCreditsWizard::CSelectPositionPage : public CXrcHelpWizardPage, public CCreditsWizard::ICreditsWizardPage {
public:
    explicit CSelectPositionPage(common::dialog::wx::CWizard* wizard);

    bool isComplete() override { return true; }
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;
    bool isEndPosition() const;

    CDivadAvidavBitmapToggleButton* getStartButton() const { return m_start; }
    CDivadAvidavBitmapToggleButton* getEndButton() const { return m_end; }

private:
    CDivadAvidavBitmapToggleButton* m_start = nullptr;
    CDivadAvidavBitmapToggleButton* m_end = nullptr;
};

class CCreditsWizard::CSelectBackgroundPage : public CXrcHelpWizardPage, public CCreditsWizard::ICreditsWizardPage {
public:
    explicit CSelectBackgroundPage(common::dialog::wx::CWizard* wizard);
    ~CSelectBackgroundPage() override;

    wxWizardPage* GetNext() const override;

    bool isComplete() override;
    void storeToResult(CCreditsWizardResult* result) override;
    void loadFromResult(CCreditsWizardResult* result) override;

    int getBackgroundType() const;
    int getScrollDirection() const;
    void setNextPageForType(int type, wxWizardPage* page) { m_nextPages[type] = page; }

    void onBackgroundRadio(wxCommandEvent& event);
    void onScrollRadio(wxCommandEvent& event);
    void onBrowseImage(wxCommandEvent& event);
    void onSelectColour(wxCommandEvent& event);

    // The background of the current choice, 2000 pixels wide; not IsOk for none. A picture is read once
    // per path and kept.
    wxBitmap getBackgroundBitmap(double aspect);
    // A sample credits page on the current background; the old preview fades into it.
    void refreshPreview();
    graphics::components::CView* getPreviewView() const { return m_previewView; }

    // Tests answer the error box themselves.
    using MessagePresenter = std::function<void(const wxString& message, const wxString& caption)>;
    void setMessagePresenter(MessagePresenter presenter) { m_message = std::move(presenter); }

    wxColour getColour() const { return m_colour; }
    wxFileName getPictureFile() const { return m_pictureFile; }
    wxTextCtrl* getImageField() const { return m_imageField; }
    wxCheckBox* getFadeCheckBox() const { return m_fade; }
    wxRadioButton* getRadio(int kind) const { return m_kinds[kind]; }
    wxRadioButton* getScrollRadio(int direction) const { return m_directions[direction]; }

private:
    void queueRadio(wxRadioButton* button);

    std::map<int, wxWizardPage*> m_nextPages;
    wxColour m_colour = *wxBLACK;
    wxFileName m_pictureFile;
    vesk::P<CCreditsWizardResult> m_resultCopy;
    wxRadioButton* m_kinds[4] = {};
    wxRadioButton* m_directions[2] = {};
    wxTextCtrl* m_imageField = nullptr;
    wxCheckBox* m_fade = nullptr;
    MessagePresenter m_message;
    graphics::components::CView* m_previewView = nullptr;
    wxString m_cachedPath;
    std::unique_ptr<wxBitmap> m_cachedBitmap;
    // A store that comes before the loop has handed out a load's queued radio events writes the loaded
    // choice, not the one the buttons still show.
    int m_loadedKind = 3, m_loadedDirection = 0;
    int m_queuedKinds = 0, m_queuedDirections = 0;
};

}  // namespace med
