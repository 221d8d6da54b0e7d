// The editor's acquire commands: a picture from the acquire-image dialog becomes an image or the background.
#include "graphics/components/AcquireImageDialog.h"
#include "graphics/components/Editor.h"

namespace graphics::components {

vesk::P<CGraphicElement> CEditor::insertAcquiredImage(bool asElement) {
    auto* dialog = new CAcquireImageDialog(this, this);
    const wxBitmap* picture = dialog->acquireImage();
    if (!picture) {
        dialog->Destroy();
        return nullptr;
    }
    // The dialog owns the picture: the element takes its own copy before the dialog goes.
    const wxBitmap copy = *picture;
    vesk::P<CGraphicElement> element;
    if (asElement) {
        element = insertImage(-1, -1, true, &copy);
    } else {
        element = loadBackground(&copy);
        if (element) element->addTag("acquired-background");
    }
    if (element) element->addTag("acquired");
    dialog->Destroy();
    return element;
}

void CEditor::bindAcquireCommands() {
    for (const int id : {int(kAcquireImage), int(kAcquireBackground)})
        Bind(wxEVT_MENU, [this, id](wxCommandEvent&) {
            if (!isCommandEnabled(id)) return;
            insertAcquiredImage(id == kAcquireImage);
        }, id);
    for (const int id : {int(kAcquireImage), int(kAcquireBackground)})
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) { event.Enable(isCommandEnabled(id)); }, id);
}

}  // namespace graphics::components
