/*
 * Runs a file chooser built from a folder tree, a file list and a path navigator that listen to
 * one another, while the dialog listens to tree and list and filters what the list shows. When
 * focus reaches OK, the current selection is captured; onOkClicked combines it with a typed name,
 * may flatten folders through CFileCollector, and offers the result to the listeners, who can
 * refuse it. Selections also drive the preview: a loader works on the request and its picture is
 * applied on the GUI thread if it still matches the last request. File systems are grouped in
 * categories, one shown at a time.
 */
#include "common/dialog/wx/FileFoldersCtrlDialog.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "common/dialog/wx/FileCollector.h"
#include "common/dialog/wx/WorkArea.h"
#include "graphics/ImageElement.h"
#include "graphics/WxText.h"
#include "graphics/components/View.h"
#include "vesk/Localize.h"
#include "vesk/LogManager.h"
#include "vesk/Pathes.h"
#include "vesk/gui/win32/WxFileNames.h"
#include "vesk/win32/FileSystem.h"
#include "vesk/win32/IconFactory.h"
#include "vesk/win32/Trace.h"
#include "wxutil/Utils.h"

namespace common::dialog::wx {

using common::components::wx::CPreviewPicture;

namespace {

// The debug output takes UTF-16, whereas wchar_t may hold a whole code point, so the text is
// re-encoded by hand. A null string prints as an empty one.
void debugText(const vesk::String& text) {
    std::u16string wide;
    // ToStdWstring answers the string's own storage: the wxString must outlive the loop.
    const wxString converted = text.isNull() ? wxString() : wxString::FromUTF8(text.toStdString());
    for (wchar_t c : converted.ToStdWstring()) {
        if (uint32_t(c) > 0xFFFF) {
            // Splits a code point above the 16-bit range into a surrogate pair. U+1F600 gives v =
            // 0xF600, so the high half is 0xD800 + 0x3D = 0xD83D and the low half 0xDC00 + 0x200 =
            // 0xDE00. Where wchar_t has 16 bits this branch is not reached.
            const uint32_t v = uint32_t(c) - 0x10000;
            wide.push_back(char16_t(0xD800 + (v >> 10)));
            wide.push_back(char16_t(0xDC00 + (v & 0x3FF)));
        } else {
            wide.push_back(char16_t(c));
        }
    }
    vesk::win32::debugOutput(wide.c_str());
}

// Goes by the trailing slash alone and asks no file system, so a folder's URI must end in "/" to
// count as one. Null and an empty path are no folder.
bool isFolder(const vesk::IURI* uri) {
    if (!uri) return false;
    const std::string path = uri->getPath().toStdString();
    return !path.empty() && path.back() == '/';
}

// Null stays null, so a captured list may hold null entries.
vesk::P<vesk::IURI> copyOf(const vesk::IURI* uri) { return uri ? uri->clone() : nullptr; }

// The last part of a URI's path as the system's bytes: a local name keeps its bytes that are not UTF-8,
// which the URI's decoded names would read as Latin-1 characters.
std::string nameBytes(const vesk::IURI& uri) {
    std::string path;
    if (uri.isScheme("file")) {
        // A failed conversion leaves path empty, and the fallback below then uses the URI's own
        // text.
        try {
            path = vesk::pathBytesFromURI(&uri);
        } catch (...) {
        }
    }
    // Reached for other schemes and failed conversions. A folder's name is cut from its path, as
    // the path ends in "/" and has no file name after it.
    if (path.empty()) {
        if (!isFolder(&uri)) return uri.getFileName().isNull() ? std::string() : uri.getFileName().toStdString();
        path = uri.getPath().toStdString();
    }
    while (!path.empty() && path.back() == '/') path.pop_back();
    // With the trailing slashes gone, "/home/user/docs/" gives "docs". The root "/" has been
    // stripped to nothing and gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Empty pieces are dropped, so "a;;b;" gives just "a" and "b", and an empty text gives no pieces.
// Callers that go by position therefore count the non-empty pieces.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        const std::string piece = text.substr(start, at == std::string::npos ? std::string::npos : at - start);
        if (!piece.empty()) pieces.push_back(piece);
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return pieces;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // Text of blanks only ends here; substr would throw if it were given npos as its start.
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// The line is passed in because __LINE__ must expand at the call to tell the steps of showModal
// apart.
void traceLine(int line) {
    if (vesk::win32::isTraceEnabled()) tvl_trace(line, u"FileFoldersCtrlDialog.cpp", u"");
}

// The lowest byte is red and the third is blue: 0x00FF8000 gives red 0x00, green 0x80 and blue
// 0xFF. The top byte is ignored.
wxColour fromSkin(uint32_t bgr) { return wxColour(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff); }

}  // namespace

// ---- records

vesk::P<CFileFoldersCtrlDialog::CExtension> CFileFoldersCtrlDialog::CExtension::create(
    const std::vector<vesk::String>& patterns, const vesk::String& description) {
    vesk::P<CExtension> entry(vesk::adopt(new CExtension()));
    entry->m_patterns = patterns;
    entry->m_description = description;
    return entry;
}

vesk::P<CFileFoldersCtrlDialog::CExtension> CFileFoldersCtrlDialog::CExtension::create(const vesk::String& pattern) {
    // Serves the pattern typed into the name box, which has no entry in the type combo and so
    // needs no description.
    return create(std::vector<vesk::String>{pattern}, vesk::String(""));
}

IFileFoldersCtrlDialog* createFileFoldersCtrlDialog(wxWindow* parent, int options,
                                                    vesk::gui::IBaseSkinProvider* skinProvider) {
    // Several rows can be selected only when bit 8 is set and neither check box bit (1 or 2) is:
    // options 8 gives multiple selection, while 0 and 9 both give single. The style is worked out
    // here because the list takes it on creation.
    const long listStyle = ((options & 3) != 0 || (options & 8) == 0) ? wxLC_SINGLE_SEL : 0;
    return new CFileFoldersCtrlDialog(parent, options, skinProvider, listStyle);
}

// ---- construction

CFileFoldersCtrlDialog::CFileFoldersCtrlDialog(wxWindow* parent, int options,
                                               vesk::gui::IBaseSkinProvider* skinProvider, long listStyle)
    : CFileFoldersCtrlDialogBase(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(770, 514),
                                 wxDEFAULT_FRAME_STYLE | wxTAB_TRAVERSAL),
      m_urisToExpand(vesk::createArray(10)),
      m_openFolderOnOk(false),
      m_options(0),
      m_checkFilesMode(false),
      m_checkFoldersMode(false),
      m_previewMutex(vesk::createMutex()),
      m_skinProvider(vesk::P<vesk::gui::IBaseSkinProvider>::share(skinProvider)) {
    using namespace common::components::wx;
    // Made whether or not a preview area is shown, since that area can be added later and
    // addPreviewExtension must have a loader to register with.
    m_previewLoader = vesk::adopt(new CPreviewLoaderThread(this, 300));

    m_fileTree = new CFilesFoldersTreeCtrl(m_leftContentPanel, wxID_ANY, skinProvider, wxDefaultPosition,
                                           wxDefaultSize, wxTR_HAS_BUTTONS | wxBORDER_NONE, wxDefaultValidator,
                                           "treeCtrl");
    m_fileList = new CFilesFoldersListCtrl(m_rightPanel, wxID_ANY, vesk::P<vesk::IBase>(m_skinProvider),
                                           wxDefaultPosition, wxDefaultSize, listStyle);
    // Tree, list and navigator keep in step by hearing each other's notices. Every registration
    // made in this constructor has its counterpart in the destructor; a new one needs the same.
    m_fileTree->addListener(m_fileList);
    m_fileList->addListener(m_fileTree);
    // Bits read from options: 0x01 puts check boxes on files, 0x02 on folders, 0x04 makes OK open
    // a folder instead of accepting it, 0x10 shows the preview at once, 0x20 shows it when a
    // filter has a supported type, and 0x40 or 0x80 turns folders into their files on acceptance.
    m_options = options;
    m_openFolderOnOk = (options & 0x04) != 0;
    m_checkFilesMode = (options & 0x01) != 0;
    m_checkFoldersMode = (options & 0x02) != 0;
    m_fileTree->setCheckBoxes(m_checkFoldersMode);
    m_fileList->setCheckBoxes(m_checkFilesMode);
    m_lastFocus = Focus::none;

    m_navigatorPanel = new CQuickFileSystemNavigatorPanel(m_topPanel, wxID_ANY, skinProvider);
    m_navigatorPanel->addListener(m_fileTree);
    m_fileTree->addListener(m_navigatorPanel);

    m_leftContentPanel->SetBackgroundColour(m_fileTree->GetBackgroundColour());
    m_leftContentPanel->GetSizer()->Add(m_fileTree, 1, wxEXPAND | wxTOP | wxLEFT, 2);
    m_rightPanel->GetSizer()->Add(m_fileList, 1, wxEXPAND, 0);
    m_topPanel->GetSizer()->Add(m_navigatorPanel, 1, wxEXPAND, 0);

    m_fileTree->addListener(this);
    m_fileList->addListener(this);
    m_fileList->addFilter(this);

    const wxSize buttonSize(wxutil::scaleByDPI(24), wxutil::scaleByDPI(24));
    for (wxBitmapButton* button : {m_bitmapButton1, m_bitmapButton2}) {
        button->SetSize(buttonSize);
        button->SetMinSize(buttonSize);
    }
    Layout();
    m_bitmapButton2->SetBitmap(makeButtonBitmap(11));
    m_bitmapButton1->SetBitmap(makeButtonBitmap(12));

    // Focus on one of these windows decides what OK will act on, see onFocus. Windows left out,
    // such as the Cancel button, do not change the capture. The destructor unbinds by the same
    // list, so it must not change in between.
    m_focusWindows = {m_fileTree, m_fileList, m_okButton, m_fileNameText, m_fileTypeCombo, m_bitmapButton1,
                      m_bitmapButton2};
    for (wxWindow* window : m_focusWindows) window->Bind(wxEVT_SET_FOCUS, &CFileFoldersCtrlDialog::onFocus, this);
    Bind(wxEVT_MOVE, &CFileFoldersCtrlDialog::onMoveOrSize, this);
    Bind(wxEVT_SIZE, &CFileFoldersCtrlDialog::onMoveOrSize, this);

    // Must be null before showPreviewArea runs, which returns at once when it finds a view.
    m_previewView = nullptr;
    // Category 0 has to exist before file systems are added, because addFileSystem ignores an
    // index past the end.
    addCategory(vesk::localize("common.dialog.wx.CFileFoldersCtrlDialog.CommonFilesystemCategory", "Default"));
    m_previewPanel->Hide();
    if (options & 0x10) showPreviewArea();
    Layout();
}

CFileFoldersCtrlDialog::~CFileFoldersCtrlDialog() {
    delete m_previewBackground;
    m_previewBackground = nullptr;
    for (wxWindow* window : m_focusWindows) window->Unbind(wxEVT_SET_FOCUS, &CFileFoldersCtrlDialog::onFocus, this);
    // The controls outlive this body, as wx destroys child windows later, from the base
    // destructors. Unhooked here, they cannot send a notice to a dialog whose members are already
    // gone.
    m_fileList->removeFilter(this);
    m_fileList->removeListener(this);
    m_navigatorPanel->removeListener(m_fileTree);
    m_fileTree->removeListener(m_fileList);
    m_fileTree->removeListener(m_navigatorPanel);
    m_fileTree->removeListener(this);
    m_fileList->removeListener(m_fileTree);
    // The loader was given this dialog to report to, so it has to be finished before the members
    // go. Cancelling first keeps the wait from lasting through a whole load.
    if (m_previewLoader) {
        m_previewLoader->cancel();
        m_previewLoader->waitForWorker();
        m_previewLoader = nullptr;
    }
    // A hand-over still queued must not reach a view that goes with the frame.
    m_previewView = nullptr;
}

wxBitmap CFileFoldersCtrlDialog::makeButtonBitmap(int stockIndex) {
    vesk::P<vesk::IIconFactory>& factory = vesk::getGlobal<vesk::IIconFactory>();
    vesk::P<vesk::IURI> uri = factory->getStockIconURI(stockIndex);
    vesk::P<vesk::IIcon> icon = factory->loadIcon(*uri, 16, 16);
    auto* native = vesk::castTo<vesk::win32::IWin32Icon>(icon.get());
    const int side = wxutil::scaleByDPI(16);
    wxBitmap bitmap(side, side, 24);
    wxMemoryDC dc(bitmap);
    const wxColour back = m_skinProvider ? fromSkin(m_skinProvider->getColour(2))
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    // The bitmap has 24 bits and thus no transparency: the button's background is painted first
    // and shows through the clear parts of the icon. If the icon cannot be converted, the plain
    // background remains.
    dc.SetBackground(wxBrush(back));
    dc.Clear();
    const wxIcon wx = vesk::win32::toWxIcon(native->getHandle());
    if (wx.IsOk()) dc.DrawIcon(wx, 0, 0);
    // wx requires a bitmap to be released from its memory DC before it is used elsewhere, here by
    // the button.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// ---- file systems and categories

void CFileFoldersCtrlDialog::addFileSystem(const vesk::String& name, vesk::IFileSystem* fileSystem,
                                           vesk::IIconFactory* iconFactory, bool expandRoots, int category) {
    if (category < 0 || size_t(category) >= m_categories.size()) return;
    vesk::P<SFileSystem> entry = SFileSystem::create();
    entry->name = name;
    entry->fileSystem = vesk::P<vesk::IFileSystem>::share(fileSystem);
    entry->iconFactory = vesk::P<vesk::IIconFactory>::share(iconFactory);
    // Recorded for every valid category, shown or not; onCategoryClicked later fills the tree from
    // these records.
    m_categories[size_t(category)].push_back(entry);
    if (category == m_currentCategory) {
        if (expandRoots && fileSystem) {
            vesk::P<vesk::IConstEnum> roots = fileSystem->getRootURIs();
            while (roots && roots->hasMore()) {
                vesk::PC<vesk::IBase> item = roots->nextConst();
                // Roots are only remembered here and expanded by showModal. Those of a category
                // not currently shown are not collected.
                if (const auto* uri = vesk::dynamicCast<vesk::IURI>(item.get())) m_urisToExpand->add(uri->clone().get());
            }
        }
        m_fileTree->addFileSystem(name, fileSystem, iconFactory, false);
        // Each addition to the shown category points the list at the new file system, so the one
        // added last is the one listed.
        m_fileList->setFileSystem(fileSystem, iconFactory);
    }
    Layout();
}

void CFileFoldersCtrlDialog::removeFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory,
                                              int category) {
    if (category == m_currentCategory) {
        // The controls let go before the record is erased below, since that record holds a share
        // in the file system.
        m_fileTree->removeFileSystem(fileSystem, iconFactory);
        m_fileList->setFileSystem(nullptr, nullptr);
    }
    if (category < 0 || size_t(category) >= m_categories.size()) return;
    auto& list = m_categories[size_t(category)];
    for (auto it = list.begin(); it != list.end(); ++it)
        if ((*it)->fileSystem.get() == fileSystem) {
            // The match is by file system alone; the icon factory plays no part. Only the first
            // match goes, and the loop has to stop here because erase invalidates the iterator.
            list.erase(it);
            break;
        }
}

void CFileFoldersCtrlDialog::removeAllFileSystems() {
    // The buttons of the removed categories go with them: button i stays category i.
    for (wxToggleButton* button : m_categoryButtons) button->Destroy();
    m_categoryButtons.clear();
    m_categories.clear();
    // Both vectors are empty by now, so the new default category gets index 0 again, in agreement
    // with the current category set next.
    addCategory(vesk::localize("common.dialog.wx.CFileFoldersCtrlDialog.CommonFilesystemCategory", "Default"));
    m_currentCategory = 0;
    m_fileTree->removeAllFileSystems();
    m_fileList->setFileSystem(nullptr, nullptr);
}

// The index returned is at once the place in m_categories, the place in m_categoryButtons and the
// offset of the button's id: the third category gets kCategoryButtonId + 2, from which
// onCategoryClicked recovers 2. The two vectors must therefore grow and shrink together.
int CFileFoldersCtrlDialog::addCategory(const vesk::String& name) {
    const int index = int(m_categories.size());
    auto* button = new wxToggleButton(m_leftTopPanel, kCategoryButtonId + index, graphics::toWx(name));
    button->Bind(wxEVT_TOGGLEBUTTON, &CFileFoldersCtrlDialog::onCategoryClicked, this);
    m_leftTopPanel->GetSizer()->Add(button, 0, wxALL, 2);
    m_categoryButtons.push_back(button);
    // With two or more buttons there is a choice to show, so the first appears pressed. A single
    // category needs no mark, as showModal hides the whole bar.
    if (m_categoryButtons.size() >= 2) m_categoryButtons.front()->SetValue(true);
    m_categories.emplace_back();
    m_leftTopPanel->Layout();
    m_leftTopPanel->GetSizer()->Layout();
    return index;
}

void CFileFoldersCtrlDialog::onCategoryClicked(wxCommandEvent& event) {
    const int b = event.GetId() - kCategoryButtonId;
    if (b < 0 || size_t(b) >= m_categories.size()) return;
    // Makes the toggle buttons act like radio buttons: clicking the pressed one keeps it pressed.
    // SetValue sends no event, so this does not call the handler again.
    for (size_t i = 0; i < m_categoryButtons.size(); ++i) m_categoryButtons[i]->SetValue(int(i) == b);
    m_fileTree->removeFavorites();
    // Still needs the old m_currentCategory to know what to take out of the tree, which is why
    // that member is updated last.
    for (const auto& entry : m_categories[size_t(m_currentCategory)])
        m_fileTree->removeFileSystem(entry->fileSystem.get(), entry->iconFactory.get());
    for (const auto& entry : m_categories[size_t(b)])
        m_fileTree->addFileSystem(entry->name, entry->fileSystem.get(), entry->iconFactory.get(), false);
    const auto& chosen = m_categories[size_t(b)];
    if (chosen.empty())
        m_fileList->setFileSystem(nullptr, nullptr);
    else
        m_fileList->setFileSystem(chosen.front()->fileSystem.get(), chosen.front()->iconFactory.get());
    // Favourites are shown with category 0 only. They were removed above whatever the category, so
    // they are put back when the user returns to it.
    if (b == 0 && m_favoritesStore) m_fileTree->setFavorites(m_favoritesName, m_favoritesStore.get());
    m_currentCategory = b;
}

void CFileFoldersCtrlDialog::setCheckedURIs(vesk::IArray* uris) { m_fileTree->setCheckedURIs(uris); }

bool CFileFoldersCtrlDialog::selectURI(const vesk::IURI* uri) {
    // The tree goes first, and the list, which listens to it, is then asked for the item itself.
    // The answer returned is the list's alone.
    m_fileTree->selectURI(uri);
    return m_fileList->selectURI(uri);
}

void CFileFoldersCtrlDialog::addListener(IFileFoldersCtrlDialogListener* listener, bool counted) {
    if (counted)
        m_listeners.add(listener);
    else
        m_listeners.addFrail(listener);
}

bool CFileFoldersCtrlDialog::removeListener(IFileFoldersCtrlDialogListener* listener) {
    return m_listeners.remove(listener);
}

bool CFileFoldersCtrlDialog::setStartURI(const vesk::IURI* uri) { return m_fileTree->selectURI(uri); }

vesk::P<vesk::IURI> CFileFoldersCtrlDialog::getCurrentFolderURI() { return m_fileTree->getSelectedURI(true); }

void CFileFoldersCtrlDialog::setOkLabel(const vesk::String& label) { m_okButton->SetLabel(graphics::toWx(label)); }

void CFileFoldersCtrlDialog::setCancelLabel(const vesk::String& label) {
    m_cancelButton->SetLabel(graphics::toWx(label));
}

void CFileFoldersCtrlDialog::setFavorites(const vesk::String& name, vesk::IValueStore* store) {
    // Name and store are kept so that onCategoryClicked can restore the favourites after another
    // category was shown.
    m_favoritesName = name;
    m_favoritesStore = vesk::P<vesk::IValueStore>::share(store);
    m_fileTree->setFavorites(name, store);
}

void CFileFoldersCtrlDialog::setShowFileSystemRoots(bool on) { m_fileTree->setShowFileSystemRoots(on); }

// ---- showing

int CFileFoldersCtrlDialog::showModal() {
    traceLine(__LINE__);
    // The dialog can be shown repeatedly. A typed result kept from the last time would otherwise
    // be returned by getSelectedURIs in place of the new selection.
    m_acceptedURIs = nullptr;
    if (m_categories.size() < 2) m_leftTopPanel->Hide();
    if (m_savedSize.x > 0 && m_savedSize.y > 0) {
        SetSize(m_savedSize);
    } else {
        // The first showing takes one pixel off each side, 770 by 514 becoming 769 by 513, but
        // remembers the full size for the next time unless the user resizes the window.
        const wxSize size = GetSize();
        SetSize(wxSize(size.x - 1, size.y - 1));
        m_savedSize = size;
    }
    // The point (0, 0) stands for "no position remembered yet".
    if (m_savedPosition != wxPoint(0, 0)) {
        Move(m_savedPosition);
    } else {
        // Left to the window manager, a dialog this tall may run past the screen's bottom. Made without a
        // parent, it stands over the program's main window.
        wxutil::placeCentredOn(this, GetParent() ? GetParent() : wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        m_savedPosition = GetPosition();
    }
    fitOnWorkArea(this, true);
    traceLine(__LINE__);
    // Trouble while filling the combo, expanding roots or adding the preview is only logged; the
    // dialog still opens.
    try {
        // Each showing starts without a typed pattern and, through fillTypeCombo, with the first
        // file type selected.
        m_typedFilter = nullptr;
        fillTypeCombo();
        for (int32_t i = 0; i < m_urisToExpand->getCount(); ++i)
            m_fileTree->expandURI(vesk::dynamicCast<vesk::IURI>(m_urisToExpand->get(i)));
        if (m_options & 0x20) runPreviewTest();
    } catch (const vesk::CException& e) {
        debugText("Dlg ShowModal vesk error");
        debugText(e.getType());
        debugText(e.getText());
    } catch (...) {
        debugText("Dlg ShowModal error other");
    }
    traceLine(__LINE__);
    // A folder already chosen, for instance through setStartURI, is kept; otherwise the tree would
    // open with nothing selected.
    if (!m_fileTree->GetSelection().IsOk()) m_fileTree->selectFirstFileSystem();
    // A frame gives none of its controls the keys when it opens: the list takes them, so that the arrows,
    // Return and Escape work before a first click.
    m_fileList->SetFocus();
    traceLine(__LINE__);
    return CFileFoldersCtrlDialogBase::showModal();
}

void CFileFoldersCtrlDialog::onMoveOrSize(wxEvent& event) {
    event.Skip();
    // Moves and sizes set by the program before the window is shown are not remembered; only those
    // made while it is visible replace the saved values.
    if (!IsShown()) return;
    if (event.GetEventType() == wxEVT_MOVE)
        m_savedPosition = GetPosition();
    else
        m_savedSize = GetSize();
}

void CFileFoldersCtrlDialog::onCharHook(wxKeyEvent& event) {
    if (event.GetKeyCode() == WXK_ESCAPE) {
        // During a rename Escape belongs to the label editor and must abandon the edit, not the
        // dialog. Skip passes the key on to it.
        if (m_fileList->isEditingLabel()) {
            event.Skip();
            return;
        }
        wxCommandEvent cancel(wxEVT_BUTTON, m_cancelButton->GetId());
        onCancelClicked(cancel);
        return;
    }
    CFileFoldersCtrlDialogBase::onCharHook(event);
}

// Answers wx's update events, so the control follows the start and end of a rename without being
// told of either.
void CFileFoldersCtrlDialog::enableUnlessEditing(wxUpdateUIEvent& event) { event.Enable(!m_fileList->isEditingLabel()); }

void CFileFoldersCtrlDialog::onBitmapButton1Clicked(wxCommandEvent&) { m_fileList->goUp(); }

void CFileFoldersCtrlDialog::onBitmapButton2Clicked(wxCommandEvent&) { m_fileList->newFolder(wxString()); }

void CFileFoldersCtrlDialog::onCancelClicked(wxCommandEvent&) { endModal(wxID_CANCEL); }

// ---- filters

void CFileFoldersCtrlDialog::addExtension(const std::vector<vesk::String>& patterns, const vesk::String& description) {
    debugText("BEGIN ADDED EXTENSION");
    for (const vesk::String& pattern : patterns) debugText(pattern);
    debugText(description);
    debugText("END ADDED EXTENSION");
    m_extensions.push_back(CExtension::create(patterns, description));
}

// The text comes as pairs of description and patterns split by "|", and a last piece without a
// partner is ignored. "Images (*.jpg;*.png)|*.jpg;*.png" loses its bracket, leaving "Images", gets
// the patterns ".jpg" and ".png", and ends as "Images (.jpg;.png)".
void CFileFoldersCtrlDialog::setWildcard(const vesk::String& wildcard) {
    const std::vector<std::string> pieces = split(wildcard.isNull() ? std::string() : wildcard.toStdString(), '|');
    for (size_t i = 0; i + 1 < pieces.size(); i += 2) {
        std::string description = pieces[i];
        const size_t star = description.find("(*.");
        const size_t dot = description.find("(.");
        size_t start = std::string::npos;
        // When both forms of bracket occur, the later one is taken as the start of the pattern
        // list. With neither, start stays npos and nothing is cut.
        if (star != std::string::npos && dot != std::string::npos)
            start = std::max(star, dot);
        else
            start = star != std::string::npos ? star : dot;
        const size_t end = description.find(')');
        if (start != std::string::npos && end != std::string::npos && end > start)
            description.erase(start, end - start + 1);
        description = trim(description);

        std::vector<vesk::String> patterns;
        std::string joined;
        for (std::string piece : split(pieces[i + 1], ';')) {
            // "*.jpg" and ".jpg" both become ".jpg".
            if (piece.empty() || piece[0] != '.') piece.erase(0, 1);
            if (!joined.empty()) joined += ";";
            joined += piece;
            // "*.*" arrives here as ".*", the form that accept and collectFiles recognise as every
            // file.
            patterns.push_back(vesk::String::fromStdString(piece));
        }
        // One or two patterns are listed after the description; from three on it stands alone.
        if (patterns.size() == 1 || patterns.size() == 2)
            description += " (" + joined + ")";
        else if (patterns.empty())
            description += " ()";
        addExtension(patterns, vesk::String::fromStdString(description));
    }
}

void CFileFoldersCtrlDialog::clearExtensions() {
    m_extensions.clear();
    // The typed pattern takes precedence over the combo, so it has to go too or it would go on
    // filtering.
    m_typedFilter = nullptr;
}

void CFileFoldersCtrlDialog::fillTypeCombo() {
    m_fileTypeCombo->Clear();
    if (!m_extensions.empty()) {
        // Entry i of the combo must be entry i of m_extensions, since currentFilterEntry uses the
        // selected index directly.
        for (const auto& entry : m_extensions) m_fileTypeCombo->Append(graphics::toWx(entry->getDescription()));
    } else {
        // Only a label: with no extensions registered currentFilterEntry returns null and accept
        // lets everything through.
        m_fileTypeCombo->Append(graphics::localizeWx("common.components.wx.CFileFoldersCtrlDialog.allfiles",
                                                     "All files") +
                                " (*.*)");
    }
    m_fileTypeCombo->SetSelection(0);
}

void CFileFoldersCtrlDialog::onFileTypeSelected(wxCommandEvent&) {
    // Picking a type overrides a pattern typed earlier. The reload then puts the list's items
    // through accept again.
    m_typedFilter = nullptr;
    m_fileList->reload();
}

// A typed pattern wins over the combo's choice, and null means no filter. The pointer is borrowed
// from m_typedFilter or m_extensions and is good only until these change.
CFileFoldersCtrlDialog::CExtension* CFileFoldersCtrlDialog::currentFilterEntry() const {
    if (m_typedFilter) return m_typedFilter.get();
    if (m_extensions.empty()) return nullptr;
    int index = m_fileTypeCombo->GetSelection();
    if (index == wxNOT_FOUND) index = 0;
    if (index < 0 || size_t(index) >= m_extensions.size()) return nullptr;
    return m_extensions[size_t(index)].get();
}

bool CFileFoldersCtrlDialog::accept(vesk::IFileObject* object) {
    // Folders pass whatever the filter, so the user can still walk through them.
    if (!object || object->isFolder()) return true;
    CExtension* entry = currentFilterEntry();
    if (!entry || entry->getPatternCount() == 0) return true;
    vesk::String extension;
    if (vesk::P<vesk::IURI> uri = object->getURI()) extension = uri->getExtension();
    // When the URI yields no extension, the part from the last "." of the displayed name is used,
    // so "archive.tar.gz" counts as ".gz". A name without "." gives an empty extension, which a
    // pattern such as ".jpg" does not match.
    if (extension.isNull() || extension.isEmpty()) {
        const std::string name = object->getName().isNull() ? std::string() : object->getName().toStdString();
        const size_t dot = name.rfind('.');
        extension = vesk::String::fromStdString(dot == std::string::npos ? std::string() : name.substr(dot));
    }
    for (int i = 0; i < entry->getPatternCount(); ++i) {
        const vesk::String pattern = entry->getPattern(i);
        if (pattern.toStdString() == ".*") return true;
        // Case is ignored, so "PHOTO.JPG" passes the pattern ".jpg".
        if (pattern->equalsIgnoreCase(extension.get(), 0, -1)) return true;
    }
    return false;
}

// ---- preview

void CFileFoldersCtrlDialog::addPreviewExtension(const vesk::String& extension) {
    if (m_previewLoader) m_previewLoader->addExtension(extension);
}

void CFileFoldersCtrlDialog::setPreviewBackground(const wxBitmap& bitmap) {
    delete m_previewBackground;
    // Kept as a member because the view may not exist yet; showPreviewArea applies the bitmap when
    // it makes one.
    m_previewBackground = new wxBitmap(bitmap);
    if (m_previewView) m_previewView->setCanvasStyle(graphics::CColourFill(*m_previewBackground));
}

void CFileFoldersCtrlDialog::showPreviewArea() {
    if (m_previewView) return;
    m_previewPanel->Show();
    m_previewView = new graphics::components::CView(m_previewPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    m_previewView->SetMinSize(wxSize(250, -1));
    m_previewView->setInfoText(graphics::localizeWx("common.components.wx.CFileFoldersCtrlDialog.Preview", "Preview"));
    m_previewView->setInfoTextPlacement(1);
    if (m_skinProvider) {
        m_previewView->setInfoTextColour(fromSkin(m_skinProvider->getColour(0)));
        const wxColour back = fromSkin(m_skinProvider->getColour(2));
        m_previewView->setCanvasStyle(graphics::CColourFill(back, back, 0));
    } else {
        m_previewView->setInfoTextColour(wxColour(140, 140, 140));
        m_previewView->setCanvasStyle(graphics::CColourFill(wxColour(255, 255, 255), wxColour(235, 235, 235), 0));
    }
    m_previewPanel->GetSizer()->Add(m_previewView, 1, wxEXPAND | wxALL, 5);
    m_previewPanel->Layout();
    // Comes after the skin's colours so that a background set by the caller replaces them.
    if (m_previewBackground) m_previewView->setCanvasStyle(graphics::CColourFill(*m_previewBackground));
    const wxSize size = GetSize();
    // Makes room for the new pane: a window 770 wide grows to 900, while a wider one and the
    // height are left alone.
    if (size.x < 900) SetSize(wxSize(900, size.y));
    Layout();
}

void CFileFoldersCtrlDialog::runPreviewTest() {
    // One supported pattern in one filter entry is enough. The filters must have been added before
    // showModal for this to find them.
    for (const auto& entry : m_extensions)
        for (int i = 0; i < entry->getPatternCount(); ++i)
            if (m_previewLoader->isSupportedExtension(entry->getPattern(i))) {
                showPreviewArea();
                return;
            }
}

void CFileFoldersCtrlDialog::startPreview(const vesk::IURI& uri) {
    vesk::CMutexLock lock(m_previewMutex);
    if (m_previewView)
        m_previewView->setInfoText(
            graphics::localizeWx("common.dialog.wx.CFileFoldersCtrlDialog.LoadPreview", "Load Preview..."));
    // applyPreview compares each arriving picture with this copy. A later request replaces it, so
    // the picture of the earlier one no longer matches and is dropped.
    m_previewRequest = uri.clone();
    m_previewLoader->requestPreview(&uri, m_fileList->getFileSystem(), false);
}

void CFileFoldersCtrlDialog::stopPreview() {
    {
        vesk::CMutexLock lock(m_previewMutex);
        // With no request on record, a picture that was finished before the cancel took effect is
        // turned away by applyPreview.
        m_previewRequest = nullptr;
        if (m_previewLoader) m_previewLoader->cancel();
    }
    // Queues an empty result that clears the view. When startPreview follows at once, as in
    // onItemCheckChanged, the clearing is still served before the new picture, because it was
    // queued first.
    if (m_previewLoader) onPreviewLoaded(nullptr);
}

void CFileFoldersCtrlDialog::onPreviewLoaded(const vesk::P<CPreviewPicture>& picture) {
    // Views change on the GUI thread only; CallAfter keeps the reports in their order.
    CallAfter([this, picture] { applyPreview(picture); });
}

void CFileFoldersCtrlDialog::applyPreview(const vesk::P<CPreviewPicture>& picture) {
    vesk::CMutexLock lock(m_previewMutex);
    if (!m_previewView) return;
    // A result of an earlier request, or one that came after a stop, does not show.
    if (picture && (!m_previewRequest || !picture->uri ||
                    picture->uri->toString().toStdString() != m_previewRequest->toString().toStdString()))
        return;
    m_previewView->setInfoText(graphics::localizeWx("common.components.wx.CFileFoldersCtrlDialog.Preview", "Preview"));
    // A null picture has no URI to compare and passes the check above: it is the order to clear
    // the view.
    if (!picture) {
        m_previewView->setDocument(nullptr);
        return;
    }
    const wxBitmap bitmap = picture->toBitmap();
    vesk::P<graphics::CGraphicDocument> document(vesk::adopt(new graphics::CGraphicDocument()));
    vesk::P<graphics::CGraphicImage> image(vesk::adopt(new graphics::CGraphicImage()));
    image->setSize(bitmap.GetWidth(), bitmap.GetHeight());
    image->setBitmap(bitmap);
    document->addElement(image);
    document->setContentBox(image->getBoundingRect());
    m_previewView->setDocument(document);
}

// True when the view's document has at least one element. The size is written only if the first
// element is an image with a bitmap and is otherwise left as the caller set it.
bool CFileFoldersCtrlDialog::hasPreviewPicture(wxSize* size) const {
    if (!m_previewView || !m_previewView->getDocument()) return false;
    auto* container = m_previewView->getDocument().get();
    if (container->getCount() == 0) return false;
    if (size) {
        auto* image = dynamic_cast<graphics::CGraphicImage*>(container->getElement(0).get());
        if (image && image->getBitmap()) *size = image->getBitmap()->GetSize();
    }
    return true;
}

// ---- tree and list notices

void CFileFoldersCtrlDialog::onFileSystemSelected(vesk::IFileSystem*, vesk::IIconFactory*) { stopPreview(); }

void CFileFoldersCtrlDialog::onFolderSelected(vesk::IURI*) {
    // Emptied so that OK does not act on the name of a file from the folder just left.
    showInNameBox(std::string());
    stopPreview();
}

void CFileFoldersCtrlDialog::onFolderOpened(vesk::IURI*) { stopPreview(); }

void CFileFoldersCtrlDialog::onItemCheckChanged(int, vesk::IURI* uri) {
    stopPreview();
    if (!uri) return;
    // With check boxes on files, the name box shows the name of a folder and is left as it was for
    // a file. Without them a file is named and a folder empties the box.
    if (isFolder(uri)) {
        showInNameBox(m_checkFilesMode ? nameBytes(*uri) : std::string());
        return;
    }
    if (!m_checkFilesMode) showInNameBox(nameBytes(*uri));
    // Previews need a view, exactly one selected row and a type the loader supports; in other
    // cases the view stays cleared by the stopPreview above.
    if (m_previewView && m_fileList->GetSelectedItemCount() == 1 &&
        m_previewLoader->isSupportedExtension(uri->getExtension()))
        startPreview(*uri);
}

void CFileFoldersCtrlDialog::onFileOpened(vesk::IURI* uri) {
    // Opening a file in the list moves no focus to OK, so the capture is filled here by hand. As
    // it is then not empty, onOkClicked does not replace it with the text of the name box.
    m_capturedURIs.clear();
    if (uri) m_capturedURIs.push_back(copyOf(uri));
    wxCommandEvent ok(wxEVT_BUTTON, m_okButton->GetId());
    onOkClicked(ok);
}

// ---- focus, name box and acceptance

void CFileFoldersCtrlDialog::onFocus(wxFocusEvent& event) {
    event.Skip();
    wxObject* source = event.GetEventObject();
    if (source == m_fileTree) {
        m_lastFocus = Focus::tree;
    } else if (source == m_fileList) {
        m_lastFocus = Focus::list;
    } else if (source == m_okButton) {
        // The click on OK takes the focus away from the tree or list, so this is the moment to
        // note what was selected there. m_lastFocus tells which of the two the user was in just
        // before.
        if (m_lastFocus == Focus::tree) {
            m_capturedURIs.clear();
            if (vesk::P<vesk::IURI> selected = m_fileTree->getSelectedURI(true)) m_capturedURIs.push_back(selected);
        } else if (m_lastFocus == Focus::list) {
            m_capturedURIs.clear();
            vesk::P<vesk::IArray> selected = m_fileList->getSelectedURIs();
            for (int32_t i = 0; i < selected->getCount(); ++i)
                m_capturedURIs.push_back(copyOf(vesk::dynamicCast<vesk::IURI>(selected->get(i))));
        }
        // If OK gets the focus again with no visit to tree or list in between, neither branch
        // above runs and the earlier capture stays.
        m_lastFocus = Focus::none;
    } else {
        m_lastFocus = Focus::none;
        // Going to the name box, the type combo or a folder button drops the capture. onOkClicked
        // takes an empty capture as leave to use the typed name.
        m_capturedURIs.clear();
    }
}

vesk::P<vesk::IArray> CFileFoldersCtrlDialog::getSelectedURIs() {
    // Set only for a typed name. It has already been through collectFiles and the shell lookup, so
    // it is returned as it is.
    if (m_acceptedURIs) return m_acceptedURIs;
    vesk::P<vesk::IArray> result;
    // What was captured comes before the folders ticked in the tree, and those come before the
    // rows selected in the list. After the dialog has closed the capture is empty, so the controls
    // are read again.
    if (!m_capturedURIs.empty()) {
        result = vesk::createArray(10);
        for (const auto& uri : m_capturedURIs) result->add(uri.get());
    } else if (m_checkFoldersMode) {
        result = m_fileTree->getCheckedURIs();
    } else {
        result = m_fileList->getSelectedURIs();
    }
    if (m_options & 0xC0) result = collectFiles(result);
    return result;
}

void CFileFoldersCtrlDialog::showInNameBox(const std::string& bytes) {
    // The bytes and their displayed form are stored as a pair, by which typedLocation can tell a
    // name put here by the dialog from one the user edited.
    m_nameBoxBytes = bytes;
    m_nameBoxShown = vesk::gui::win32::shownFileName(vesk::gui::win32::fileNameText(bytes));
    // ChangeValue, unlike SetValue, sends no text event.
    m_fileNameText->ChangeValue(m_nameBoxShown);
}

vesk::P<vesk::IURI> CFileFoldersCtrlDialog::typedLocation(const wxString& text, bool existing) {
    // Text still equal to what was displayed stands for the original bytes, which may not be valid
    // UTF-8 and could not be regained from the display. Once edited, the text itself counts.
    const bool given = !m_nameBoxBytes.empty() && text == m_nameBoxShown;
    const std::string raw = given ? m_nameBoxBytes : text.utf8_string();
    const vesk::String typed =
        given ? vesk::String::copyFromCodePage(raw.data(), int(raw.size())) : graphics::fromWx(text);
    const bool absolute = !raw.empty() && (raw[0] == '/' || raw.find(':') != std::string::npos);
    // Without a file there, a path still names what the user asked for.
    const auto locate = [existing](const vesk::String& path) {
        return existing ? common::components::wx::resolveLocation(path) : vesk::uriFromPath(path);
    };
    if (absolute) return locate(typed);
    // A bare name is taken in the folder shown.
    vesk::P<vesk::IURI> folder = m_fileList->getCurrentFolder();
    if (!folder) return nullptr;
    const std::string base = vesk::pathBytesFromURI(folder.get());
    if (base.empty()) return nullptr;
    // Joined as bytes, with a slash only where one is lacking: "/home/user" and "/home/user/" both
    // give "/home/user/a.txt". A current folder without a local path has already returned null
    // above.
    const std::string path = base + (base.back() == '/' ? "" : "/") + raw;
    return locate(vesk::String::copyFromCodePage(path.data(), int(path.size())));
}

void CFileFoldersCtrlDialog::onFileNameEnter(wxCommandEvent&) {
    const wxString text = m_fileNameText->GetValue();
    if (text.empty()) return;
    m_typedFilter = nullptr;
    if (text.StartsWith("*.")) {
        // "*.jpg" becomes ".jpg", the same form setWildcard stores, so accept treats both alike.
        m_typedFilter = CExtension::create(graphics::fromWx(text.Mid(1)));
        m_fileList->reload();
    } else if (vesk::P<vesk::IURI> location = typedLocation(text)) {
        // The name of an existing file is accepted, as OK accepts it; a folder is opened.
        if (!isFolder(location.get()) && !text.EndsWith("/") && location->isScheme("file") &&
            wxFileName::FileExists(vesk::gui::win32::fileNameText(vesk::pathBytesFromURI(location.get())))) {
            wxCommandEvent ok(wxEVT_BUTTON, m_okButton->GetId());
            onOkClicked(ok);
            return;
        }
        selectURI(location.get());
    }
    // Leaves the text selected, so that the next key typed replaces it.
    m_fileNameText->SelectAll();
}

void CFileFoldersCtrlDialog::onOkClicked(wxCommandEvent& event) {
    const wxString text = m_fileNameText->GetValue();
    bool typedChosen = false;
    if (!text.empty() && !text.StartsWith("*.")) {
        // An exception while the typed name is looked up is dropped, and OK goes on with whatever
        // has been captured by then.
        try {
            vesk::P<vesk::IURI> location = typedLocation(text);
            // A typed folder is opened and the dialog stays up; so does any text ending in "/",
            // even if nothing was found for it.
            if (isFolder(location.get()) || text.EndsWith("/")) {
                onFileNameEnter(event);
                return;
            }
            if (!location && m_capturedURIs.empty()) {
                // No such file: handed back all the same, for the caller to say so.
                if ((location = typedLocation(text, false))) {
                    m_capturedURIs.push_back(location);
                    typedChosen = true;
                }
                location = nullptr;
            }
            // A typed name of an existing file is what OK hands back: selected first, as Enter does.
            // Typing took the focus, so nothing was captured; a box that only follows the list is left.
            if (location && m_capturedURIs.empty()) {
                vesk::P<vesk::IURI> folder = location->getDirectoryURI();
                vesk::P<vesk::IURI> shown = m_fileList->getCurrentFolder();
                // A file in the folder already shown needs only the list's selection; for another
                // folder the tree has to move as well.
                if (folder && shown && folder->toString() == shown->toString())
                    m_fileList->selectURI(location.get());
                else
                    selectURI(location.get());
                // Filled only after the selecting is done, since selecting can send notices and
                // focus changes back into this dialog.
                m_capturedURIs.clear();
                m_capturedURIs.push_back(location);
                typedChosen = true;
            }
        } catch (...) {
        }
    }
    // In this mode OK on a folder means "go there": list and tree are both told, and the listeners
    // are not asked. The first captured entry decides.
    if (m_openFolderOnOk && !m_capturedURIs.empty() && isFolder(m_capturedURIs.front().get())) {
        vesk::P<vesk::IURI> folder = m_capturedURIs.front();
        m_fileList->onFolderSelected(folder.get());
        m_fileTree->onFolderOpened(folder.get());
        return;
    }
    vesk::P<vesk::IArray> chosen;
    if (m_checkFilesMode || m_checkFoldersMode) {
        chosen = getSelectedURIs();
    } else {
        // Without check boxes just the capture counts. If nothing was captured, the listeners get
        // an empty array and can refuse it.
        chosen = vesk::createArray(10);
        for (const auto& uri : m_capturedURIs) chosen->add(uri.get());
        if (m_options & 0xC0) chosen = collectFiles(chosen);
    }
    for (int32_t i = chosen->getCount() - 1; i >= 0; --i) {
        auto* uri = vesk::dynamicCast<vesk::IURI>(chosen->get(i));
        if (!uri || !uri->isScheme("shellid")) continue;
        try {
            // Replaced in its own place, so the order stays the same. An item that cannot be
            // resolved, by null or by exception, keeps its "shellid" URI.
            if (vesk::P<vesk::IURI> item = vesk::win32::resolveShellURI(*uri)) chosen->set(i, item.get());
        } catch (...) {
        }
    }
    bool accepted = true;
    bool clearChecks = false;
    if (m_listeners.getCount() > 0) {
        // Keeps the other windows from taking input while a listener runs, for instance one that
        // asks the user a question. The block ends before endModal, so they are enabled again by
        // then.
        wxWindowDisabler disabler;
        // One pair of flags is passed to all listeners in turn, so a later one may change the
        // answer an earlier one gave.
        m_listeners.notifyOldestFirst(
            [&](IFileFoldersCtrlDialogListener* listener) { listener->onAccept(chosen.get(), accepted, clearChecks); });
        if (clearChecks) {
            vesk::P<vesk::IArray> none = vesk::createArray(10);
            setCheckedURIs(none.get());
        }
    }
    // Also cleared on refusal, where the dialog stays open: the next OK must gather its selection
    // afresh.
    m_capturedURIs.clear();
    if (!accepted) return;
    // The list may not show a typed name (the filter hides it, or there is no such file).
    if (typedChosen) m_acceptedURIs = chosen;
    endModal(wxID_OK);
}

vesk::P<vesk::IArray> CFileFoldersCtrlDialog::collectFiles(const vesk::P<vesk::IArray>& uris) {
    for (int32_t i = 0; i < uris->getCount(); ++i) {
        auto* uri = vesk::dynamicCast<vesk::IURI>(uris->get(i));
        // The resolved URI is written into the array passed in, so the caller's array changes too.
        if (uri && uri->isScheme("smart")) uris->set(i, CFileCollector::resolveSmartURI(*uri).get());
    }
    wxArrayString extensions;
    if (CExtension* entry = m_typedFilter ? m_typedFilter.get() : currentFilterEntry()) {
        for (int i = 0; i < entry->getPatternCount(); ++i) {
            const std::string pattern = entry->getPattern(i).toStdString();
            // ".*" is left out, so a filter of that alone yields an empty list, which the
            // collector takes as every file.
            if (pattern != ".*") extensions.Add(wxString::FromUTF8(pattern));
        }
    }
    vesk::P<vesk::IArray> local = vesk::createArray(10);
    vesk::P<vesk::IArray> rest = vesk::createArray(10);
    for (int32_t i = 0; i < uris->getCount(); ++i) {
        auto* uri = vesk::dynamicCast<vesk::IURI>(uris->get(i));
        // With bit 0x80, "file" URIs bypass the collector: folders among them are not searched and
        // the extensions are not applied to them. With 0x40 alone everything goes through it.
        if ((m_options & 0x80) && uri && uri->isScheme("file"))
            local->add(uri);
        else
            rest->add(uris->get(i));
    }
    vesk::P<vesk::IArray> result = vesk::createArray(10);
    {
        CFileCollector collector(this);
        collector.collect(rest, extensions, *result);
    }
    // The untouched URIs follow the collected ones, so the order of the selection is not kept.
    // They are added even when the search was cancelled and result came back empty.
    result->addAll(local.get());
    return result;
}

}  // namespace common::dialog::wx
