/*
 * Builds the two track lists of a transition preview, starts them and paints the transition's
 * icon. writeTransitionPreview() produces the strings that playTransitionPreview() takes, either
 * for a player installed with setTransitionPreviewPlayer() or for the dialog's panel. The
 * installed player is one process-wide slot. A missing skin or application object leads to empty
 * file names or folders instead of an exception.
 */
#include "med/effects/TransitionPreview.h"

#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/effects/KenBurnsDialog.h"
#include "moviedisc/wx/preview/PreviewPanel.h"
#include "wxutil/Utils.h"

namespace med {

namespace {

// An empty function means that the panel plays. The local static is constructed on first use.
TransitionPreviewPlayer& previewPlayer() {
    static TransitionPreviewPlayer player;
    return player;
}

// Turns a throwing lookup into null, so callers have just one case to test.
template <class T>
vesk::P<T> global() {
    try {
        return vesk::getGlobal<T>();
    } catch (...) {
        return nullptr;
    }
}

wxString folderUri(const wxFileName& folder) {
    return wxutil::pathToURI(folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR));
}

}  // namespace

bool writeTransitionPreview(const vesk::P<CPluginItem>& transition, wxString& video, wxString& audio) {
    const auto skin = global<CSkinManager>();
    const wxFileName first = skin ? skin->findSkinFile("preview_transition_first_image.jpg") : wxFileName();
    const wxFileName second = skin ? skin->findSkinFile("preview_transition_second_image.jpg") : wxFileName();
    // Runs once per list with a fresh writer; the two descriptions differ in the last flag set.
    const auto describe = [&](bool videoList, bool& ok) {
        const auto writer = CKenBurnsDialog::makePreviewWriter();
        ok = bool(writer);
        if (!writer) return wxString();
        writer->setFlags(true, true, false, false);
        // The pictures overlap from 1 s to 4 s, which is exactly the span of the transition, so
        // changing one of these times means changing the others.
        writer->addPicture(first, 4, 0, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
        writer->addPicture(second, 4, 1, 4, 0, *wxBLACK, false, false, false, nullptr, nullptr);
        if (transition) writer->addTransition(transition, 1, 3, false, false, 0);
        if (videoList)
            writer->setFreeForm(true);
        else
            writer->setGraphicNode(true);
        return writer->getInfileXml();
    };
    bool a = false, b = false;
    video = describe(true, a);
    audio = describe(false, b);
    // Both strings are assigned even on failure; the one whose writer was missing is empty.
    return a && b;
}

void setTransitionPreviewPlayer(TransitionPreviewPlayer player) { previewPlayer() = std::move(player); }

void playTransitionPreview(moviedisc::wx::preview::CwxPreviewPanel* panel, const wxString& video, const wxString& audio) {
    // An installed player comes before the null check, so it works without a panel.
    if (previewPlayer()) {
        previewPlayer()(video, audio);
        return;
    }
    if (!panel) return;
    const auto app = global<CDivadAvidavApp>();
    panel->stop();
    panel->playTracklistsFromStart(video, audio, scaleSizeForDpi(wxSize(400, 225)),
                                   app ? folderUri(app->getFilterDir()) : wxString(),
                                   app ? folderUri(app->getAnimationsDir()) : wxString(),
                                   app ? folderUri(app->getThemesDir()) : wxString(),
                                   app ? folderUri(app->getDownloadedThemesDir()) : wxString());
}

void paintTransitionIcon(wxDC& dc, const wxRect& area, const wxBitmap* icon) {
    if (!icon || !icon->IsOk()) return;
    // GetRight() is the last column inside, hence the + 1: in an area 400 wide from x = 0, a 32
    // pixel icon starts at 400 - 32 - 10 = 358.
    dc.DrawBitmap(*icon, area.GetRight() + 1 - icon->GetWidth() - 10, area.GetBottom() + 1 - icon->GetHeight() - 10, true);
}

}  // namespace med
