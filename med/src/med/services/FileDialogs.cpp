// Open and save dialogs of the editor: the program's own file browser or the system's dialog, started
// in the folder remembered for the kind of request.
#include <wx/filedlg.h>

#include "common/dialog/wx/FileFoldersCtrlDialog.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/ErrorLogfileHandler.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "vesk/Array.h"
#include "vesk/Pathes.h"
#include "vesk/win32/FileSystem.h"

namespace med {

namespace {

// The folder kept for a kind of request, or null for a kind that keeps none.
wxFileName* rememberedFolder(CDivadAvidavApp::Settings& settings, const wxString& kind) {
    // The pointer leads into the settings themselves, so writing through it updates the remembered
    // folder. The kind must match exactly, including case.
    if (kind == "addFile") return &settings.lastAddFilePath;
    if (kind == "openMusic") return &settings.lastLoadMusicPath;
    if (kind == "loadProject") return &settings.lastLoadProjectPath;
    return nullptr;
}

// Gives the folder with its volume and a closing separator, leaving out any file name part.
wxString folderText(const wxFileName& folder) { return folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR); }

}  // namespace

// The chosen addresses come back in a new array, which is both stored in result and returned. A
// cancelled dialog leaves it empty. The unnamed parameters have no effect.
vesk::P<vesk::IArray> CDivadAvidavApp::showFileDialog(vesk::P<vesk::IArray>& result, wxWindow* parent,
                                                      const wxString& message, const wxString& wildcard,
                                                      const wxArrayString&, bool multiple, int, const wxString& kind) {
    result = vesk::createArray(10);
    wxFileName* remembered = rememberedFolder(m_settings, kind);

    if (!m_settings.applicationFileDialog) {
        // Open with multiple selection, and the preview for pictures and clips.
        long style = 0;
        if (multiple) style = kind == "addFile" ? wxFD_OPEN | wxFD_MULTIPLE | wxFD_PREVIEW : wxFD_OPEN | wxFD_MULTIPLE;
        wxFileDialog dialog(parent, message, wxString(), wxString(), wildcard, style);
        // A folder not yet set leaves the choice of the starting place to the dialog.
        if (remembered && remembered->IsOk()) dialog.SetDirectory(folderText(*remembered));
        // Leaving here on cancel also keeps the remembered folder as it was.
        if (dialog.ShowModal() != wxID_OK) return result;
        wxArrayString paths;
        // In wxWidgets GetPath serves single selection only; a dialog with wxFD_MULTIPLE has to be
        // asked through GetPaths.
        if (multiple)
            dialog.GetPaths(paths);
        else
            paths.Add(dialog.GetPath());
        for (const wxString& path : paths) {
            // A path that yields no URI is left out, so the array can be shorter than the
            // selection.
            vesk::P<vesk::IURI> uri = vesk::pathToURI(vesk::String::fromStdString(path.utf8_string()));
            if (uri) result->add(uri.get());
        }
        // DirName takes the whole text as a folder. The plain constructor would read
        // "/home/a/pics" as file "pics" in "/home/a", and the next dialog would start one level
        // too high.
        if (remembered) *remembered = wxFileName::DirName(dialog.GetDirectory());
        return result;
    }

    const int options = multiple ? (kind == "addFile" ? 40 : 8) : 0;
    vesk::P<vesk::gui::IBaseSkinProvider> provider;
    if (auto skin = vesk::getGlobal<CSkinManager>()) provider = skin->getSkinProvider();
    std::unique_ptr<common::dialog::wx::IFileFoldersCtrlDialog> dialog(
        common::dialog::wx::createFileFoldersCtrlDialog(nullptr, options, provider.get()));
    provider = nullptr;
    // Errors of the dialog end here and the array is returned with what it holds by then. The
    // selection is added before the folder is read, so a failure over the folder does not lose the
    // chosen files.
    try {
        // The size is meant for 96 DPI; at 144 DPI it becomes 1200 x 900.
        dialog->setSize(scaleSizeForDpi(wxSize(800, 600)));
        dialog->setWildcard(vesk::String::fromStdString(wildcard.utf8_string()));
        vesk::P<vesk::IFileSystem> fileSystem(vesk::adopt(new vesk::win32::CFileSystem()));
        dialog->addFileSystem(
            vesk::String::fromStdString(localizeWx("med.CDivadAvidavApp.filesystem.windows", "Windows").utf8_string()),
            fileSystem.get(), vesk::getGlobal<vesk::IIconFactory>().get(), false, 0);
        if (remembered && remembered->IsOk()) {
            const std::string path = folderText(*remembered).utf8_string();
            if (vesk::P<vesk::IURI> start = vesk::uriFromPath(vesk::String::fromStdString(path)))
                dialog->setStartURI(start.get());
        }
        if (auto skin = vesk::getGlobal<CSkinManager>())
            skin->skinWindow(dynamic_cast<wxWindow*>(dialog.get()));
        if (dialog->showModal() == wxID_OK) {
            vesk::P<vesk::IArray> chosen = dialog->getSelectedURIs();
            if (chosen) result->addAll(chosen.get());
            vesk::P<vesk::IURI> folder = dialog->getCurrentFolderURI();
            if (folder) {
                log(wxString::Format("Try to save last path: %s", wxString::FromUTF8(folder->toString().toStdString())));
                const std::string path = vesk::pathFromURI(folder.get(), false).toStdString();
                // A folder address without a path keeps the previously remembered folder.
                if (remembered && !path.empty()) *remembered = wxFileName::DirName(wxString::FromUTF8(path));
            }
        }
    } catch (const vesk::CException& error) {
        ErrorLogfileHandler::logVeskError(error);
    } catch (const std::exception& error) {
        logError(wxString::FromUTF8(error.what()));
    } catch (...) {
    }
    return result;
}

// Returns true only when the user confirmed; on cancel result is not written, so the caller's
// value stays. This one uses the wxWidgets dialog whatever applicationFileDialog says, and the
// start folder comes from the caller instead of the settings.
bool CDivadAvidavApp::showSaveFileDialog(wxWindow* parent, const wxString& message, const wxString& defaultName,
                                         const wxString& startFolder, const wxString& wildcard, wxFileName& result) {
    // With wxFD_OVERWRITE_PROMPT the dialog itself asks before an existing file is accepted.
    wxFileDialog dialog(parent, message, wxString(), defaultName, wildcard, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (auto skin = vesk::getGlobal<CSkinManager>()) skin->skinWindow(&dialog);
    if (!startFolder.empty()) dialog.SetDirectory(startFolder);
    if (dialog.ShowModal() != wxID_OK) return false;
    result = wxFileName(dialog.GetPath());
    return true;
}

}  // namespace med
