#include "med/MessageBox.h"

#include <exception>

#include "common/skin/SkinnedMessageDialog.h"
#include "med/SkinManager.h"

namespace med {

int showMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    vesk::P<vesk::gui::IBaseSkinProvider> provider;
    // Boxes also report failures of the start and of the skin itself: without a skin, wx's box.
    try {
        provider = vesk::getGlobal<CSkinManager>()->getSkinProvider();
    } catch (const std::exception&) {
        provider = nullptr;
    }
    common::skin::CSkinnedMessageDialog box(provider.get(), parent, message, caption, style);
    return box.ShowModal();
}

}  // namespace med
