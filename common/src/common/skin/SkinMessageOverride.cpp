#include "common/skin/SkinMessageOverride.h"

#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include <algorithm>

#include <vector>

#include "common/skin/PainterLayout.h"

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
        if (type == wxEVT_PAINT || type == wxEVT_ERASE_BACKGROUND) return 0;
        return CSkinnedPainterBase::handleMessage(window, event, handled);
    }
};

// wx's status bar on GTK is drawn by wx in its paint event: the skin draws it instead.
class CSkinnedStatusBarPainter : public CSkinnedPainterBase {
public:
    using CSkinnedPainterBase::CSkinnedPainterBase;
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override {
        const wxColour foreground = getSkinColour(StatusBarForeground);
        dc.SetBrush(wxBrush(getSkinColour(StatusBarBackground)));
        dc.SetPen(wxPen(foreground, 1));
        dc.SetTextForeground(foreground);
        dc.SetFont(getFont());
        dc.DrawRectangle(0, 0, size.x, size.y);
        auto* bar = wxDynamicCast(window, wxStatusBar);
        if (!bar) return;
        std::vector<int> widths;
        for (int i = 0; i < bar->GetFieldsCount(); ++i) widths.push_back(bar->GetStatusWidth(i));
        const std::vector<int> edges = statusBarPartEdges(widths, size.x);
        for (int i = 0; i < bar->GetFieldsCount(); ++i) {
            const wxString text = bar->GetStatusText(i);
            const int height = dc.GetTextExtent(text.empty() ? wxString("X") : text).y;
            dc.DrawText(text, statusBarTextX(edges, i), (size.y - height) / 2);
        }
    }
};

// wx's header window has no class of its own; wx names it.
bool isListHeader(const wxWindow* window) {
    return window && wxDynamicCast(window->GetParent(), wxListCtrl) && window->GetName() == "wxlistctrlcolumntitles";
}

// GTK's list view keeps its native items; the skin draws its column header, which wx paints itself.
class CSkinnedListViewPainter : public CNativeLookPainter {
public:
    using CNativeLookPainter::CNativeLookPainter;
    long handleMessage(wxWindow* window, wxEvent& event, bool& handled) override {
        if (isListHeader(window)) return CSkinnedPainterBase::handleMessage(window, event, handled);
        return CNativeLookPainter::handleMessage(window, event, handled);
    }
    void paint(wxWindow* window, const wxSize& size, wxDC& dc) override {
        const wxColour background = getSkinColour(ListViewHeaderBackground);
        dc.SetPen(wxPen(background, 1));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, size.x, size.y);
        auto* list = wxDynamicCast(window->GetParent(), wxListCtrl);
        if (!list) return;
        dc.SetFont(getFont());
        dc.SetTextForeground(getSkinColour(list->IsEnabled() ? FormForeground : FormForegroundDisabled));
        const wxPen gripper(getSkinColour(ListViewHeaderGripper), 1);
        // The header scrolls with the items.
        int x = -list->CalcUnscrolledPosition(wxPoint(0, 0)).x;
        for (int i = 0; i < list->GetColumnCount(); ++i) {
            const int width = list->GetColumnWidth(i);
            wxListItem column;
            column.SetMask(wxLIST_MASK_TEXT);
            list->GetColumn(i, column);
            dc.SetPen(gripper);
            dc.DrawLine(x + width - 1, 0, x + width - 1, size.y);
            const wxString text = column.GetText();
            const int height = dc.GetTextExtent(text.empty() ? wxString("X") : text).y;
            dc.SetClippingRegion(x, 0, std::max(0, width - 1), size.y);
            dc.DrawText(text, x + 4, (size.y - height) / 2);
            dc.DestroyClippingRegion();
            x += width;
        }
    }
};

}  // namespace

bool isListViewHeader(const wxWindow* window) { return isListHeader(window); }

std::shared_ptr<CSkinnedPainterBase> makePainter(int kind, vesk::gui::IBaseSkinProvider* provider) {
    if (kind == PainterStatusBar) return std::make_shared<CSkinnedStatusBarPainter>(provider);
    if (kind == PainterListView) return std::make_shared<CSkinnedListViewPainter>(provider);
    return std::make_shared<CNativeLookPainter>(provider);
}

std::shared_ptr<CSkinnedPainterBase> CBaseSkinMessageOverride::getPainter(int kind,
                                                                          vesk::gui::IBaseSkinProvider* provider) {
    auto key = std::make_pair(kind, static_cast<const void*>(provider));
    auto found = m_painters.find(key);
    if (found != m_painters.end()) return found->second;
    auto painter = makePainter(kind, provider);
    m_painters[key] = painter;
    return painter;
}

long CBaseSkinMessageOverride::route(int kind, wxWindow* window, wxEvent& event,
                                     vesk::gui::IBaseSkinProvider* provider, bool& handled) {
    return getPainter(kind, provider)->handleMessage(window, event, handled);
}

#define COMMON_SKIN_ROUTE(name, kind)                                                                        \
    long CBaseSkinMessageOverride::name(wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, \
                                        bool& handled) {                                                     \
        return route(kind, window, event, provider, handled);                                                \
    }
COMMON_SKIN_OVERRIDE_OPS(COMMON_SKIN_ROUTE)
#undef COMMON_SKIN_ROUTE

}  // namespace common::skin
