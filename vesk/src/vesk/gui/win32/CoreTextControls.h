// The core labels (wxStaticText, single line or word-wrapped) and edit fields (wxTextCtrl).
#pragma once

#include <array>

#include "vesk/gui/TextControls.h"
#include "vesk/gui/win32/CoreWindow.h"

namespace vesk::gui::win32 {

class CCoreTextField : public CCoreWindow, public virtual ICoreTextField {
public:
    CCoreTextField(ITextField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setAlignment(int32_t alignment) override;
    int32_t getAlignment() override;
    CSizeHint computePreferredSize(int32_t kind) override;
    // Ampersands show as themselves.
    void setText(const String& text) override;
    String getText() override;

protected:
    // Shows the alignment bits on the label; wrap: the label breaks its lines.
    void applyAlignment(bool wrap);

    // The alignment as the static control's low style bits held it: 1 centre, 2 right, 0 or 0xC left.
    int32_t m_alignmentBits = 0xC;
};

class CCoreTextArea : public CCoreTextField, public virtual ICoreTextArea {
public:
    CCoreTextArea(ITextField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setAlignment(int32_t alignment) override;
    CSizeHint computePreferredSize(int32_t kind) override;
    void resetLayoutSize() override;
    bool updateLayoutState() override;

    // The lines a text takes at a width when broken at spaces, tabs and line ends; a word wider than the
    // width takes a line of its own.
    static int32_t countWrappedLines(const String& text, int32_t width, IFont* font);

private:
    int32_t m_cachedWidth = -1;
    std::array<CSizeHint, 2> m_cached{};
    std::array<bool, 2> m_cachedValid{};
};

class CCoreEditField : public CCoreWindow, public virtual ICoreEditField {
public:
    CCoreEditField(IEditField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    void setText(const String& text) override;
    String getText() override;
    void setReadOnly(bool readOnly) override;
    void addTextChangeListenerObserved(IEditFieldTextChangeListener* listener) override { m_listeners.addFrail(listener); }
    void addTextChangeListener(IEditFieldTextChangeListener* listener) override { m_listeners.add(listener); }
    bool removeTextChangeListener(IEditFieldTextChangeListener* listener) override { return m_listeners.remove(listener); }
    void paste() override;
    void setPasswordCharacter(char16_t character) override;
    CSize getWindowSizeForContentSize(const CSize& size) override;
    CSizeHint computePreferredSize(int32_t kind) override;

    bool isPassword() const;

protected:
    bool handleMessage(wxEvent& event) override;

private:
    IEditField* m_owner;
    TFrailArray<IEditFieldTextChangeListener> m_listeners;
};

class CCoreEditArea : public CCoreEditField, public virtual ICoreEditArea {
public:
    CCoreEditArea(IEditField* owner, IWin32WindowSystem* windowSystem, wxWindow* hwnd);

    // GTK keeps single line feeds; a carriage return before one is dropped on the way in.
    void setText(const String& text) override;
    String getText() override;
};

#define VESK_TEXT_FACTORY(Name, Interface)                                                  \
    class Name : public CObject, public virtual Interface##Factory {                        \
    public:                                                                                 \
        explicit Name(IWin32WindowSystem* system) : m_system(system) {}                     \
        P<Interface> create(IWindow* window, IValueList* options, bool flag) override;       \
                                                                                            \
    private:                                                                                \
        IWin32WindowSystem* m_system;                                                       \
    };
VESK_TEXT_FACTORY(CCoreTextFieldFactory, ICoreTextField)
VESK_TEXT_FACTORY(CCoreTextAreaFactory, ICoreTextArea)
VESK_TEXT_FACTORY(CCoreEditFieldFactory, ICoreEditField)
VESK_TEXT_FACTORY(CCoreEditAreaFactory, ICoreEditArea)
#undef VESK_TEXT_FACTORY

}  // namespace vesk::gui::win32
