#include "med/services/MessageDialog.h"

#include "med/services/SkinManager.h"

namespace med {

namespace {

// The box keeps its own reference. Without the editor's skin (its folders may be what is missing)
// the box is wx's.
vesk::P<vesk::gui::IBaseSkinProvider> editorSkinProvider() {
    try {
        vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
        return skin ? skin->getSkinProvider() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

wxMessageDialog::wxMessageDialog(wxWindow* parent, const wxString& message, const wxString& caption, long style,
                                 const wxPoint& position)
    : CSkinnedMessageDialog(editorSkinProvider().get(), parent, message, caption, style, position) {}

wxMessageDialog::~wxMessageDialog() = default;

}  // namespace med
