#include "med/services/MessageBox.h"

#include <exception>

#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/SkinManager.h"
#include "vesk/Exception.h"
#include "vesk/LogManager.h"

namespace med {

namespace {

void logSkinFailure() {
    try {
        throw;
    } catch (const vesk::CException& e) {
        vesk::getGlobal<vesk::ILogManager>()->error("med", e);
    } catch (const std::exception& e) {
        vesk::getGlobal<vesk::ILogManager>()->error("med", vesk::String::fromStdString(std::string("skinned message box: ") + e.what()));
    } catch (...) {
        vesk::getGlobal<vesk::ILogManager>()->error("med", vesk::String("skinned message box: unknown error"));
    }
}

}  // namespace

int showMessageBox(const wxString& message, const wxString& caption, long style, wxWindow* parent) {
    vesk::P<vesk::gui::IBaseSkinProvider> provider;
    // Boxes also report failures of the start and of the skin itself: without a skin, wx's box. The
    // program's folders may be what is missing, and their errors are no std::exception.
    try {
        provider = vesk::getGlobal<CSkinManager>()->getSkinProvider();
    } catch (...) {
        provider = nullptr;
    }
    if (provider) {
        // A skin that cannot draw the box (an image no loader reads) must not cost the prompt.
        try {
            common::skin::CSkinnedMessageDialog box(provider.get(), parent, message, caption, style);
            return box.ShowModal();
        } catch (...) {
            logSkinFailure();
        }
    }
    common::skin::CSkinnedMessageDialog plain(nullptr, parent, message, caption, style);
    return plain.ShowModal();
}

}  // namespace med
