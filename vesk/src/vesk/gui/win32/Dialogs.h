// The desktop's own file, folder and message dialogs behind the dialog interfaces: wxFileDialog,
// wxDirDialog and wxMessageDialog, run modally on the GUI thread.
#pragma once

#include "vesk/gui/Dialogs.h"

class wxWindow;

namespace vesk::gui::win32 {

// The parent a dialog is given, held or only observed.
class CDialogParent {
public:
    // A counted parent is kept alive by m_held. An observed one is stored as a bare pointer, so it
    // must outlive its use here or be replaced first. Each call replaces both members, which means
    // that switching to an observed or null parent also drops the earlier reference.
    void set(IWindow* parent, bool counted) {
        m_parent = parent;
        m_held = counted && parent ? P<IBase>::share(static_cast<IBase*>(parent)) : nullptr;
    }
    IWindow* get() const { return m_parent; }
    // The native window of the parent's core window, or null.
    wxWindow* ownerWindow() const;

private:
    // Set in both cases; this is the pointer the other methods read.
    IWindow* m_parent = nullptr;
    // Non-null only for a counted parent, and there just for its reference.
    P<IBase> m_held;
};

// Settings go in through the setters, show() runs the dialog, and the file, file list, folder and
// filter index hold the choice afterwards. The getters return the same members the setters write,
// so before a confirmed show() they give back the starting values.
class CFileDialog : public CObject, public virtual IFileDialog {
public:
    CFileDialog(int32_t mode, int32_t flags, const IURI* file, IBase* unused, const String& defaultExtension, const IURI* folder,
                IBase* unused2);

    void setParentObserved(IWindow* parent) override { m_parent.set(parent, false); }
    void setParent(IWindow* parent) override { m_parent.set(parent, true); }
    IWindow* getParent() override { return m_parent.get(); }
    // show() compares the mode with kSave; every other value opens files.
    void setMode(int32_t mode) override { m_mode = mode; }
    int32_t getMode() override { return m_mode; }
    void setFlags(int32_t flags) override { m_flags = flags; }
    int32_t getFlags() override { return m_flags; }
    void addFilter(IFileDialogFilter* filter) override { m_filters->add(filter); }
    void insertFilter(int32_t index, IFileDialogFilter* filter) override;
    bool removeFilter(IFileDialogFilter* filter) override { return m_filters->remove(filter); }
    void removeFilterAt(int32_t index) override { m_filters->removeAt(index); }
    void removeAllFilters() override { m_filters->clear(); }
    int32_t getFilterCount() override { return m_filters->getCount(); }
    P<IFileDialogFilter> getFilter(int32_t index) override;
    P<IEnum> getFilters() override { return m_filters->getEnum(); }
    // Stored unchecked. show() ignores an index outside the filter list and overwrites it with the
    // user's choice on OK.
    void setSelectedFilterIndex(int32_t index) override { m_filterIndex = index; }
    int32_t getSelectedFilterIndex() override { return m_filterIndex; }
    // Null is stored as empty text, which completedName() takes to mean that no extension is
    // added.
    void setDefaultExtension(const String& extension) override { m_extension = extension.isNull() ? String(u"") : extension; }
    String getDefaultExtension() override { return m_extension; }
    void setFolder(const IURI* folder) override { m_folder = copyOf(folder); }
    // Returns the dialog's own URI, not a copy, although setFolder() copies what it is given. The
    // same holds for the file.
    P<IURI> getFolder() override { return m_folder; }
    void setFile(const IURI* file) override { m_file = copyOf(file); }
    P<IURI> getFile() override { return m_file; }
    // Empty until a show() is confirmed; a later cancelled show() keeps the previous list.
    P<IConstEnum> getFiles() override { return m_files->getConstEnum(); }
    bool show() override;

    // The wx wildcard of the filters: "description|pattern;pattern|...".
    String wildcard();
    // A chosen name in save mode without a dot takes the default extension as stored.
    String completedName(const String& name);

private:
    static P<IURI> copyOf(const IURI* uri);

    CDialogParent m_parent;
    int32_t m_mode;
    int32_t m_flags;
    // Zero-based position in m_filters.
    int32_t m_filterIndex = 0;
    P<IArray> m_filters = createArray();
    String m_extension{u""};
    P<IURI> m_folder;
    // The file to preselect before show(), the first chosen file after it.
    P<IURI> m_file;
    P<IArray> m_files = createArray();
};

// Works like the file dialog with a single result: a confirmed show() replaces the folder with the
// chosen one, ending in a slash, and a cancelled one leaves it alone.
class CFolderDialog : public CObject, public virtual IFolderDialog {
public:
    explicit CFolderDialog(const String& title) : m_title(title) {}

    void setParentObserved(IWindow* parent) override { m_parent.set(parent, false); }
    void setParent(IWindow* parent) override { m_parent.set(parent, true); }
    IWindow* getParent() override { return m_parent.get(); }
    void setTitle(const String& title) override { m_title = title; }
    String getTitle() override { return m_title; }
    // Null stays null here, where the file dialog would store an empty URI, so getFolder() can
    // return null. show() accepts both.
    void setFolder(const IURI* folder) override { m_folder = folder ? folder->clone() : nullptr; }
    P<IURI> getFolder() override { return m_folder; }
    bool show() override;

private:
    CDialogParent m_parent;
    // May be null or empty; show() then uses wx's standard prompt.
    String m_title;
    P<IURI> m_folder;
};

// Holds the text, icon and button set until show() translates them to wx. The same box can be
// changed and shown again, and each show() overwrites the result.
class CMessageBox : public CObject, public virtual IMessageBox {
public:
    CMessageBox(const String& caption, const String& text, int32_t icon, int32_t buttons)
        : m_text(text), m_caption(caption), m_icon(icon), m_buttons(buttons) {}

    void setParentObserved(IWindow* parent) override { m_parent.set(parent, false); }
    void setParent(IWindow* parent) override { m_parent.set(parent, true); }
    IWindow* getParent() override { return m_parent.get(); }
    void setText(const String& text) override { m_text = text; }
    String getText() override { return m_text; }
    void setCaption(const String& caption) override { m_caption = caption; }
    String getCaption() override { return m_caption; }
    void setIcon(int32_t kind) override { m_icon = kind; }
    int32_t getIcon() override { return m_icon; }
    void setButtons(int32_t set) override { m_buttons = set; }
    int32_t getButtons() override { return m_buttons; }
    int32_t show() override;
    // Gives -1 until a show() has returned.
    int32_t getResult() override { return m_result; }

    // The result of a wx answer (wxID_OK, wxID_YES ...) under a button set; a failed show counts as OK.
    static int32_t resultOf(int32_t buttons, int answer);

private:
    CDialogParent m_parent;
    String m_text;
    String m_caption;
    // 1 is question, 2 warning, 3 error; other values mean information.
    int32_t m_icon;
    // 1 is OK and Cancel, 2 Yes and No, 3 Yes, No and Cancel, 4 Retry and Cancel, 5 Abort, Retry
    // and Ignore; other values give OK alone.
    int32_t m_buttons;
    // 0 is OK, 1 Cancel or Abort, 2 Yes, 3 No, 4 Retry, 5 Ignore.
    int32_t m_result = -1;
};

class CFileDialogFactory : public CObject, public virtual IFileDialogFactory {
public:
    P<IFileDialog> create(int32_t mode, int32_t flags, const IURI* file, IBase* unused, const String& defaultExtension,
                          const IURI* folder, IBase* unused2) override;
};

class CFolderDialogFactory : public CObject, public virtual IFolderDialogFactory {
public:
    P<IFolderDialog> create(const String& title) override;
};

// Besides creating a box to be configured further, it offers a one-call form that creates, shows
// and returns the result, blocking until the box is closed.
class CMessageBoxFactory : public CObject, public virtual IMessageBoxFactory {
public:
    P<IMessageBox> create(const String& caption, const String& text, int32_t icon, int32_t buttons) override;
    int32_t showMessageBox(IWindow* parent, const String& caption, const String& text, int32_t icon, int32_t buttons) override;
};

}  // namespace vesk::gui::win32
