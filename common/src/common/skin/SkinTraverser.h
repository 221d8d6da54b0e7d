// Gives finished wx windows the skin's look: fonts and colours for every window, and an event handler
// pushed onto each control the skin draws, which hands its events to the message override first.
#pragma once

#include <wx/event.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <set>

#include "common/skin/SkinMessageOverride.h"
#include "common/skin/SkinProvider.h"

namespace common::skin {

class CSkinEventHandler;

struct CProcMapping {
    int kind = 0;
    std::shared_ptr<ISkinMessageOverride> override;
    vesk::P<vesk::gui::IBaseSkinProvider> provider;
    CSkinEventHandler* handler = nullptr;
    // A skin error stops skinning the control: logged once, the control keeps wx's own look.
    bool failed = false;
    // The skin's style sheet reached the widget (fonts and colours included).
    bool styled = false;
};

// The skinned windows; a window leaves at its wxEVT_DESTROY, so a new window at a reused address is
// skinned afresh.
std::map<wxWindow*, std::shared_ptr<CProcMapping>>& windowTable();
bool isSkinned(wxWindow* window);
// The skin handlers in the window's handler chain.
int skinHandlerCount(wxWindow* window);

class CSkinEventHandler : public wxEvtHandler {
public:
    CSkinEventHandler(wxWindow* window, std::shared_ptr<CProcMapping> mapping);
    bool ProcessEvent(wxEvent& event) override;

private:
    long dispatch(wxEvent& event, bool& handled);

    wxWindow* m_window;
    std::shared_ptr<CProcMapping> m_mapping;
};

class CBaseSkinTraverser {
public:
    CBaseSkinTraverser(std::shared_ptr<ISkinMessageOverride> override, vesk::gui::IBaseSkinProvider* provider);
    ~CBaseSkinTraverser();

    // The window and every wx child.
    void skinWindow(wxWindow* window);
    void skinListBoxItems(wxListBox* box);
    // GTK draws menus itself: the menu, its pop-up window and its sub-menus take the skin's style
    // class. owner may be null.
    void skinMenu(wxWindow* owner, wxMenu* menu);
    // The frame's menu bar and its menus; nothing for a window without one.
    void skinMenuBar(wxWindow* window);

    // The installers: push the skin handler of their kind onto the control.
    void subclassButton(wxWindow* w) { subclass(w, PainterButton); }
    void subclassCheckBox(wxWindow* w) { subclass(w, PainterCheckBox); }
    void subclassChoice(wxWindow* w) { subclass(w, PainterChoice); }
    void subclassEdit(wxWindow* w) { subclass(w, PainterEdit); }
    void subclassListBox(wxWindow* w) { subclass(w, PainterListBox); }
    void subclassListView(wxWindow* w) { subclass(w, PainterListView); }
    void subclassMenuOwner(wxWindow* w) { subclass(w, PainterMenu); }
    void subclassNotebook(wxWindow* w) { subclass(w, PainterNotebook); }
    void subclassProgressBar(wxWindow* w) { subclass(w, PainterProgressBar); }
    void subclassRadioButton(wxWindow* w) { subclass(w, PainterRadioButton); }
    void subclassStaticLine(wxWindow* w) { subclass(w, PainterStaticLine); }
    void subclassStatusBar(wxWindow* w) { subclass(w, PainterStatusBar); }
    void subclassTrackBar(wxWindow* w) { subclass(w, PainterTrackBar); }
    void subclassTreeView(wxWindow* w) { subclass(w, PainterTreeView); }

private:
    void subclass(wxWindow* window, int kind);
    void skinOne(wxWindow* window);
    void skinByKind(wxWindow* window);
    void applyFont(wxWindow* window, bool styledBySheet);
    void applyColours(wxWindow* window);
    wxSize pixelSizeOf(const wxFont& font);
    void skinList(wxWindow* window);
    void skinGrid(wxWindow* window);
    wxColour colour(int id) { return toWxColour(m_provider->getColour(id)); }

    std::shared_ptr<ISkinMessageOverride> m_override;
    vesk::P<vesk::gui::IBaseSkinProvider> m_provider;
    wxFont m_font;
    // The font of labels without one of their own: asking GTK for it is slow, and it is the same for
    // every plain label.
    wxFont m_defaultLabelFont;
    wxSize m_fontPixels = wxDefaultSize, m_defaultLabelPixels = wxDefaultSize;
    // Windows to lay out when the outermost skinWindow ends.
    std::set<wxWindow*> m_relayout;
    int m_depth = 0;
};

bool isInsideNotebook(const wxWindow* window);

// Lets the graphic documents' skin manager skin windows and menus through this engine; the provider
// calls it when it reads a skin, so every provider's manager can use it.
void installGraphicsSkinBridge();

}  // namespace common::skin
