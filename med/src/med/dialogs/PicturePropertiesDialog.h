// The dialog in which the user edits one picture of the timeline: its duration, quarter turns and
// visible clip on one page, its Ken Burns movement on the other.
#pragma once

#include <wx/dialog.h>

#include "med/project/KenBurnsParams.h"
#include "vesk/Object.h"

namespace med {

class CDivadAvidavBitmapToggleButton;
class CKenBurnsPanel;
class CPictureSettingsPanel;
class CTrackListBoxPictureItem;

class CPicturePropertiesDialog : public wxDialog {
public:
    explicit CPicturePropertiesDialog(wxWindow* parent);
    ~CPicturePropertiesDialog() override;

    // Shows the dialog for the item; true when the user confirmed and the item was updated.
    bool editPicture(CTrackListBoxPictureItem* item);

    // The page buttons' handlers; a click on the pressed one keeps it pressed.
    void showSettingsPage();
    void showKenBurnsPage();

    CPictureSettingsPanel* getSettingsPanel() const { return m_settings; }
    CKenBurnsPanel* getKenBurnsPanel() const { return m_kenBurns; }

private:
    void onPageButton(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);

    vesk::P<CTrackListBoxPictureItem> m_item;
    CDivadAvidavBitmapToggleButton* m_propertiesButton = nullptr;
    CDivadAvidavBitmapToggleButton* m_kenBurnsButton = nullptr;
    CPictureSettingsPanel* m_settings = nullptr;
    CKenBurnsPanel* m_kenBurns = nullptr;
};

}  // namespace med
