// The slideshow flavour of the new-project wizard, the one the editor window creates: the start page's
// help topic and texts.
#pragma once

#include "med/wizards/NewProjectWizard.h"

namespace med {

class CNewProjectWizardSlideshow : public CNewProjectWizard {
public:
    using CNewProjectWizard::CNewProjectWizard;

    wxString getStartPageHelpId() override;
    wxString getStartPageTitle() override;
    wxString getStartPageDescription() override;
    wxString getNewProjectCaption() override;
    wxString getOpenProjectCaption() override;
};

}  // namespace med
