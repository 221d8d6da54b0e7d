#include "med/wizards/NewProjectWizardSlideshow.h"

#include "med/services/Helpers.h"

namespace med {

wxString CNewProjectWizardSlideshow::getStartPageHelpId() { return "med_CNewProjectWizardSlideshow_firstpage"; }

wxString CNewProjectWizardSlideshow::getStartPageTitle() {
    return localizeWx("med.CNewProjectWizardSlideshow.firstpage.firsttitle", "What would you like to do?");
}

wxString CNewProjectWizardSlideshow::getStartPageDescription() {
    return localizeWx("med.CNewProjectWizardSlideshow.firstpage.secondtitle",
                      "You can choose between creating a new project or opening an existing one.");
}

wxString CNewProjectWizardSlideshow::getNewProjectCaption() {
    return localizeWx("med.CNewProjectWizardSlideshow.newproject", "Create a new slideshow project");
}

wxString CNewProjectWizardSlideshow::getOpenProjectCaption() {
    return localizeWx("med.CNewProjectWizardSlideshow.openexisting", "Open an already created slideshow project");
}

}  // namespace med
