// The file, folder and message dialogs: thin objects configured through setters, shown modally, read back.
#pragma once

#include "vesk/Array.h"
#include "vesk/Enum.h"
#include "vesk/URI.h"
#include "vesk/gui/Window.h"

namespace vesk::gui {

// Supplied by callers: one entry of a file dialog's type list.
class IFileDialogFilter : public virtual IBase {
public:
    virtual String getDescription() = 0;
    // Pattern strings (IString objects) such as "*.mp4".
    virtual P<IEnum> getPatterns() = 0;
};

class IFileDialog : public virtual IBase {
public:
    // Modes and flags.
    static constexpr int32_t kSave = 1;
    static constexpr int32_t kNoOverwritePrompt = 1;
    static constexpr int32_t kMultipleSelection = 2;

    virtual void setParentObserved(IWindow* parent) = 0;
    virtual void setParent(IWindow* parent) = 0;
    virtual IWindow* getParent() = 0;
    virtual void setMode(int32_t mode) = 0;
    virtual int32_t getMode() = 0;
    virtual void setFlags(int32_t flags) = 0;
    virtual int32_t getFlags() = 0;
    virtual void addFilter(IFileDialogFilter* filter) = 0;
    // -1 appends.
    virtual void insertFilter(int32_t index, IFileDialogFilter* filter) = 0;
    virtual bool removeFilter(IFileDialogFilter* filter) = 0;
    virtual void removeFilterAt(int32_t index) = 0;
    virtual void removeAllFilters() = 0;
    virtual int32_t getFilterCount() = 0;
    virtual P<IFileDialogFilter> getFilter(int32_t index) = 0;
    virtual P<IEnum> getFilters() = 0;
    virtual void setSelectedFilterIndex(int32_t index) = 0;
    virtual int32_t getSelectedFilterIndex() = 0;
    virtual void setDefaultExtension(const String& extension) = 0;
    virtual String getDefaultExtension() = 0;
    virtual void setFolder(const IURI* folder) = 0;
    virtual P<IURI> getFolder() = 0;
    virtual void setFile(const IURI* file) = 0;
    virtual P<IURI> getFile() = 0;
    virtual P<IConstEnum> getFiles() = 0;
    // False when cancelled; the settings stay as they were then.
    virtual bool show() = 0;
};

class IFolderDialog : public virtual IBase {
public:
    virtual void setParentObserved(IWindow* parent) = 0;
    virtual void setParent(IWindow* parent) = 0;
    virtual IWindow* getParent() = 0;
    virtual void setTitle(const String& title) = 0;
    virtual String getTitle() = 0;
    virtual void setFolder(const IURI* folder) = 0;
    virtual P<IURI> getFolder() = 0;
    virtual bool show() = 0;
};

class IMessageBox : public virtual IBase {
public:
    // Icon kinds: 1 question, 2 warning, 3 error, other information. Button sets: 1 OK/Cancel, 2 Yes/No,
    // 3 Yes/No/Cancel, 4 Retry/Cancel, 5 Abort/Retry/Ignore, other OK. Results: 0 OK, 1 Cancel or Abort,
    // 2 Yes, 3 No, 4 Retry, 5 Ignore.
    virtual void setParentObserved(IWindow* parent) = 0;
    virtual void setParent(IWindow* parent) = 0;
    virtual IWindow* getParent() = 0;
    virtual void setText(const String& text) = 0;
    virtual String getText() = 0;
    virtual void setCaption(const String& caption) = 0;
    virtual String getCaption() = 0;
    virtual void setIcon(int32_t kind) = 0;
    virtual int32_t getIcon() = 0;
    virtual void setButtons(int32_t set) = 0;
    virtual int32_t getButtons() = 0;
    virtual int32_t show() = 0;
    virtual int32_t getResult() = 0;
};

class IFileDialogFactory : public virtual IBase {
public:
    // The fourth and the last argument are not used.
    virtual P<IFileDialog> create(int32_t mode, int32_t flags, const IURI* file, IBase* unused, const String& defaultExtension,
                                  const IURI* folder, IBase* unused2) = 0;
};

class IFolderDialogFactory : public virtual IBase {
public:
    virtual P<IFolderDialog> create(const String& title) = 0;
};

class IMessageBoxFactory : public virtual IBase {
public:
    virtual P<IMessageBox> create(const String& caption, const String& text, int32_t icon, int32_t buttons) = 0;
    // Made, given the parent when there is one, shown and released; the box's result.
    virtual int32_t showMessageBox(IWindow* parent, const String& caption, const String& text, int32_t icon, int32_t buttons) = 0;
};

}  // namespace vesk::gui
