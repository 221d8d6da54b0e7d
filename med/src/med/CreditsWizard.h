// The credits wizard's shared parts: the movie preview it hands to its editor pages and the interface
// every credits page implements besides being a wizard page.
#pragma once

#include <wx/bitmap.h>

#include "med/CreditsWizardResult.h"
#include "med/DivadAvidavWizard.h"

namespace med {

// The editor window's movie: its length and its picture at a time.
class ICreditsWizardImagePreviewListener {
public:
    virtual ~ICreditsWizardImagePreviewListener() = default;
    virtual double getMovieLength() = 0;
    // A new bitmap owned by the caller, or null.
    virtual wxBitmap* getMoviePicture(double seconds) = 0;
};

class CCreditsWizard : public CDivadAvidavWizard {
public:
    class ICreditsWizardPage {
    public:
        virtual ~ICreditsWizardPage() = default;
        virtual bool isComplete() = 0;
        virtual void storeToResult(CCreditsWizardResult* result) = 0;
        virtual void loadFromResult(CCreditsWizardResult* result) = 0;
    };
    class CEditFadingPage;
};

}  // namespace med
