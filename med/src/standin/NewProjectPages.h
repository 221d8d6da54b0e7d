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

inline CXrcHelpWizardPage* createSelectThemePage(common::dialog::wx::CWizard* wizard,
                                                 const vesk::P<CNewProjectWizardResult>&) {
    return createSlideshowPage(wizard, "med.NewSimpleProjectWizard.SelectTheme", "med_CNewProjectWizard_CSelectThemePage");
}
inline CXrcHelpWizardPage* createSelectSlideshowPage(common::dialog::wx::CWizard* wizard,
                                                     const vesk::P<CNewProjectWizardResult>&) {
    return createSlideshowPage(wizard, "med.NewSimpleProjectWizard.SelectSlideshow",
                               "med_CNewProjectWizard_CSelectSlideshowPage");
}
inline CXrcHelpWizardPage* createSettingsPage(common::dialog::wx::CWizard* wizard,
                                              const vesk::P<CNewProjectWizardResult>&) {
    return createSlideshowPage(wizard, "med.NewSimpleProjectWizard.Settings", "med_CNewProjectWizard_CSettingsPage");
}

}  // namespace med::standin
