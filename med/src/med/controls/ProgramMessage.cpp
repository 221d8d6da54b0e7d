/*
 * Shows the editor's message boxes and tells whether one folder lies below another. Messages go
 * through showProgramMessage, which hands them to the installed hook when there is one and
 * otherwise opens the skinned dialog modally and returns its result. The report about files that
 * failed to open takes the same path.
 */
#include "med/controls/ProgramMessage.h"

#include "common/skin/SkinnedMessageDialog.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "vesk/GlobalObjFactory.h"

namespace med {

namespace {

MessageBoxHook& messageHook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

void setMessageBoxHook(MessageBoxHook hook) { messageHook() = std::move(hook); }

int showProgramMessage(wxWindow* parent, const wxString& message, const wxString& caption, long style) {
    // An empty std::function tests false, so setting an empty hook brings the real dialog back.
    if (messageHook()) return messageHook()(parent, message, caption, style);
    const vesk::P<CSkinManager> skin = vesk::getGlobal<CSkinManager>();
    common::skin::CSkinnedMessageDialog box(skin ? skin->getSkinProvider().get() : nullptr, parent, message,
                                            caption, style);
    return box.ShowModal();
}

bool isPathInside(const wxFileName& folder, const wxFileName& base) {
    wxFileName a = wxFileName::DirName(folder.GetFullPath()), b = wxFileName::DirName(base.GetFullPath());
    a.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    b.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    const wxArrayString inner = a.GetDirs(), outer = b.GetDirs();
    // Whole components are compared, not letters: base /a/b takes /a/b itself and /a/b/c, but not
    // /a/bc. Dots are resolved before, so /a/b/../c counts as /a/c.
    if (a.GetVolume() != b.GetVolume() || inner.size() < outer.size()) return false;
    for (size_t i = 0; i < outer.size(); ++i)
        if (inner[i] != outer[i]) return false;
    return true;
}

void showOpenFailures(wxWindow* parent, const std::vector<wxString>& failed) {
    if (failed.empty()) return;
    wxString text = localizeWx("med.openfiles.error.message",
                               "Following files couldn't be opened. Either no codec is installed or the file is "
                               "erroneous.\n\n");
    for (const wxString& name : failed) text += name + "\n";
    showProgramMessage(parent, text, localizeWx("med.openfiles.error.title", "Error while opening"),
                       wxOK | wxICON_INFORMATION);
}

}  // namespace med
