/*
 * Finds the painter for a control kind and a skin provider and hands it the window's event. The
 * operations generated at the end all go through route, which asks getPainter for the cached
 * painter; makePainter builds it on a miss. Windows of the same kind and provider share one
 * painter, so the window and event travel with each call. A painter reports through "handled"
 * whether the event still has to reach wx.
 */
#include "common/skin/SkinMessageOverride.h"

#include <wx/dc.h>
#include <wx/statusbr.h>

#include <algorithm>

#include <vector>

#include "common/skin/PainterLayout.h"
#include "common/skin/Painters.h"

namespace common::skin {

namespace {

// Native GTK widgets take their look from the skin's CSS; what is left for them is repainting on
// focus and pointer changes.
class CNativeLookPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow*, const wxSize&, wxDC&) override {}
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override {
        const wxEventType type = event.GetEventType();
        // Returning with "handled" untouched lets the event go on to wx, so GTK draws the widget;
        // the base painter does not see these two events.
        if (type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND) return 0;
        return CSkinnedPainterBase::handleMessage(window, event, handled);
    }
};

// wx's status bar on GTK is drawn by wx in its paint event: the skin draws it instead.
class CSkinnedStatusBarPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    // The background is filled before the cast, so a window that is no wxStatusBar still gets its
    // colours, just without texts.
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override {
        const wxColour foreground = getSkinColour(StatusBarForeground);
        dc.SetBrush(wxBrush(getSkinColour(StatusBarBackground)));
        // The pen also draws the rectangle's edge: the bar gets a one pixel frame in the text
        // colour.
        dc.SetPen(wxPen(foreground, 1));
        dc.SetTextForeground(foreground);
        dc.SetFont(getFont());
        dc.DrawRectangle(0, 0, size.x, size.y);
        auto* bar = wxDynamicCast(window, wxStatusBar);
        if (!bar) return;
        std::vector<int> widths;
        // Widths come as they were set, where wx uses negative numbers for shares of the free
        // space; the total width is passed along to turn them into edges.
        for (int i = 0; i < bar->GetFieldsCount(); ++i) widths.push_back(bar->GetStatusWidth(i));
        const std::vector<int> edges = statusBarPartEdges(widths, size.x);
        for (int i = 0; i < bar->GetFieldsCount(); ++i) {
            const wxString text = bar->GetStatusText(i);
            const int height = dc.GetTextExtent(text.empty() ? wxString("X") : text).y;
            // A text longer than its part stops at the part's edge instead of running over the next one.
            const int x = statusBarTextX(edges, i), right = i < int(edges.size()) ? edges[size_t(i)] : size.x;
            // Two pixels stay free before the edge: x 102 and right 200 leave 96. The clipper ends
            // with each pass, so the next field gets a region of its own.
            wxDCClipper clip(dc, wxRect(x, 0, std::max(0, right - x - 2), size.y));
            dc.DrawText(text, x, (size.y - height) / 2);
        }
    }
};

}  // namespace

// Each PainterKind has its case, so the native-look painter answers just for numbers outside the
// enum, and the result is never null.
std::shared_ptr<CSkinnedPainterBase> makePainter(int kind, vesk::gui::IBaseSkinProvider* provider) {
    switch (kind) {
        case PainterButton:
            return std::make_shared<CSkinnedButtonPainter>(provider, false, ButtonFont, ButtonFontDisabled,
                                                           ButtonFontEmboss, Button_Normal, Button_Hover,
                                                           Button_Pressed, Button_Disabled);
        case PainterCheckBox: return std::make_shared<CSkinnedRadioCheckButtonPainter>(provider, true);
        case PainterRadioButton: return std::make_shared<CSkinnedRadioCheckButtonPainter>(provider, false);
        case PainterLabel: return std::make_shared<CSkinnedLabelPainter>(provider);
        // List view, tree and list box share one painter class; the last argument (0, 1, 2) tells
        // them apart.
        case PainterListView: return std::make_shared<CSkinnedListViewPainter>(provider, 0);
        case PainterTreeView: return std::make_shared<CSkinnedListViewPainter>(provider, 1);
        case PainterListBox: return std::make_shared<CSkinnedListViewPainter>(provider, 2);
        case PainterProgressBar: return std::make_shared<CSkinnedProgressBarPainter>(provider);
        case PainterChoice:
            // The enum has no emboss colour for choices, so the normal font colour is passed a
            // second time.
            return std::make_shared<CSkinnedChoicePainter>(provider, false, ChoiceFont, ChoiceFontDisabled, ChoiceFont);
        case PainterNotebook: return std::make_shared<CSkinnedNotebookPainter>(provider);
        case PainterStatusBar: return std::make_shared<CSkinnedStatusBarPainter>(provider);
        case PainterStaticLine: return std::make_shared<CSkinnedStaticLinePainter>(provider);
        case PainterTrackBar: return std::make_shared<CSkinnedTrackBarPainter>(provider);
        case PainterUpDownControl: return std::make_shared<CSkinnedUpDownControlPainter>(provider);
        case PainterEdit: return std::make_shared<CSkinnedEditPainter>(provider);
        case PainterMenu: return std::make_shared<CSkinnedMenuPainter>(provider);
        case PainterPanel: return std::make_shared<CSkinnedPanelPainter>(provider);
        default: return std::make_shared<CNativeLookPainter>(provider);
    }
}

// The key holds the provider's address, not its contents: two providers made from one folder get
// separate painters.
std::shared_ptr<CSkinnedPainterBase> CBaseSkinMessageOverride::getPainter(int kind,
                                                                          vesk::gui::IBaseSkinProvider* provider) {
    auto key = std::make_pair(kind, static_cast<const void*>(provider));
    auto found = m_painters.find(key);
    if (found != m_painters.end()) return found->second;
    auto painter = makePainter(kind, provider);
    // Stored after makePainter has returned, so a constructor that throws leaves no empty entry
    // behind.
    m_painters[key] = painter;
    return painter;
}

long CBaseSkinMessageOverride::route(int kind, wxWindow* window, wxEvent& event,
                                     vesk::gui::IBaseSkinProvider* provider, bool& handled) {
    return getPainter(kind, provider)->handleMessage(window, event, handled);
}

// Declarations and definitions expand from the same list in the header, so a new line there yields
// both; onButtonMessage, for one, becomes route(PainterButton, ...).
#define COMMON_SKIN_ROUTE(name, kind)                                                                        \
    long CBaseSkinMessageOverride::name(wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, \
                                        bool& handled) {                                                     \
        return route(kind, window, event, provider, handled);                                                \
    }
COMMON_SKIN_OVERRIDE_OPS(COMMON_SKIN_ROUTE)
#undef COMMON_SKIN_ROUTE

}  // namespace common::skin
