// The program's own file and folder chooser: the folder tree, the file list and the path bar wired
// together in a frame shown modally, with file-system categories, file-type filters, a picture preview
// and the rules for which URIs OK hands back.
#pragma once

#include <string>
#include <vector>

#include <wx/tglbtn.h>

#include "common/components/wx/FilesFoldersListCtrl.h"
#include "common/components/wx/FilesFoldersTreeCtrl.h"
#include "common/components/wx/PreviewLoaderThread.h"
#include "common/components/wx/QuickFileSystemNavigatorPanel.h"
#include "vesk/FrailArray.h"
#include "vesk/Mutex.h"
#include "vesk/ValueStore.h"
#include "vesk/gui/SkinProvider.h"
#include "wxutil/DialogBases.h"

namespace graphics::components {
class CView;
}

namespace common::dialog::wx {

class IFileFoldersCtrlDialogListener : public virtual vesk::IBase {
public:
    // accept comes in true, clearChecks false; a listener may change either.
    virtual void onAccept(vesk::IArray* uris, bool& accept, bool& clearChecks) = 0;
};

class IFileFoldersCtrlDialog {
public:
    virtual ~IFileFoldersCtrlDialog() = default;
    virtual void addFileSystem(const vesk::String& name, vesk::IFileSystem* fileSystem,
                               vesk::IIconFactory* iconFactory, bool expandRoots, int category) = 0;
    virtual void removeFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory, int category) = 0;
    virtual void removeAllFileSystems() = 0;
    virtual int addCategory(const vesk::String& name) = 0;
    virtual void setCheckedURIs(vesk::IArray* uris) = 0;
    virtual bool selectURI(const vesk::IURI* uri) = 0;
    // Holds IURI.
    virtual vesk::P<vesk::IArray> getSelectedURIs() = 0;
    virtual void addExtension(const std::vector<vesk::String>& patterns, const vesk::String& description) = 0;
    // wx's form: "description|patterns|description|patterns", patterns separated by ";".
    virtual void setWildcard(const vesk::String& wildcard) = 0;
    virtual void clearExtensions() = 0;
    virtual void addListener(IFileFoldersCtrlDialogListener* listener, bool counted) = 0;
    virtual bool removeListener(IFileFoldersCtrlDialogListener* listener) = 0;
    virtual bool setStartURI(const vesk::IURI* uri) = 0;
    virtual vesk::P<vesk::IURI> getCurrentFolderURI() = 0;
    virtual void setOkLabel(const vesk::String& label) = 0;
    virtual void setCancelLabel(const vesk::String& label) = 0;
    // 5100 accepted, 5101 cancelled, -1 closed otherwise.
    virtual int showModal() = 0;
    virtual void setFavorites(const vesk::String& name, vesk::IValueStore* store) = 0;
    virtual void setShowFileSystemRoots(bool on) = 0;
    virtual void setPosition(const wxPoint& position) = 0;
    virtual wxPoint getPosition() = 0;
    virtual void setSize(const wxSize& size) = 0;
    virtual wxSize getSize() = 0;
};

// Options: 0x01 check boxes in the list, 0x02 check marks in the tree, 0x04 OK on a folder opens it,
// 0x08 several rows, 0x10 preview at once, 0x20 preview when an extension can be previewed, 0x40 folders
// replaced by their files, 0x80 the same for URIs of other schemes than "file" only.
IFileFoldersCtrlDialog* createFileFoldersCtrlDialog(wxWindow* parent, int options,
                                                    vesk::gui::IBaseSkinProvider* skinProvider);

class CFileFoldersCtrlDialog : public CFileFoldersCtrlDialogBase,
                               public IFileFoldersCtrlDialog,
                               public common::components::wx::IFilesFoldersListCtrlListener,
                               public common::components::wx::IFilesFoldersTreeCtrlListener,
                               public common::components::wx::IFilesFoldersFilter,
                               public common::components::wx::IPreviewLoaderThreadListener {
public:
    class CExtension : public vesk::CObject {
    public:
        static vesk::P<CExtension> create(const std::vector<vesk::String>& patterns, const vesk::String& description);
        // The typed filter: one pattern, no description.
        static vesk::P<CExtension> create(const vesk::String& pattern);

        vesk::String getDescription() const { return m_description; }
        int getPatternCount() const { return int(m_patterns.size()); }
        vesk::String getPattern(int index) const { return m_patterns.at(size_t(index)); }

    private:
        vesk::String m_description;
        std::vector<vesk::String> m_patterns;
    };

    class SFileSystem : public vesk::CObject {
    public:
        static vesk::P<SFileSystem> create() { return vesk::adopt(new SFileSystem()); }
        vesk::String name;
        vesk::P<vesk::IFileSystem> fileSystem;
        vesk::P<vesk::IIconFactory> iconFactory;
    };

    enum { kCategoryButtonId = 8144 };

    CFileFoldersCtrlDialog(wxWindow* parent, int options, vesk::gui::IBaseSkinProvider* skinProvider, long listStyle);
    ~CFileFoldersCtrlDialog() override;

    // IFileFoldersCtrlDialog
    void addFileSystem(const vesk::String& name, vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory,
                       bool expandRoots, int category) override;
    void removeFileSystem(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory, int category) override;
    void removeAllFileSystems() override;
    int addCategory(const vesk::String& name) override;
    void setCheckedURIs(vesk::IArray* uris) override;
    bool selectURI(const vesk::IURI* uri) override;
    vesk::P<vesk::IArray> getSelectedURIs() override;
    void addExtension(const std::vector<vesk::String>& patterns, const vesk::String& description) override;
    void setWildcard(const vesk::String& wildcard) override;
    void clearExtensions() override;
    void addListener(IFileFoldersCtrlDialogListener* listener, bool counted) override;
    bool removeListener(IFileFoldersCtrlDialogListener* listener) override;
    bool setStartURI(const vesk::IURI* uri) override;
    vesk::P<vesk::IURI> getCurrentFolderURI() override;
    void setOkLabel(const vesk::String& label) override;
    void setCancelLabel(const vesk::String& label) override;
    int showModal() override;
    void setFavorites(const vesk::String& name, vesk::IValueStore* store) override;
    void setShowFileSystemRoots(bool on) override;
    void setPosition(const wxPoint& position) override { m_savedPosition = position; }
    wxPoint getPosition() override { return m_savedPosition; }
    void setSize(const wxSize& size) override { m_savedSize = size; }
    wxSize getSize() override { return m_savedSize; }

    void onCharHook(wxKeyEvent& event) override;

    // Handlers of the layout.
    void onBitmapButton1Clicked(wxCommandEvent& event) override;
    void onBitmapButton1UpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }
    void onBitmapButton2Clicked(wxCommandEvent& event) override;
    void onBitmapButton2UpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }
    void onFileNameEnter(wxCommandEvent& event) override;
    void onFileNameUpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }
    void onOkClicked(wxCommandEvent& event) override;
    void onOkUpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }
    void onFileTypeSelected(wxCommandEvent& event) override;
    void onFileTypeUpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }
    void onCancelClicked(wxCommandEvent& event) override;
    void onCancelUpdateUI(wxUpdateUIEvent& event) override { enableUnlessEditing(event); }

    virtual void addPreviewExtension(const vesk::String& extension);
    virtual void setPreviewBackground(const wxBitmap& bitmap);

    // IFilesFoldersTreeCtrlListener
    void onFileSystemSelected(vesk::IFileSystem* fileSystem, vesk::IIconFactory* iconFactory) override;
    void onFolderSelected(vesk::IURI* uri) override;
    void onSelectionStatesChanged(vesk::IArray*) override {}
    void onPathChanged(vesk::IArray*) override {}
    bool canShowContextMenu(int, int, vesk::IURI*) override { return true; }

    // IFilesFoldersListCtrlListener
    void onFolderOpened(vesk::IURI* uri) override;
    void onItemCheckChanged(int state, vesk::IURI* uri) override;
    void onFolderCreated(vesk::IURI*) override {}
    void onItemRenamed(vesk::IURI*, vesk::IURI*) override {}
    void onFileOpened(vesk::IURI* uri) override;
    bool canShowContextMenu(int, int, vesk::IArray*) override { return true; }

    // IFilesFoldersFilter
    bool accept(vesk::IFileObject* object) override;

    // IPreviewLoaderThreadListener
    void onPreviewLoaded(const vesk::P<common::components::wx::CPreviewPicture>& picture) override;
    vesk::P<vesk::IInStream> openPreviewStream(vesk::IFileObject*) override { return nullptr; }

    // For tests and callers that look inside.
    common::components::wx::CFilesFoldersListCtrl* getFileList() const { return m_fileList; }
    common::components::wx::CFilesFoldersTreeCtrl* getFileTree() const { return m_fileTree; }
    common::components::wx::CQuickFileSystemNavigatorPanel* getNavigatorPanel() const { return m_navigatorPanel; }
    common::components::wx::CPreviewLoaderThread* getPreviewLoader() const { return m_previewLoader.get(); }
    graphics::components::CView* getPreviewView() const { return m_previewView; }
    const std::vector<wxToggleButton*>& getCategoryButtons() const { return m_categoryButtons; }
    int getCurrentCategory() const { return m_currentCategory; }
    int getExtensionCount() const { return int(m_extensions.size()); }
    CExtension* getExtensionEntry(int index) const { return m_extensions.at(size_t(index)).get(); }
    CExtension* getTypedFilter() const { return m_typedFilter.get(); }
    const std::vector<vesk::P<vesk::IURI>>& getCapturedURIs() const { return m_capturedURIs; }
    // Folders replaced by the files found in them, with the options' 0x40 and 0x80 rules.
    vesk::P<vesk::IArray> collectFiles(const vesk::P<vesk::IArray>& uris);
    // Whether the preview shows a picture, and its size.
    bool hasPreviewPicture(wxSize* size = nullptr) const;
    void showPreviewArea();

private:
    enum class Focus { none, tree, list };

    void enableUnlessEditing(wxUpdateUIEvent& event);
    void onFocus(wxFocusEvent& event);
    void onCategoryClicked(wxCommandEvent& event);
    void onMoveOrSize(wxEvent& event);
    void fillTypeCombo();
    void runPreviewTest();
    void startPreview(const vesk::IURI& uri);
    void stopPreview();
    void applyPreview(const vesk::P<common::components::wx::CPreviewPicture>& picture);
    CExtension* currentFilterEntry() const;
    wxBitmap makeButtonBitmap(int stockIndex);
    // A typed name: a path or a URI, or a bare name in the folder shown.
    vesk::P<vesk::IURI> typedLocation(const wxString& text, bool existing = true);
    // The name box given a chosen name's bytes; none empties it.
    void showInNameBox(const std::string& bytes);

    vesk::P<vesk::IArray> m_urisToExpand;
    bool m_openFolderOnOk;
    int m_options;
    bool m_checkFilesMode;
    bool m_checkFoldersMode;
    std::vector<vesk::P<CExtension>> m_extensions;
    vesk::P<CExtension> m_typedFilter;
    common::components::wx::CFilesFoldersListCtrl* m_fileList = nullptr;
    common::components::wx::CFilesFoldersTreeCtrl* m_fileTree = nullptr;
    common::components::wx::CQuickFileSystemNavigatorPanel* m_navigatorPanel = nullptr;
    vesk::TFrailArray<IFileFoldersCtrlDialogListener> m_listeners;
    graphics::components::CView* m_previewView = nullptr;
    vesk::P<common::components::wx::CPreviewLoaderThread> m_previewLoader;
    vesk::P<vesk::IMutex> m_previewMutex;
    wxBitmap* m_previewBackground = nullptr;
    // The file whose preview was asked for last; a late result of another one is dropped.
    vesk::P<vesk::IURI> m_previewRequest;
    Focus m_lastFocus = Focus::none;
    std::vector<vesk::P<vesk::IURI>> m_capturedURIs;
    // What OK handed back for a typed name (one the filter hides, or no file at all): the caller reads it
    // after the dialog closed and names what it cannot take.
    vesk::P<vesk::IArray> m_acceptedURIs;
    // The name the box was given and the text it showed for it: a byte that is not UTF-8 shows as U+FFFD, so
    // the box given back unchanged means the bytes it was given.
    std::string m_nameBoxBytes;
    wxString m_nameBoxShown;
    wxPoint m_savedPosition{0, 0};
    wxSize m_savedSize{-1, -1};
    vesk::P<vesk::gui::IBaseSkinProvider> m_skinProvider;
    std::vector<std::vector<vesk::P<SFileSystem>>> m_categories;
    std::vector<wxToggleButton*> m_categoryButtons;
    int m_currentCategory = 0;
    vesk::P<vesk::IValueStore> m_favoritesStore;
    vesk::String m_favoritesName;
    std::vector<wxWindow*> m_focusWindows;
};

}  // namespace common::dialog::wx
