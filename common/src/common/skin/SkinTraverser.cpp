/*
 * Walks a tree of wx windows and ties each to the skin according to its wx class. skinWindow
 * visits the tree; for each window skinByKind sets colours or calls a subclass function, and
 * applyFont follows for controls. subclass pushes an event handler that sends the window's events
 * to the painter of its kind, and records the window in the table shared by all traversers. Layout
 * of parents whose children changed size waits until the outermost walk ends. The bridge at the
 * end offers the same walk to the graphics module.
 */
#include "common/skin/SkinTraverser.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/grid.h>
#include <wx/hyperlink.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/richtext/richtextctrl.h>
#include <wx/slider.h>
#include <wx/statbmp.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>
#include <wx/treectrl.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "common/skin/SkinCss.h"
#include "graphics/SkinManager.h"
#include "vesk/LogManager.h"
#include "wxutil/Utils.h"

namespace common::skin {

// One table for the whole program, made on first use, so a window hooked by one traverser is not
// hooked again by another. The keys are bare addresses: an entry must go when its window dies, or
// a new window at the same address would pass for skinned.
std::map<wxWindow*, std::shared_ptr<CProcMapping>>& windowTable() {
    static std::map<wxWindow*, std::shared_ptr<CProcMapping>> table;
    return table;
}

// True for windows that went through subclass. Those that merely got colours, such as labels,
// panels and grids, are not in the table and are treated anew on each walk.
bool isSkinned(wxWindow* window) { return windowTable().count(window) != 0; }

// The chain runs from the handler pushed last to the window itself, which ends it. As subclass
// refuses a window already in the table, this normally yields 0 or 1.
int skinHandlerCount(wxWindow* window) {
    int count = 0;
    for (wxEvtHandler* h = window->GetEventHandler(); h && h != window; h = h->GetNextHandler())
        if (dynamic_cast<CSkinEventHandler*>(h)) ++count;
    return count;
}

CSkinEventHandler::CSkinEventHandler(wxWindow* window, std::shared_ptr<CProcMapping> mapping)
    : m_window(window), m_mapping(std::move(mapping)) {}

// Kinds without a case here (label, up-down control, panel) leave "handled" as it was, so wx goes
// on with the event. ProcessEvent drops the returned number; "handled" alone decides.
long CSkinEventHandler::dispatch(wxEvent& event, bool& handled) {
    ISkinMessageOverride& o = *m_mapping->override;
    vesk::gui::IBaseSkinProvider* p = m_mapping->provider.get();
    switch (m_mapping->kind) {
        case PainterButton: return o.onButtonMessage(m_window, event, p, handled);
        case PainterCheckBox: return o.onCheckBoxMessage(m_window, event, p, handled);
        case PainterRadioButton: return o.onRadioButtonMessage(m_window, event, p, handled);
        case PainterListView: return o.onListViewMessage(m_window, event, p, handled);
        case PainterListBox: return o.onListBoxMessage(m_window, event, p, handled);
        case PainterProgressBar: return o.onProgressBarMessage(m_window, event, p, handled);
        case PainterChoice: return o.onChoiceMessage(m_window, event, p, handled);
        case PainterNotebook: return o.onNotebookMessage(m_window, event, p, handled);
        case PainterTreeView: return o.onTreeViewMessage(m_window, event, p, handled);
        case PainterStatusBar: return o.onStatusBarMessage(m_window, event, p, handled);
        case PainterStaticLine: return o.onStaticLineMessage(m_window, event, p, handled);
        case PainterTrackBar: return o.onTrackBarMessage(m_window, event, p, handled);
        case PainterEdit: return o.onEditMessage(m_window, event, p, handled);
        case PainterMenu: return o.onMenuMessage(m_window, event, p, handled);
        default: return 0;
    }
}

// The destroy event is treated first, even after a failure, because it is where the handler leaves
// the window and frees itself.
bool CSkinEventHandler::ProcessEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_DESTROY && event.GetEventObject() == m_window) {
        // The rest of the chain must see the event while this handler is still linked into it, so
        // the result is fetched first and kept in a local.
        const bool result = wxEvtHandler::ProcessEvent(event);
        // Takes this handler out wherever it stands in the chain; popping would remove the top
        // one, which may have been pushed later by someone else.
        m_window->RemoveEventHandler(this);
        windowTable().erase(m_window);
        // Nothing owns the handler but itself. After this line no member may be touched; the
        // result returned is a local.
        delete this;
        return result;
    }
    // Command events climbing up from child windows carry the child as their object, so they skip
    // the painter and go straight to wx.
    if (!m_mapping->failed && event.GetEventObject() == m_window) {
        // Hold the mapping for the whole event.
        std::shared_ptr<CProcMapping> mapping = m_mapping;
        bool handled = false;
        try {
            dispatch(event, handled);
        } catch (const std::exception& e) {
            // The flag sends later events past the painter, so a skin lacking a name logs one
            // error for the window instead of one for each repaint.
            mapping->failed = true;
            handled = false;
            // Unskinned means GTK's own look, not the style sheet's.
            if (mapping->styled) removeSkinCss(m_window, mapping->provider.get());
            vesk::getGlobal<vesk::ILogManager>()->error(
                "skin", vesk::String::fromStdString(std::string("skinning ") + wxString(m_window->GetClassInfo()->GetClassName()).utf8_string() +
                                                    " stopped: " + e.what()));
            // Asks for a new paint: the area may hold half a skinned picture, and the next paint
            // event goes to wx.
            m_window->Refresh();
        }
        // An event the painter took ends here; wx's own handling of it does not run.
        if (handled) return true;
    }
    return wxEvtHandler::ProcessEvent(event);
}

// Starts with the window itself, so the notebook also counts as inside and gets the tab sheet's
// background.
bool isInsideNotebook(const wxWindow* window) {
    for (; window; window = window->GetParent())
        if (wxDynamicCast(window, wxNotebook)) return true;
    return false;
}

// The font is made from m_provider in the initialiser list, so the class must declare m_provider
// ahead of m_font, and the provider passed in must not be null.
CBaseSkinTraverser::CBaseSkinTraverser(std::shared_ptr<ISkinMessageOverride> override,
                                       vesk::gui::IBaseSkinProvider* provider)
    : m_override(std::move(override)),
      m_provider(vesk::P<vesk::gui::IBaseSkinProvider>::share(provider)),
      m_font(makeSkinFont(*m_provider, FormDefault)) {}

CBaseSkinTraverser::~CBaseSkinTraverser() = default;

void CBaseSkinTraverser::subclass(wxWindow* window, int kind) {
    // Keeps a window from getting a second handler, with which each event would be painted twice.
    if (isSkinned(window)) return;
    auto mapping = std::make_shared<CProcMapping>();
    mapping->kind = kind;
    mapping->override = m_override;
    mapping->provider = m_provider;
    // Handler and table share the mapping, while the mapping merely points back at the handler. So
    // the two do not keep each other alive, and the handler's own delete frees it.
    mapping->handler = new CSkinEventHandler(window, mapping);
    window->PushEventHandler(mapping->handler);
    windowTable()[window] = mapping;
    // False when GTK rejects the sheet; skinOne passes the flag to applyFont, which then sets the
    // font through wx instead.
    mapping->styled = applySkinCss(window, m_provider.get());
}

void CBaseSkinTraverser::skinWindow(wxWindow* window) {
    if (!window) return;
    // Counts nested calls: for a dialog holding a panel holding a label it reaches 3, and only the
    // dialog's call comes back to 0 and goes on to the layout.
    ++m_depth;
    if (!isSkinned(window)) skinOne(window);
    // Children are visited even when the window itself is already skinned, so controls added since
    // the last walk get their skin on the next one.
    for (wxWindow* child : window->GetChildren()) skinWindow(child);
    if (--m_depth > 0) return;
    // Parents of rewrapped labels, outermost first so inner layouts see their final size.
    std::vector<wxWindow*> parents(m_relayout.begin(), m_relayout.end());
    m_relayout.clear();
    auto depth = [](wxWindow* w) {
        int d = 0;
        for (; w; w = w->GetParent()) ++d;
        return d;
    };
    std::stable_sort(parents.begin(), parents.end(), [&](wxWindow* a, wxWindow* b) { return depth(a) < depth(b); });
    for (wxWindow* parent : parents) parent->Layout();
}

void CBaseSkinTraverser::applyColours(wxWindow* window) {
    window->SetForegroundColour(colour(FormForeground));
    window->SetBackgroundColour(colour(isInsideNotebook(window) ? TabsheetBackground : FormBackground));
}

namespace {

// The window's own font, not wx's default for it (which GetFont asks GTK for).
class COwnFont : public wxWindow {
public:
    // The font is a protected member. Naming it through the derived class is allowed and yields a
    // pointer to a member of wxWindowBase, which fits any window; no COwnFont object is ever made.
    // A window without a font of its own gives a font that is not valid.
    static const wxFont& of(const wxWindow* window) {
        wxFont wxWindowBase::*font = &COwnFont::m_font;
        return window->*font;
    }
};

}  // namespace

wxSize CBaseSkinTraverser::pixelSizeOf(const wxFont& font) {
    // Measuring a font lays out text; the skin's and the default label font come again and again.
    if (font.IsSameAs(m_font) || font == m_font) {
        // wxDefaultSize stands for "not measured yet"; the real size replaces it on first use.
        if (m_fontPixels == wxDefaultSize) m_fontPixels = m_font.GetPixelSize();
        return m_fontPixels;
    }
    if (m_defaultLabelFont.IsOk() && font == m_defaultLabelFont) {
        if (m_defaultLabelPixels == wxDefaultSize) m_defaultLabelPixels = m_defaultLabelFont.GetPixelSize();
        return m_defaultLabelPixels;
    }
    return font.GetPixelSize();
}

// Gives the window the skin's font by the cheapest way that works, then, for a label whose text
// size changed, wraps the text again at the width it had. styledBySheet says that the window's
// style class is already in place.
void CBaseSkinTraverser::applyFont(wxWindow* window, bool styledBySheet) {
    auto* label = wxDynamicCast(window, wxStaticText);
    // Only labels need the old font, to keep their width.
    wxFont old = wxNullFont;
    if (label) {
        old = COwnFont::of(label);
        if (!old.IsOk()) {
            // Asked of GTK once: the first label without a font of its own provides the default
            // for all later ones.
            if (!m_defaultLabelFont.IsOk()) m_defaultLabelFont = label->GetFont();
            old = m_defaultLabelFont;
            // A plain label takes font and colours from the sheet; one with a font of its own keeps
            // wx's style for the widget, which the sheet would not override.
            if (!styledBySheet && applySkinCss(label, m_provider.get())) {
                styledBySheet = true;
                // GTK applies a new class when it next draws; the label's size must see the font now.
                auto* widget = static_cast<GtkWidget*>(label->GetHandle());
                if (const wxNativeFontInfo* info = m_font.GetNativeFontInfo(); info && GTK_IS_LABEL(widget)) {
                    pango_context_set_font_description(gtk_widget_get_pango_context(widget), info->description);
                    // Setting the attributes again drops the label's layout made in the old font.
                    gtk_label_set_attributes(GTK_LABEL(widget), gtk_label_get_attributes(GTK_LABEL(widget)));
                }
                // The qualified call skips the GTK override: wx records the colour for later
                // queries and loads no style sheet for the widget.
                label->wxWindowBase::SetForegroundColour(colour(FormForeground));
                label->wxWindowBase::SetBackgroundColour(
                    colour(isInsideNotebook(label) ? TabsheetBackground : FormBackground));
            }
        }
    }
    const wxFont& font = m_font;
    // Where the style sheet already gives GTK the skin's font, wx only records it: wx's own SetFont
    // loads a style sheet per widget, which was most of the time skinning took.
    if (styledBySheet) {
        window->wxWindowBase::SetFont(font);
    } else if (label && old != font) {
        // Colours and font in one go: each of wx's setters loads a style sheet for the widget, and
        // the font's setter applies the recorded colours with it.
        label->wxWindowBase::SetForegroundColour(colour(FormForeground));
        label->wxWindowBase::SetBackgroundColour(colour(isInsideNotebook(label) ? TabsheetBackground : FormBackground));
        label->SetFont(font);
    } else {
        if (label) applyColours(label);
        window->SetFont(font);
    }
    // Other controls are done here, and so is a label whose old and new fonts measure alike, since
    // its line breaks still fit.
    if (!label || pixelSizeOf(old) == pixelSizeOf(font)) return;
    wxString text = label->GetLabel();
    int width = 0;
    // One line already at its width in the new font: wrapping at that width changes nothing.
    if (!text.Contains("\n") && !text.Contains("  ")) {
        // The best size is cached from the old font. Dropping it first makes SetInitialSize
        // compute a new one, which also becomes the label's minimum.
        label->InvalidateBestSize();
        label->SetInitialSize(wxDefaultSize);
        if (label->GetParent()) m_relayout.insert(label->GetParent());
        return;
    }
    // The widest line in the old font is the width to keep: lines of 60 and 70 pixels give 70, and
    // the text is wrapped at 70 in the new font.
    if (text.Contains("\n")) {
        wxBitmap scratch(1, 1);
        wxMemoryDC dc(scratch);
        dc.SetFont(old);
        wxStringTokenizer lines(text, "\n");
        while (lines.HasMoreTokens()) width = std::max(width, dc.GetTextExtent(lines.GetNextToken()).x);
    }
    // Still zero when the text has double spaces but no line break, or when its lines have no
    // width; the label's best size in the new font then serves.
    if (width == 0) {
        label->InvalidateBestSize();
        width = label->GetBestSize().x;
    }
    text.Replace("\n", " ");
    // Old line breaks became spaces, so runs of spaces are shortened until none is left: three
    // become two, then one. Otherwise the new lines would keep gaps where the old ones ended.
    while (text.Replace("  ", " ")) {
    }
    label->SetLabel(text);
    // Wrap breaks the text the label holds at that moment, so the joined text has to be set before
    // it.
    label->Wrap(width);
    label->InvalidateBestSize();
    label->SetInitialSize(wxDefaultSize);
    // Laid out once when the whole tree is skinned.
    if (label->GetParent()) m_relayout.insert(label->GetParent());
}

void CBaseSkinTraverser::skinList(wxWindow* window) {
    // A check list box is a wxListBox too: after this it also goes through the list box branch
    // below.
    if (auto* box = wxDynamicCast(window, wxCheckListBox)) skinListBoxItems(box);
    // The skin's scroll bars stay shown, as drawn bars do, instead of GTK's overlay indicators.
    if (auto* widget = static_cast<GtkWidget*>(window->GetHandle()); widget && GTK_IS_SCROLLED_WINDOW(widget))
        gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(widget), FALSE);
    window->SetForegroundColour(colour(FormForeground));
    window->SetBackgroundColour(colour(ListViewBackground));
    if (wxDynamicCast(window, wxListCtrl))
        subclassListView(window);
    else if (wxDynamicCast(window, wxListBox))
        subclassListBox(window);
    else
        subclassTreeView(window);
}

// The cast is unchecked; skinByKind calls this after testing the class.
void CBaseSkinTraverser::skinGrid(wxWindow* window) {
    auto* grid = static_cast<wxGrid*>(window);
    const wxColour fg = colour(GridForeground), bg = colour(GridBackground);
    const wxFont& font = m_font;
    // The absolute value lets a negative pixel height count as well. Rows and labels get 8 pixels
    // more than the font: a height of 13 gives 21.
    const int h = std::abs(font.GetPixelSize().y);
    grid->SetDefaultCellTextColour(fg);
    grid->SetCellHighlightColour(fg);
    grid->SetColLabelSize(h + 8);
    grid->SetDefaultCellFont(font);
    // The "true" resizes the rows the grid already has; without it the new height would apply to
    // later rows alone.
    grid->SetDefaultRowSize(h + 8, true);
    grid->SetRowMinimalAcceptableHeight(h + 8);
    grid->SetColMinimalAcceptableWidth(h + 8);
    grid->SetLabelTextColour(fg);
    grid->SetLabelBackgroundColour(bg);
    grid->SetLabelFont(font);
    grid->SetBackgroundColour(bg);
    grid->SetForegroundColour(fg);
    grid->SetGridLineColour(fg);
    grid->SetDefaultCellBackgroundColour(bg);
}

// skinByKind must come first: it enters the window in the table, where the styled flag for
// applyFont is then found. Windows that are no wxControl, such as panels and dialogs, get no font
// here.
void CBaseSkinTraverser::skinOne(wxWindow* window) {
    skinByKind(window);
    if (!wxDynamicCast(window, wxControl)) return;
    auto mapping = windowTable().find(window);
    applyFont(window, mapping != windowTable().end() && mapping->second->styled);
}

// The first match wins, so the order matters: wxBitmapButton derives from wxButton and has to be
// caught before it, or it would be painted as a text button. Controls that draw their own skin get
// just the colours; one whose hasOwnSkin returns false is sorted by its class like any other.
void CBaseSkinTraverser::skinByKind(wxWindow* window) {
    auto* own = dynamic_cast<ISkinnableControl*>(window);
    if ((own && own->hasOwnSkin()) || wxDynamicCast(window, wxBitmapButton)) {
        applyColours(window);
    } else if (wxDynamicCast(window, wxButton)) {
        subclassButton(window);
    } else if (wxDynamicCast(window, wxCheckBox)) {
        subclassCheckBox(window);
    } else if (wxDynamicCast(window, wxRadioButton)) {
        subclassRadioButton(window);
    } else if (wxDynamicCast(window, wxListCtrl) || wxDynamicCast(window, wxTreeCtrl) ||
               wxDynamicCast(window, wxListBox)) {
        skinList(window);
    } else if (wxDynamicCast(window, wxGauge)) {
        subclassProgressBar(window);
    } else if (wxDynamicCast(window, wxChoice)) {
        subclassChoice(window);
    } else if (wxDynamicCast(window, wxNotebook)) {
        subclassNotebook(window);
    } else if (wxDynamicCast(window, wxRadioBox)) {
        // GTK's radio box buttons are no wx windows: the box's colours reach them.
        applyColours(window);
    } else if (wxDynamicCast(window, wxStatusBar)) {
        subclassStatusBar(window);
    } else if (wxDynamicCast(window, wxStaticLine)) {
        subclassStaticLine(window);
    } else if (auto* slider = wxDynamicCast(window, wxSlider)) {
        const int height = wxutil::scaleByDPI(16);
        // The height is pinned by equal minimum and maximum, while -1 leaves the width to the
        // layout.
        slider->SetMinSize(wxSize(-1, height));
        slider->SetMaxSize(wxSize(-1, height));
        slider->SetInitialSize(wxSize(slider->GetSize().x, height));
        // Laid out once when the whole tree is skinned.
        if (slider->GetParent()) m_relayout.insert(slider->GetParent());
        subclassTrackBar(window);
    } else if (wxDynamicCast(window, wxRichTextCtrl)) {
        window->SetForegroundColour(colour(EditForeground));
        window->SetBackgroundColour(colour(EditBackground));
    } else if (wxDynamicCast(window, wxTextCtrl)) {
        subclassEdit(window);
    } else if (wxDynamicCast(window, wxGrid)) {
        skinGrid(window);
    } else if (auto* link = wxDynamicCast(window, wxHyperlinkCtrl)) {
        link->SetForegroundColour(colour(HyperLinkTextNormal));
        link->SetNormalColour(colour(HyperLinkTextNormal));
        link->SetHoverColour(colour(HyperLinkTextHover));
        link->SetVisitedColour(colour(HyperLinkTextVisited));
        link->SetBackgroundColour(colour(isInsideNotebook(window) ? TabsheetBackground : FormBackground));
    } else if (wxDynamicCast(window, wxStaticBitmap)) {
    } else if (isListViewHeader(window)) {
        // The header is a window of its own, found as the walk goes down the list's children; it
        // shares the painter kind of the list.
        subclassListView(window);
    } else if (wxDynamicCast(window, wxStaticText)) {
        // Coloured with its font (applyFont).
    } else {
        applyColours(window);
    }
}

// The window argument is not used, which is why the call for submenus can pass null. A menu whose
// GTK widget is not there is skipped.
void CBaseSkinTraverser::skinMenu(wxWindow*, wxMenu* menu) {
    if (!menu || !menu->m_menu) return;
    applySkinCssToWidget(menu->m_menu, m_provider.get());
    // A pop-up menu lives in a window of its own, outside the owner's widget tree.
    if (GtkWidget* top = gtk_widget_get_toplevel(menu->m_menu); top && top != menu->m_menu)
        applySkinCssToWidget(top, m_provider.get());
    // Each submenu has its own GTK menu and pop-up window, so the class has to be given at every
    // level.
    for (wxMenuItem* item : menu->GetMenuItems())
        if (item->IsSubMenu()) skinMenu(nullptr, item->GetSubMenu());
}

// Does nothing for a window that is no frame or has no menu bar. The bar gets the style class
// without an event handler, and does not enter the table.
void CBaseSkinTraverser::skinMenuBar(wxWindow* window) {
    auto* frame = wxDynamicCast(window, wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (!bar) return;
    applySkinCss(bar, m_provider.get());
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) skinMenu(window, bar->GetMenu(i));
}

void CBaseSkinTraverser::skinListBoxItems(wxListBox* box) {
    // GTK list boxes have no owner-drawn items; the box's own colours and font stand for them.
    box->SetForegroundColour(colour(FormForeground));
    // Same background as skinList sets for the other lists, so check list boxes match them.
    box->SetBackgroundColour(colour(ListViewBackground));
    box->SetFont(m_font);
}

namespace {

class CGraphicsSkinTraverser : public graphics::ISkinWindowTraverser {
public:
    // Each bridge object makes its own message override, and with it a painter cache apart from
    // other traversers.
    explicit CGraphicsSkinTraverser(vesk::gui::IBaseSkinProvider* provider)
        : m_traverser(std::make_shared<CBaseSkinMessageOverride>(), provider) {}
    void skinWindow(wxWindow* window) override { m_traverser.skinWindow(window); }
    void skinMenu(wxWindow* owner, wxMenu* menu) override { m_traverser.skinMenu(owner, menu); }

private:
    CBaseSkinTraverser m_traverser;
};

std::shared_ptr<graphics::ISkinWindowTraverser> makeGraphicsSkinTraverser(vesk::gui::IBaseSkinProvider* provider) {
    return std::make_shared<CGraphicsSkinTraverser>(provider);
}

}  // namespace

// Registers a function, not a traverser: one is made when the graphics module calls it with a
// provider. The constructor of CBaseSkinProvider calls this.
void installGraphicsSkinBridge() { graphics::setSkinTraverserMaker(&makeGraphicsSkinTraverser); }

}  // namespace common::skin
