#include "med/dialogs/PicturePropertiesDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include <cmath>

#include "common/dialog/wx/WorkArea.h"
#include "graphics/PhotoLoading.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "wxutil/Utils.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/dialogs/PictureSettingsPanel.h"
#include "med/controls/EditorButtons.h"
#include "med/project/ProjectParts.h"
#include "med/effects/KenBurnsPanel.h"
#include "med/timeline/RenderingHelpers.h"
#include "med/timeline/TrackListBoxPictureItem.h"

namespace med {

namespace {

vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

vesk::P<CSkinManager> skinManager() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

bool sameValues(const CKenBurnsParams& a, const CKenBurnsParams& b) {
    const double x[6] = {a.getStartX(), a.getStartY(), a.getStartZ(), a.getEndX(), a.getEndY(), a.getEndZ()};
    const double y[6] = {b.getStartX(), b.getStartY(), b.getStartZ(), b.getEndX(), b.getEndY(), b.getEndZ()};
    for (int i = 0; i < 6; ++i)
        if (!(std::abs(x[i] - y[i]) <= 0.00001)) return false;
    return true;
}

}  // namespace

CPicturePropertiesDialog::CPicturePropertiesDialog(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.PicturePropertiesDialog"))
        throw CError(CError::kMissingResource, "med.PicturePropertiesDialog");
    const auto skin = skinManager();
    if (skin) skin->skinWindow(this);
    setDialogHeader(this, localizeWx("med.CPicturePropertiesDialog.firstlabel", "Edit picture settings"),
                    localizeWx("med.CPicturePropertiesDialog.secondlabel",
                               "In this window you can edit the settings of the picture."),
                    "48x48_top_picture_setting.png");
    if (wxWindow* buttons = FindWindowByName("MainButtonPanel", this)) buttons->SetMinSize(scaleSizeForDpi(wxSize(120, -1)));
    struct Page {
        const char* name;
        const char* bitmap;
        CDivadAvidavBitmapToggleButton** button;
    };
    const Page pages[] = {{"PropertiesButton", "48x48_picture_setting_general.png", &m_propertiesButton},
                          {"KenBurnsButton", "48x48_picture_setting_kenburns.png", &m_kenBurnsButton}};
    for (const Page& page : pages) {
        auto* button = dynamic_cast<CDivadAvidavBitmapToggleButton*>(FindWindowByName(page.name, this));
        *page.button = button;
        if (!button) throw CError(CError::kMissingResource, wxString("med.PicturePropertiesDialog ") + page.name);
        button->SetMinSize(scaleSizeForDpi(wxSize(110, 110)));
        button->setStateFont(5, wxNullFont);
        button->setStateTextMargins(0, scalePointForDpi(wxPoint(10, 0)), scalePointForDpi(wxPoint(10, 5)));
        if (skin) {
            // The tabs' faces: their label's colour is drawn on these, and a tab without one paints plain.
            static const std::pair<int, const char*> faces[] = {
                {0, "64x64_button_bg_normal.png"},          {1, "64x64_button_bg_hover.png"},
                {3, "64x64_button_bg_pressed.png"},         {4, "64x64_button_bg_disabled.png"},
                {5, "64x64_button_bg_checked.png"},         {6, "64x64_button_bg_checked_hover.png"},
                {8, "64x64_button_bg_checked_pressed.png"}, {9, "64x64_button_bg_checked_disabled.png"}};
            const wxPoint margin = scalePointForDpi(wxPoint(1, 1));
            for (const auto& [state, face] : faces) {
                try {
                    button->setStateSkinBitmap(state, skin->loadBitmap(face), margin, margin);
                } catch (const std::exception&) {
                    // A skin without the face leaves the tab plain.
                }
            }
            // The label in the button font's colour, under the icon: never over it.
            button->setStateForegroundColour(0, skin->getColour(32));
            button->setStateForegroundColour(4, skin->getColour(43));
            button->setStateForegroundColour(5, skin->getColour(32));
            button->setStateForegroundColour(9, skin->getColour(43));
            button->textBesideIcon = true;
            button->sizeToBitmap = false;
            if (const auto bitmap = skin->getBitmap(page.bitmap)) {
                button->setStateIcon(0, bitmap->getBitmap(), wxALIGN_CENTER_HORIZONTAL);
                button->setStateIconOffset(0, scalePointForDpi(wxPoint(10, 10)));
            }
        }
        // A new face would size the tab to itself: the designed size comes last.
        button->SetMinSize(scaleSizeForDpi(wxSize(110, 110)));
        button->Bind(wxEVT_TOGGLEBUTTON, &CPicturePropertiesDialog::onPageButton, this);
    }
    m_propertiesButton->SetValue(true);

    wxWindow* content = FindWindowByName("ContentPanel", this);
    if (!content) throw CError(CError::kMissingResource, "med.PicturePropertiesDialog ContentPanel");
    if (!content->GetSizer()) content->SetSizer(new wxBoxSizer(wxVERTICAL));
    m_settings = new CPictureSettingsPanel(content);
    m_kenBurns = new CKenBurnsPanel(content);
    content->GetSizer()->Add(m_settings, 1, wxALL | wxEXPAND, scaleForDpi(5));
    content->GetSizer()->Add(m_kenBurns, 1, wxALL | wxEXPAND, scaleForDpi(5));
    m_kenBurns->Hide();

    const wxSize size = fitOnDisplay(GetParent(), scaleSizeForDpi(wxSize(900, 600)));
    SetSize(size);
    SetMinSize(size);
    // The display's size leaves out the window manager's frame: with it the dialog, its buttons
    // included, must stay on the work area, then and once the frame is known.
    common::dialog::wx::fitOnWorkArea(this, true);
    common::dialog::wx::fitAgainWhenShown(this, true);
    Layout();

    const auto bind = [this](const char* name, void (CPicturePropertiesDialog::*handler)(wxCommandEvent&)) {
        if (wxWindow* button = FindWindowByName(name, this)) button->Bind(wxEVT_BUTTON, handler, this);
    };
    bind("OkButton", &CPicturePropertiesDialog::onOk);
    bind("CancelButton", &CPicturePropertiesDialog::onCancel);
    escapeActsAs(this, "CancelButton");
    bind("HelpButton", &CPicturePropertiesDialog::onHelp);
    if (wxWindow* help = FindWindowByName("HelpButton", this)) {
        wxAcceleratorEntry f1(wxACCEL_NORMAL, WXK_F1, help->GetId());
        SetAcceleratorTable(wxAcceleratorTable(1, &f1));
        // The accelerator sends a menu command.
        Bind(wxEVT_MENU, &CPicturePropertiesDialog::onHelp, this, help->GetId());
    }
}

CPicturePropertiesDialog::~CPicturePropertiesDialog() = default;

bool CPicturePropertiesDialog::editPicture(CTrackListBoxPictureItem* item) {
    m_item = item;
    if (!m_item) return false;
    wxutil::placeCentredOn(this, GetParent());
    common::dialog::wx::fitOnWorkArea(this, true);
    const auto app = application();
    const double aspect = app ? app->getAspectRatioValue() : 16.0 / 9.0;
    // The parameters the dialog started with: the item's, or none with the kind's frames.
    vesk::P<CKenBurnsParams> started =
        vesk::P<CKenBurnsParams>::share(dynamic_cast<CKenBurnsParams*>(m_item->getKenBurnsParams().get()));
    if (!started) {
        started = vesk::create<CKenBurnsParams>(kbet_none);
        const wxSize picture = freeimage::getImageSize(m_item->getFileName());
        KenBurnsTriple start, end;
        computeKenBurnsRectangles(256, int(256 / aspect), picture.x, picture.y, started->getType(), start, end);
        started->setStart(start.x, start.y, start.z);
        started->setEnd(end.x, end.y, end.z);
    }
    m_settings->loadPicture(m_item.get());
    m_kenBurns->setPicture(m_item->getFileName(), *started);
    const int result = ShowModal();
    m_kenBurns->stopPreview();
    if (result != wxID_OK) return false;

    m_item->setTo(m_item->getFrom() + m_settings->getDuration());
    m_item->setRotation(m_settings->getRotation());
    const wxRect2DDouble clip = m_settings->getVisibleClip();
    if (auto* crop = dynamic_cast<CPictureCropParams*>(m_item->getCropParams().get()))
        crop->setClip(clip.m_x, clip.m_y, clip.m_width, clip.m_height);
    else
        m_item->setCropParams(vesk::create<CPictureCropParams>(clip.m_x, clip.m_y, clip.m_width, clip.m_height));
    const vesk::P<CKenBurnsParams> edited = m_kenBurns->getKenBurnsParams();
    if (!(started->getType() == kbet_custom && m_item->getKenBurnsParams() && sameValues(*started, *edited))) {
        auto custom = vesk::create<CKenBurnsParams>(kbet_custom);
        custom->setStart(edited->getStartX(), edited->getStartY(), edited->getStartZ());
        custom->setEnd(edited->getEndX(), edited->getEndY(), edited->getEndZ());
        m_item->setKenBurnsParams(custom);
    }
    return true;
}

void CPicturePropertiesDialog::showSettingsPage() {
    m_kenBurnsButton->SetValue(false);
    m_propertiesButton->SetValue(true);
    if (!m_kenBurns->IsShown()) return;
    m_kenBurns->stopPreview();
    m_kenBurns->Hide();
    m_settings->Show();
    m_settings->GetParent()->Layout();
    m_settings->Layout();
}

void CPicturePropertiesDialog::showKenBurnsPage() {
    m_propertiesButton->SetValue(false);
    m_kenBurnsButton->SetValue(true);
    if (!m_settings->IsShown()) return;
    m_settings->Hide();
    m_kenBurns->Show();
    m_kenBurns->GetParent()->Layout();
    m_kenBurns->Layout();
    m_kenBurns->setPictureSettings(m_settings->getVisibleClip(), m_settings->getDuration(), m_settings->getRotation());
}

void CPicturePropertiesDialog::onPageButton(wxCommandEvent& event) {
    event.Skip();
    auto* button = dynamic_cast<CDivadAvidavBitmapToggleButton*>(event.GetEventObject());
    if (!button) return;
    // Released by the click: it stays the pressed one.
    if (!button->GetValue()) {
        button->SetValue(true);
        return;
    }
    if (button == m_propertiesButton)
        showSettingsPage();
    else
        showKenBurnsPage();
}

void CPicturePropertiesDialog::onOk(wxCommandEvent&) {
    if (m_settings->validateSettings()) EndModal(wxID_OK);
}

void CPicturePropertiesDialog::onCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CPicturePropertiesDialog::onHelp(wxCommandEvent&) {
    if (const auto app = application()) app->showHelp("med_CPicturePropertiesDialog");
}

}  // namespace med
