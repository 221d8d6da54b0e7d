/*
 * Shows a modal list of the languages a pack offers and reports which one the user picked. The
 * constructor builds the controls once, scaled to the screen's DPI. Each run then fills the list
 * from the global language manager, waits for the user, and turns the selected row back into a
 * language through the pack index stored with that row. The button handlers only end the modal
 * loop, ask for a selection or open a link; the result is worked out after the loop has returned.
 * The internet helper is held only while a run lasts.
 */
#include "common/dialog/wx/LanguageDialog.h"

#include <wx/msgdlg.h>

#include "common/dialog/wx/SkinManager.h"
#include "tvl_lang_manager/LanguageManager.h"
#include "vesk/win32/SystemInformation.h"
#include "wxutil/DialogTexts.h"

namespace common::dialog::wx {

namespace {

int dpi() { return vesk::getGlobal<vesk::ISystemInformation>()->getDpi(); }
// Multiplies in 64 bits so that a large pixel count can't overflow before the division, which
// drops any fraction: at 144 dpi, 16 becomes 24; at 120 dpi, 150 becomes 187.
int scaled(int pixels) { return int(int64_t(pixels) * dpi() / 96); }

// An invalid bitmap is handed back as it is, because it can't be converted to an image. Size 16
// also returns the flag untouched, without looking at its real dimensions.
wxBitmap flagAtSize(const wxBitmap& flag, int size) {
    if (size == 16 || !flag.IsOk()) return flag;
    return wxBitmap(flag.ConvertToImage().Scale(size, size, wxIMAGE_QUALITY_HIGH));
}

}  // namespace

// The banner is optional and is read only during construction. The size given to the base class is
// provisional, since SetSize below replaces it.
CLanguageDialog::CLanguageDialog(wxWindow* parent, const wxBitmap* banner, bool scaleBanner)
    : CLanguageDialogBase(parent, wxID_ANY, translated("Select Language"), wxDefaultPosition, wxSize(572, 456),
                          wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    int bannerWidth = 0;
    if (banner && banner->IsOk()) {
        wxBitmap shown = *banner;
        if (scaleBanner && dpi() != 96)
            shown = wxBitmap(banner->ConvertToImage().Scale(scaled(banner->GetWidth()), scaled(banner->GetHeight()),
                                                            wxIMAGE_QUALITY_HIGH));
        m_headerBitmap->SetBitmap(shown);
        bannerWidth = banner->GetWidth();
    } else {
        m_headerBitmap->Hide();
    }
    // The width follows the banner's unscaled width, so it isn't scaled twice: a 500 pixel banner
    // at 144 dpi gives 750. Without a banner this is 0 and the 400 pixel default applies.
    int width = scaled(bannerWidth);
    if (width == 0) width = scaled(400);
    SetSize(width, scaled(500));
    m_languageList->InsertColumn(0, localizeWx("common.dialog.wx.CLanguageDialog.Language", "Language"),
                                 wxLIST_FORMAT_LEFT, scaled(250));
    m_languageList->InsertColumn(1, localizeWx("common.dialog.wx.CLanguageDialog.NativeName", "Native Name"),
                                 wxLIST_FORMAT_LEFT, scaled(150));
    m_languageList->InsertColumn(2, localizeWx("common.dialog.wx.CLanguageDialog.Comment", "Comment"),
                                 wxLIST_FORMAT_LEFT, scaled(150));
    m_promptText->SetLabel(localizeWx("common.dialog.wx.CLanguageDialog.Select_Language",
                                      "Please select the language you would like to use."));
    m_extraButton->SetLabel(localizeWx("common.dialog.wx.CLanguageDialog.AdditionalLanguage",
                                       "Is your language not available? Click here!"));
    m_okButton->SetLabel(localizeWx("common.dialog.wx.OK", "OK"));
    m_cancelButton->SetLabel(localizeWx("common.dialog.wx.Cancel", "Cancel"));
    // Escape and the close box act as Cancel: the button carries an id of its own, so wx finds no cancel button.
    SetEscapeId(m_cancelButton->GetId());
    SetTitle(localizeWx("common.dialog.wx.CLanguageDialog.Title", "Select Language"));
    m_flagSize = scaled(16);
    // SetImageList leaves ownership with the caller, so this object must keep the image list alive
    // for as long as the control uses it.
    m_flags = std::make_unique<wxImageList>(m_flagSize, m_flagSize, true, 1);
    m_languageList->SetImageList(m_flags.get(), wxIMAGE_LIST_SMALL);
}

CLanguageDialog::~CLanguageDialog() {
    // Members are destroyed before the base class deletes the child windows, so the list control
    // has to let go of the images first.
    m_languageList->SetImageList(nullptr, wxIMAGE_LIST_SMALL);
    m_internet.reset();
}

long CLanguageDialog::selectedRow() const {
    return m_languageList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Rebuilds rows and flags together, since the rows refer to images by index and clearing the image
// list makes those indexes start again at 0.
void CLanguageDialog::fillList(const wxString& packName) {
    m_languageList->DeleteAllItems();
    m_flags->RemoveAll();
    vesk::P<tvl_lang::CLanguageManager> languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    const tvl_lang::CLanguageID current = languages->getCurrentLanguage();
    const vesk::String pack = fromWx(packName);
    bool currentWithFlag = false;
    const int32_t count = languages->getPackFileCount(pack);
    for (int32_t i = 0; i < count; ++i) {
        vesk::P<tvl_lang::CLanguageFile> entry = languages->getPackFile(pack, i);
        if (!entry) continue;
        const long row = m_languageList->InsertItem(m_languageList->GetItemCount(),
                                                    wxString::Format("%s - %s", toWx(entry->languageName),
                                                                     toWx(entry->countryName)));
        // Missing entries are skipped, so row and pack index can differ: if entry 1 of 0 to 2 is
        // missing, entry 2 sits in row 1 with data 2.
        m_languageList->SetItemData(row, i);
        m_languageList->SetItem(row, 1, wxString::Format("%s - %s", toWx(entry->localLanguageName),
                                                         toWx(entry->localCountryName)));
        m_languageList->SetItem(row, 2, toWx(entry->comment));
        wxBitmap* flag = vesk::getGlobal<CSkinManager>()->getFlagBitmap(entry->language);
        wxBitmap shown;
        if (flag && flag->IsOk()) {
            shown = flagAtSize(*flag, m_flagSize);
            m_languageList->SetItemColumnImage(row, 0, m_flags->Add(shown));
        } else {
            m_languageList->SetItemColumnImage(row, 0, -1);
        }
        if (entry->language == current) {
            m_languageList->SetItemState(row, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                                         wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
            m_languageList->EnsureVisible(row);
            if (shown.IsOk()) {
                m_iconBitmap->SetBitmap(shown);
                currentWithFlag = true;
            }
        } else {
            m_languageList->SetItemState(row, 0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        }
    }
    m_iconBitmap->Show(currentWithFlag);
    Layout();
}

// Returns true whenever the dialog ended with OK, even if the current language was chosen again.
// The language argument is set to the pick only if it differs from the current one; with a row
// selected it is otherwise reset to a default value, and with none selected it keeps what the
// caller passed.
bool CLanguageDialog::run(const vesk::P<ILanguageDialogInternet>& internet, const wxString& packName,
                          tvl_lang::CLanguageID& language) {
    m_internet = internet;
    m_packName = packName;
    m_extraButton->Show(m_internet && !m_internet->isLanguageSupportEnabled());
    fillList(packName);
    CentreOnParent(wxBOTH);
    m_languageList->SetFocus();
    vesk::P<tvl_lang::CLanguageManager> languages = vesk::getGlobal<tvl_lang::CLanguageManager>();
    const tvl_lang::CLanguageID current = languages->getCurrentLanguage();
    const int result = ShowModal();
    // ShowModal only hides the dialog on return, so the list and its selection can still be read
    // here.
    const long row = selectedRow();
    if (row != -1) {
        vesk::P<tvl_lang::CLanguageFile> entry =
            languages->getPackFile(fromWx(m_packName), int32_t(m_languageList->GetItemData(row)));
        if (result == wxID_OK && entry && !(entry->language == current)) {
            language = entry->language;
            wxMessageBox(localizeWx("CSelectLanguageDialog.NewLanguageAfterRestart",
                                    "The new language will become active the next time the program is started."),
                         localizeWx("common.dialog.wx.CLanguageDialog.Information", "Information"), wxOK | wxCENTRE,
                         this);
        } else {
            language = tvl_lang::CLanguageID();
        }
    }
    m_internet.reset();
    return result == wxID_OK;
}

// Without a selection the dialog stays open and focus returns to the list after the message.
void CLanguageDialog::onOkClicked(wxCommandEvent&) {
    if (selectedRow() != -1) {
        EndModal(wxID_OK);
        return;
    }
    wxMessageBox(localizeWx("common.dialog.wx.CLanguageDialog.PleaseChooseALanguage",
                            "Please choose one language from the list"),
                 localizeWx("common.dialog.wx.CLanguageDialog.Information", "Information"), wxOK | wxCENTRE, this);
    m_languageList->SetFocus();
}

void CLanguageDialog::onCancelClicked(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CLanguageDialog::onExtraButtonClicked(wxCommandEvent&) {
    if (m_internet) m_internet->openLink(kTranslationLink);
}

}  // namespace common::dialog::wx
