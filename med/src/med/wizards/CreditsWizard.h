// The credits wizard's shared parts: the movie preview it hands to its editor pages and the interface
// every credits page implements besides being a wizard page.
#pragma once

#include <vector>

#include <wx/bitmap.h>

#include "med/project/CreditsWizardResult.h"
#include "med/controls/DivadAvidavWizard.h"
#include "med/controls/XrcHelpWizardPage.h"

namespace med {

// The editor window's movie: its length and its picture at a time.
class ICreditsWizardImagePreviewListener {
public:
    virtual ~ICreditsWizardImagePreviewListener() = default;
    // In seconds. The fading page also copes with a length that is not finite and then leaves its
    // preview time unlimited.
    virtual double getMovieLength() = 0;
    // A new bitmap owned by the caller, or null.
    virtual wxBitmap* getMoviePicture(double seconds) = 0;
};

// Runs the dialog for creating or editing start or end credits. The page classes are nested and
// only declared here, so each can be defined in a header that includes this one. The preview
// listener is kept as a plain pointer by the fading page and has to outlive the wizard.
class CCreditsWizard : public CDivadAvidavWizard {
public:
    class ICreditsWizardPage {
    public:
        virtual ~ICreditsWizardPage() = default;
        virtual bool isComplete() = 0;
        // Called at page changes too, not just at the end, so it must cope with half-finished
        // input and repeated calls.
        virtual void storeToResult(CCreditsWizardResult* result) = 0;
        // The result may be a temporary one and of a type the page doesn't handle.
        virtual void loadFromResult(CCreditsWizardResult* result) = 0;
    };
    class CEditFadingPage;
    class CSelectPositionPage;
    class CSelectTypePage;
    class CSelectBackgroundPage;
    class CEditScrollingPage;

    enum { kWizardId = 6265 };

    CCreditsWizard(wxWindow* parent, ICreditsWizardImagePreviewListener* preview);
    ~CCreditsWizard() override;

    bool runNew(const vesk::P<CCreditsWizardResult>& startCredits, const vesk::P<CCreditsWizardResult>& endCredits,
                CCreditsWizardResult* result);
    // Returns true only if the user finished. In edit mode a result type other than 0 or 1 returns
    // false without showing the dialog.
    bool runWizard(const vesk::P<CCreditsWizardResult>& startCredits, const vesk::P<CCreditsWizardResult>& endCredits,
                   CCreditsWizardResult* result, bool editMode);

    void onPageChanged(wxWizardEvent& event) override;
    void onPageChanging(wxWizardEvent& event) override;

    const std::vector<ICreditsWizardPage*>& getCreditsPages() const { return m_pages; }
    CSelectPositionPage* getPositionPage() const { return m_pPositionPage; }
    CSelectTypePage* getTypePage() const { return m_pTypePage; }
    CSelectBackgroundPage* getBackgroundPage() const { return m_pBackgroundPage; }
    CEditFadingPage* getFadingPage() const { return m_pFadingPage; }
    CEditScrollingPage* getScrollingPage() const { return m_pScrollingPage; }

private:
    void onHelpEvent(wxWizardEvent& event);
    void storeAll(CCreditsWizardResult* result);
    void loadAll(CCreditsWizardResult* result);

    // The order matters: storing and loading both follow it.
    std::vector<ICreditsWizardPage*> m_pages;
    // The credits that already exist for each position; either may be null.
    vesk::P<CCreditsWizardResult> m_pStartCredits;
    vesk::P<CCreditsWizardResult> m_pEndCredits;
    CSelectPositionPage* m_pPositionPage = nullptr;
    CSelectTypePage* m_pTypePage = nullptr;
    CSelectBackgroundPage* m_pBackgroundPage = nullptr;
    CEditFadingPage* m_pFadingPage = nullptr;
    CEditScrollingPage* m_pScrollingPage = nullptr;
};

}  // namespace med
