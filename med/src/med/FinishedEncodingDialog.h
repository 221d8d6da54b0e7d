// The editor's help for the graphic editor's dialogs.
#pragma once

#include <wx/string.h>

#include "graphics/components/ModalFrame.h"
#include "vesk/Object.h"

namespace med {

// Help requests of the graphic editor's dialogs reach the program's help through the application.
class CGraphicsHelpProvider : public vesk::CObject, public virtual graphics::components::IHelpProvider {
public:
    void showHelp(const wxString& topic) override;
};

}  // namespace med
