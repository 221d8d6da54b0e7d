#include "graphics/components/DialogSupport.h"

#include <wx/accel.h>

#include "graphics/SkinManager.h"
#include "graphics/components/ModalFrame.h"

namespace {
void createApp(vesk::P<graphics::components::CApp>& out) { out = vesk::create<graphics::components::CApp>(); }
}  // namespace

VESK_DEFINE_GLOBAL(graphics::components::CApp, createApp)

namespace graphics::components {

bool hasHelp() {
    const vesk::P<CApp>& app = vesk::getGlobal<CApp>();
    return app && app->hasHelpProvider();
}

void showHelpTopic(const wxString& topic) {
    if (const vesk::P<CApp>& app = vesk::getGlobal<CApp>()) app->showHelp(topic);
}

void addHelpAccelerator(wxTopLevelWindow* window, int helpId) {
    wxAcceleratorEntry entry(wxACCEL_NORMAL, WXK_F1, helpId);
    window->SetAcceleratorTable(wxAcceleratorTable(1, &entry));
}

void skinDialog(wxWindow* window) {
    if (const vesk::P<CSkinManager>& skins = vesk::getGlobal<CSkinManager>()) skins->skinWindow(window);
}

}  // namespace graphics::components
