// The slideshow pages of the new-project wizard until their own classes land: plain layout pages with
// the panel names and help topics of the real ones, so the wizard's links and paths hold.
#pragma once

#include "med/NewProjectWizardResult.h"
#include "med/XrcHelpWizardPage.h"

namespace med::standin {

inline CXrcHelpWizardPage* createSlideshowPage(common::dialog::wx::CWizard* wizard, const wxString& panelName,
                                               const wxString& helpId) {
    auto* page = new CXrcHelpWizardPage(wizard, panelName, helpId);
    page->createContent(wxString(), wxString(), wxNullBitmap);
    return page;
}

inline CXrcHelpWizardPage* createSelectElementPage(common::dialog::wx::CWizard* wizard,
                                                   const vesk::P<CNewProjectWizardResult>&) {
    return createSlideshowPage(wizard, "med.NewSimpleProjectWizard.SelectElement",
                               "med_CNewProjectWizard_CSelectElementPage");
}
inline CXrcHelpWizardPage* createPreviewPage(common::dialog::wx::CWizard* wizard,
                                             const vesk::P<CNewProjectWizardResult>&) {
    return createSlideshowPage(wizard, "med.NewSimpleProjectWizard.Preview", "med_CNewProjectWizard_CPreviewPage");
}

}  // namespace med::standin
