/*
 * Builds a wizard's button row from drawn, skinned buttons and words the errors it shows.
 * buildButtonRow drives the set-up: it has createButtons make and skin the buttons, lays them out,
 * then binds the key and update handlers. Missing skin pictures or colours are tolerated, so the
 * wizard still works without a skin.
 */
#include "med/controls/DivadAvidavWizard.h"

#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageDialog.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "vesk/LogManager.h"

namespace med {

namespace {

// A skin without the picture leaves that face empty; the button then paints plain.
SkinEntry wizardFace(CSkinManager* skin, const wxString& name) {
    if (!skin) return {};
    try {
        return skin->loadBitmap(name);
    } catch (const CError& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(
            vesk::String("med"), fromWx("no skin picture " + name + ": " + wxString::FromUTF8(e.getString() ? e.getString() : "")));
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error(vesk::String("med"),
                                                    fromWx("no skin picture " + name + ": " + wxString::FromUTF8(e.what())));
    }
    return {};
}

// The prefix selects four pictures: "button_back_" gives button_back_normal.png, then hover,
// pressed and disabled. Each loads on its own, so one missing picture leaves the other three in
// place.
void skinWizardButton(CDivadAvidavButton* button, const char* prefix) {
    vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    const wxString base(prefix);
    button->setFaces(wizardFace(skin.get(), base + "normal.png"), wizardFace(skin.get(), base + "hover.png"),
                     wizardFace(skin.get(), base + "pressed.png"), wizardFace(skin.get(), base + "disabled.png"));
    if (skin) {
        try {
            button->setTextColour(skin->getColour(30));
        } catch (const std::out_of_range&) {
            // A palette without the entry keeps the button's own colour.
        }
    }
    button->SetMinSize(wxSize(scaleForDpi(105, true), -1));
}

}  // namespace

// Bound in buildButtonRow to a single button: Finish when there is one, otherwise Next.
void CDivadAvidavWizard::onUpdateNextUI(wxUpdateUIEvent& event) { CWizard::onUpdateNextUI(event); }

// Creation order is also wx's default tab order: Next, Cancel, Help, Back, Finish, unlike the
// order on screen. Help and Finish exist only when their extra style is set, so that style must be
// set before this runs.
void CDivadAvidavWizard::createButtons() {
    auto make = [this](wxWindowID id, const wxString& label) {
        auto* button = new CDivadAvidavButton(this, id);
        button->SetLabel(label);
        return button;
    };
    auto* next = make(wxID_FORWARD, m_nextLabel);
    m_btnNext = next;
    m_btnCancel = make(wxID_CANCEL, m_cancelLabel);
    if (GetExtraStyle() & wxWIZARD_EX_HELPBUTTON) m_btnHelp = make(wxID_HELP, m_helpLabel);
    auto* back = make(wxID_BACKWARD, m_backLabel);
    m_btnBack = back;
    if (GetExtraStyle() & kFinishButtonStyle) m_btnFinish = make(wxID_APPLY, m_finishLabel);
    skinWizardButton(next, "button_forward_");
    skinWizardButton(back, "button_back_");
}

void CDivadAvidavWizard::buildButtonRow(wxBoxSizer* mainColumn) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    mainColumn->Add(row, 0, wxEXPAND, 0);
    createButtons();
    Bind(wxEVT_CHAR_HOOK, &CDivadAvidavWizard::onCharHook, this);
    if (!m_btnFinish) m_btnNext->Bind(wxEVT_UPDATE_UI, &CDivadAvidavWizard::onUpdateNextUI, this);
    if (m_btnHelp) row->Add(m_btnHelp, 0, wxALL | wxEXPAND, 5);
    // The stretching spacer takes the spare width, keeping Help at the left edge and the other
    // buttons at the right.
    row->Add(0, 0, 1, wxEXPAND, 0);
    row->Add(m_btnCancel, 0, wxALL | wxEXPAND, 5);
    addBackNext(row);
    if (m_btnFinish) {
        row->Add(m_btnFinish, 0, wxALL | wxEXPAND, 5);
        m_btnFinish->Bind(wxEVT_UPDATE_UI, &CDivadAvidavWizard::onUpdateNextUI, this);
    }
}

// Escape works as the Cancel button: wx's dialog looks for a native button of that id, and ours is drawn.
void CDivadAvidavWizard::onCharHook(wxKeyEvent& event) {
    // Skipped keys go on to the focused control; Escape with a modifier counts as one of them.
    if (event.GetKeyCode() != WXK_ESCAPE || event.HasAnyModifiers()) {
        event.Skip();
        return;
    }
    // With Cancel disabled, Escape is swallowed: it neither closes the wizard nor reaches wx's own
    // handling.
    if (m_btnCancel && m_btnCancel->IsEnabled()) {
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(m_btnCancel);
        // Sent through the button, the click travels up to the wizard as a real one would, so the
        // same cancel handling applies.
        m_btnCancel->GetEventHandler()->ProcessEvent(click);
    }
}

// The border surrounds the pair, not each button, so Back and Next sit side by side without a gap.
void CDivadAvidavWizard::addBackNext(wxBoxSizer* buttonRow) {
    auto* pair = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(pair, 0, wxALL, 5);
    pair->Add(m_btnBack, 0, wxEXPAND);
    pair->Add(m_btnNext, 0, wxEXPAND);
}

// Call only from inside a catch block: the bare throw rethrows the error being handled, and with
// none active it ends the program. A CError without text is described by the name of its kind.
wxString CDivadAvidavWizard::describeCurrentError() {
    try {
        throw;
    } catch (const CError& e) {
        return wxString::FromUTF8(e.getString() ? e.getString() : CError::kindName(e.getCode()));
    } catch (...) {
        // Still inside the handler, so the same error remains current for the base to examine.
        return CWizard::describeCurrentError();
    }
}

void CDivadAvidavWizard::showHookError(const wxString& text) {
    wxMessageDialog box(this, text, GetTitle(), wxOK | wxICON_ERROR | wxCENTRE);
    box.ShowModal();
}

}  // namespace med
