// The choice of the user-interface language among the installed language packs, with flags.
#pragma once

#include <memory>

#include <wx/imaglist.h>

#include "tvl_lang_manager/LanguageID.h"
#include "vesk/Object.h"
#include "wxutil/DialogBases.h"

namespace common::dialog::wx {

// What the dialog asks of the internet/update manager (the application's wrapper implements it).
class ILanguageDialogInternet : public virtual vesk::IBase {
public:
    virtual bool isLanguageSupportEnabled() = 0;
    virtual bool openLink(int32_t linkNumber) = 0;
};

class CLanguageDialog : public CLanguageDialogBase {
public:
    // The link of the internet library that asks for a translation.
    static constexpr int kTranslationLink = 13;

    CLanguageDialog(wxWindow* parent, const wxBitmap* banner, bool scaleBanner);
    ~CLanguageDialog() override;

    // True when ended with OK; language gets the new choice, or the empty identifier when the choice is
    // the current language; without a chosen row it is left alone.
    bool run(const vesk::P<ILanguageDialogInternet>& internet, const wxString& packName, tvl_lang::CLanguageID& language);
    void fillList(const wxString& packName);

    void onOkClicked(wxCommandEvent& event) override;
    void onCancelClicked(wxCommandEvent& event) override;
    void onExtraButtonClicked(wxCommandEvent& event) override;

    wxImageList* getFlagImages() const { return m_flags.get(); }
    int getFlagSize() const { return m_flagSize; }

private:
    long selectedRow() const;

    std::unique_ptr<wxImageList> m_flags;
    vesk::P<ILanguageDialogInternet> m_internet;
    wxString m_packName;
    int m_flagSize = 16;
};

}  // namespace common::dialog::wx
