/*
 * Builds and runs wx's modal file, folder and message dialogs from settings stored beforehand
 * through the dialog interfaces. A show() call turns those settings into wx styles, paths and
 * labels, blocks until the user answers, and then stores the answer in the same object for the
 * getters. Paths cross over as URIs on the caller's side and plain text on wx's side, with small
 * helpers converting in both directions. The factories at the end create the dialogs, and one of
 * them can also show a message box in a single call.
 */
#include "vesk/gui/win32/Dialogs.h"

#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <string>

#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/WxText.h"

namespace vesk::gui::win32 {

namespace {
bool isEmptyURI(const IURI* uri) { return !uri || uri->isEmpty(); }

// Null or empty text becomes "/", and "/home/a" becomes "/home/a/"; text that already ends in a
// slash is left alone.
String withSlash(String folder) {
    if (folder.isNull()) folder = u"";
    if (!folder->endsWith(u"/")) folder = folder + u"/";
    return folder;
}

// A null or empty URI gives empty text, which leaves the starting place to wx.
wxString pathOf(const IURI* uri) { return isEmptyURI(uri) ? wxString() : toWx(pathFromURI(uri, false)); }
}  // namespace

// The local reference keeps the core window in hand until its native handle has been read. A null
// result gives the wx dialog no explicit owner.
wxWindow* CDialogParent::ownerWindow() const {
    if (!m_parent) return nullptr;
    P<ICoreWindow> core = m_parent->getCoreWindow();
    auto* native = dynamicCast<IWin32CoreWindow>(core.get());
    return native ? native->getHWND() : nullptr;
}

// ---- file dialog

CFileDialog::CFileDialog(int32_t mode, int32_t flags, const IURI* file, IBase*, const String& defaultExtension, const IURI* folder, IBase*)
    : m_mode(mode), m_flags(flags), m_folder(copyOf(folder)), m_file(copyOf(file)) {
    // Goes through the setter so that a null extension is stored as empty text.
    setDefaultExtension(defaultExtension);
}

// Cloning keeps the dialog apart from later changes to the caller's URI; null turns into a new
// empty URI.
P<IURI> CFileDialog::copyOf(const IURI* uri) { return uri ? uri->clone() : P<IURI>(create<CURI>()); }

void CFileDialog::insertFilter(int32_t index, IFileDialogFilter* filter) {
    // A negative index appends.
    if (index < 0) m_filters->add(filter);
    else m_filters->insert(index, filter);
}

P<IFileDialogFilter> CFileDialog::getFilter(int32_t index) {
    return P<IFileDialogFilter>::share(dynamicCast<IFileDialogFilter>(m_filters->get(index)));
}

// A filter "Text" with patterns *.txt and *.md gives "Text|*.txt;*.md", and a further filter
// follows after another "|". An entry without a description or patterns still writes its pair, so
// pair i of the text belongs to entry i of m_filters, the numbering that m_filterIndex uses.
String CFileDialog::wildcard() {
    String out(u"");
    for (int32_t i = 0; i < m_filters->getCount(); ++i) {
        auto* filter = dynamicCast<IFileDialogFilter>(m_filters->get(i));
        String patterns(u"");
        if (filter)
            for (P<IEnum> e = filter->getPatterns(); e && e->hasMore();) {
                auto* pattern = dynamicCast<IString>(e->next().get());
                if (!pattern) continue;
                if (!patterns.isEmpty()) patterns = patterns + u";";
                patterns = patterns + String(pattern);
            }
        const String description = filter ? filter->getDescription() : String(u"");
        if (!out.isEmpty()) out = out + u"|";
        out = out + (description.isNull() ? String(u"") : description) + u"|" + patterns;
    }
    return out;
}

String CFileDialog::completedName(const String& name) {
    // With ".txt" stored, "report" becomes "report.txt" while "notes.old" stays as it is. No dot
    // is inserted, so the stored extension has to bring its own.
    if (m_mode == kSave && !m_extension.isEmpty() && name.toStdString().find('.') == std::string::npos) return name + m_extension;
    return name;
}

// Cancelling returns false before the first member is written, so the folder, files and filter
// index from before remain.
bool CFileDialog::show() {
    const bool save = m_mode == kSave;
    long style = save ? wxFD_SAVE : wxFD_OPEN;
    if (save && !(m_flags & kNoOverwritePrompt)) style |= wxFD_OVERWRITE_PROMPT;
    if (!save && (m_flags & kMultipleSelection)) style |= wxFD_MULTIPLE;
    // wx takes the file's folder and name apart.
    wxString folder = pathOf(m_folder.get()), file;
    if (!isEmptyURI(m_file.get())) {
        const wxString path = pathOf(m_file.get());
        // The path "/home/a/b.txt" preselects "b.txt" in "/home/a"; a file that has a folder part
        // overrides m_folder.
        file = path.AfterLast('/');
        if (path.Find('/') != wxNOT_FOUND) folder = path.BeforeLast('/');
    }
    const String filters = wildcard();
    wxFileDialog dialog(m_parent.ownerWindow(), wxFileSelectorPromptStr, folder, file,
                        filters.isEmpty() ? wxString(wxFileSelectorDefaultWildcardStr) : toWx(filters), style);
    // An index outside the filter list is not passed on, and wx keeps its own default.
    if (m_filterIndex >= 0 && m_filterIndex < m_filters->getCount()) dialog.SetFilterIndex(m_filterIndex);
    if (dialog.ShowModal() != wxID_OK) return false;
    m_filterIndex = dialog.GetFilterIndex();
    wxArrayString paths;
    // Tests the wx style, not m_flags: the multiple flag has no effect in save mode, where a
    // single path is read.
    if (style & wxFD_MULTIPLE) dialog.GetPaths(paths);
    else paths.Add(dialog.GetPath());
    const String directory = withSlash(fromWx(dialog.GetDirectory()));
    m_folder = uriFromPath(directory);
    m_files->clear();
    for (const wxString& path : paths) {
        if (path.empty()) continue;
        const wxString name = path.AfterLast('/');
        // Only the last path component is checked for a dot, so "/v1.2/report" still receives the
        // extension.
        const String full = fromWx(path.BeforeLast('/')) + u"/" + completedName(fromWx(name));
        P<IURI> uri = uriFromPath(full);
        m_files->add(uri.get());
    }
    // The first chosen file doubles as the single result and is the same object as the first list
    // entry. With no usable path an empty URI stands in.
    m_file = m_files->getCount() > 0 ? P<IURI>::share(dynamicCast<IURI>(m_files->get(0))) : P<IURI>(create<CURI>());
    return true;
}

// ---- folder dialog

bool CFolderDialog::show() {
    wxDirDialog dialog(m_parent.ownerWindow(), m_title.isNull() || m_title.isEmpty() ? wxString(wxDirSelectorPromptStr) : toWx(m_title),
                       pathOf(m_folder.get()), wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
    // Both early returns leave m_folder as it was.
    if (dialog.ShowModal() != wxID_OK) return false;
    const wxString chosen = dialog.GetPath();
    if (chosen.empty()) return false;
    m_folder = uriFromPath(withSlash(fromWx(chosen)));
    return true;
}

// ---- message box

int32_t CMessageBox::resultOf(int32_t buttons, int answer) {
    // The retry sets run on relabelled buttons: Yes and No (and Cancel) stand for their own labels.
    if (buttons == 4) return answer == wxID_YES ? 4 : 1;
    // In set 5 Yes is Abort (1), No is Retry (4) and everything else is Ignore (5). This must
    // match the label order given in show().
    if (buttons == 5) return answer == wxID_YES ? 1 : answer == wxID_NO ? 4 : 5;
    switch (answer) {
        case wxID_CANCEL: return 1;
        case wxID_YES: return 2;
        case wxID_NO: return 3;
        default: return 0;
    }
}

int32_t CMessageBox::show() {
    long style = 0;
    switch (m_icon) {
        case 1: style |= wxICON_QUESTION; break;
        case 2: style |= wxICON_WARNING; break;
        case 3: style |= wxICON_ERROR; break;
        // Unknown icon numbers show the information icon, as unknown button sets below show a lone
        // OK.
        default: style |= wxICON_INFORMATION; break;
    }
    switch (m_buttons) {
        case 1: style |= wxOK | wxCANCEL; break;
        case 2: style |= wxYES_NO; break;
        case 3: case 5: style |= wxYES_NO | wxCANCEL; break;
        case 4: style |= wxYES_NO; break;
        default: style |= wxOK; break;
    }
    wxMessageDialog dialog(m_parent.ownerWindow(), toWx(m_text), toWx(m_caption), style);
    // wx still reports Yes, No or Cancel after relabelling, so changing the order of labels here
    // means changing resultOf() too.
    if (m_buttons == 4) dialog.SetYesNoLabels(_("&Retry"), _("&Cancel"));
    if (m_buttons == 5) dialog.SetYesNoCancelLabels(_("&Abort"), _("&Retry"), _("&Ignore"));
    // Closing a box that has no Cancel answers as its only or its No button, as the system's box did.
    m_result = resultOf(m_buttons, dialog.ShowModal());
    return m_result;
}

// ---- factories

P<IFileDialog> CFileDialogFactory::create(int32_t mode, int32_t flags, const IURI* file, IBase* unused, const String& defaultExtension,
                                          const IURI* folder, IBase* unused2) {
    // Qualified because the member named create hides the function template of the same name.
    return vesk::create<CFileDialog>(mode, flags, file, unused, defaultExtension, folder, unused2);
}

P<IFolderDialog> CFolderDialogFactory::create(const String& title) { return vesk::create<CFolderDialog>(title); }

P<IMessageBox> CMessageBoxFactory::create(const String& caption, const String& text, int32_t icon, int32_t buttons) {
    return vesk::create<CMessageBox>(caption, text, icon, buttons);
}

int32_t CMessageBoxFactory::showMessageBox(IWindow* parent, const String& caption, const String& text, int32_t icon, int32_t buttons) {
    P<IMessageBox> box = create(caption, text, icon, buttons);
    // Set as a counted parent, so the box holds a reference to it for as long as the box lives.
    if (parent) box->setParent(parent);
    return box->show();
}

}  // namespace vesk::gui::win32
