/*
 * Builds the dialog shown after a successful production and reports which next step the user
 * picked. The dialog's frame comes from the XRC resource, and the buttons are made from one table
 * that ties a window id to a step code, a label and a picture. A click is looked up in that same
 * table and stored before the modal loop ends, so runModal can hand the code to its caller.
 * Carrying out the chosen step is left to that caller. Help requests from the graphic editor are
 * passed on to the application at the end.
 */
#include "med/production/FinishedEncodingDialog.h"

#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/ElementDialogSupport.h"
#include "med/controls/EditorButtons.h"

namespace med {

namespace {

// One row per button: code is what runModal returns, id ties the click back to the row, key and
// text give the translated label with its English fallback, and picture names the skin bitmap.
struct Step {
    int code;
    int id;
    const char* key;
    const char* text;
    const char* picture;
};

// The row order is the order of the buttons in the grid; the codes do not follow it. Codes must
// match the meanings listed at runModal, and code 5 is tested by value in the constructor.
const Step kSteps[] = {
    {4, CFinishedEncodingDialog::kPlayFileId, "med.CFinishedEncodingDialog.playfile", "Play created video",
     "125x125_finishedEncoding_play_produced_file.png"},
    {3, CFinishedEncodingDialog::kOpenFolderId, "med.CFinishedEncodingDialog.openfolder", "Open the target folder",
     "125x125_finishedEncoding_open_folder.png"},
    {5, CFinishedEncodingDialog::kOpenBrowserId, "med.CFinishedEncodingDialog.openbrowser",
     "Open uploaded url in browser", "125x125_finishedEncoding_open_url.png"},
    {1, CFinishedEncodingDialog::kNewProjectId, "med.CFinishedEncodingDialog.newproject", "Create a new Project",
     "125x125_finishedEncoding_new_project.png"},
    {2, CFinishedEncodingDialog::kOpenProjectId, "med.CFinishedEncodingDialog.openproject", "Open another project",
     "125x125_finishedEncoding_open_another_project.png"},
};

}  // namespace

CFinishedEncodingDialog::CFinishedEncodingDialog(wxWindow* parent, const wxString& uploadedUrl) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.FinishedEncodingDialog"))
        throw CError(CError::kMissingResource, "med.FinishedEncodingDialog");
    setDialogHeader(this, localizeWx("med.CFinishedEncodingDialog.title1", "Finished encoding"),
                    localizeWx("med.CFinishedEncodingDialog.title2",
                               "The encoding was finished successfully. What would you like to do now?"),
                    "48x48_top_encoding_check.png");
    skinDialog(this);
    wxWindow* content = findControl<wxWindow>(this, "ContentPanel");
    // The resource may bring its own grid; without one, a grid of two columns with gaps of 4 is
    // made.
    auto* grid = dynamic_cast<wxGridSizer*>(content->GetSizer());
    if (!grid) {
        grid = new wxGridSizer(2, 4, 4);
        content->SetSizer(grid);
    }
    // With an uploaded address there are five buttons, laid out as rows of three and two; without
    // it the remaining four keep the grid's own column count.
    if (!uploadedUrl.empty()) grid->SetCols(3);
    const wxSize side = scaleSizeForDpi(wxSize(200, 200));
    for (const Step& step : kSteps) {
        if (step.code == 5 && uploadedUrl.empty()) continue;
        auto* button = new CLabeledBitmapButton(content, step.id, localizeWx(step.key, step.text));
        try {
            if (const auto& skin = vesk::getGlobal<CSkinManager>())
                if (SkinEntry icon = skin->getBitmap(step.picture))
                    button->setStateSkinIcon(0, icon, scalePointForDpi(wxPoint(5, 30)), 0x100);
        } catch (...) {
            // A button without its picture still offers the step.
        }
        // Equal minimum and maximum sizes pin the button to a square, whatever the length of its
        // translated label.
        button->SetMinSize(side);
        button->SetMaxSize(side);
        skinDialog(button);
        grid->Add(button, 0, wxEXPAND, 0);
        button->Bind(wxEVT_BUTTON, &CFinishedEncodingDialog::onChoice, this);
    }
    bindButton(this, "CloseButton", [this](wxCommandEvent& e) { onClose(e); });
    // Escape and the close box act as "CloseButton": the dialog has no cancel button of wx's own.
    if (wxWindow* close = wxWindow::FindWindowByName("CloseButton", this)) SetEscapeId(close->GetId());
    SetSize(scaleSizeForDpi(wxSize(500, 550)));
    Layout();
    CentreOnParent(wxBOTH);
}

// Closing ends the loop with wxID_CLOSE, which gives 0 here.
int CFinishedEncodingDialog::runModal() { return ShowModal() == wxID_OK ? m_nextStep : 0; }

// Maps the button's id back to its code, for example 6336 to 3. The code is stored before
// EndModal, because runModal reads it as soon as ShowModal returns.
void CFinishedEncodingDialog::onChoice(wxCommandEvent& event) {
    for (const Step& step : kSteps)
        if (step.id == event.GetId()) m_nextStep = step.code;
    EndModal(wxID_OK);
}

void CFinishedEncodingDialog::onClose(wxCommandEvent&) { EndModal(wxID_CLOSE); }

void CGraphicsHelpProvider::showHelp(const wxString& topic) { vesk::getGlobal<CDivadAvidavApp>()->showHelp(topic); }

}  // namespace med
