// Routes each event of a skinned window to the painter of its control kind, one painter per kind and
// skin provider.
#pragma once

#include <wx/event.h>
#include <wx/window.h>

#include <map>
#include <memory>
#include <utility>

#include "common/skin/SkinnedPainterBase.h"

namespace common::skin {

enum PainterKind {
    PainterButton = 0, PainterRadioButton = 1, PainterCheckBox = 2, PainterLabel = 3, PainterListView = 4,
    PainterProgressBar = 5, PainterChoice = 6, PainterNotebook = 7, PainterTreeView = 8, PainterStatusBar = 9,
    PainterStaticLine = 10, PainterTrackBar = 11, PainterUpDownControl = 12, PainterEdit = 13, PainterListBox = 14,
    PainterMenu = 15, PainterPanel = 16
};

// The seventeen operations, one per control kind, with their painter kinds.
#define COMMON_SKIN_OVERRIDE_OPS(X) \
    X(onButtonMessage, PainterButton) \
    X(onCheckBoxMessage, PainterCheckBox) \
    X(onRadioButtonMessage, PainterRadioButton) \
    X(onLabelMessage, PainterLabel) \
    X(onListViewMessage, PainterListView) \
    X(onListBoxMessage, PainterListBox) \
    X(onProgressBarMessage, PainterProgressBar) \
    X(onChoiceMessage, PainterChoice) \
    X(onNotebookMessage, PainterNotebook) \
    X(onTreeViewMessage, PainterTreeView) \
    X(onStatusBarMessage, PainterStatusBar) \
    X(onStaticLineMessage, PainterStaticLine) \
    X(onTrackBarMessage, PainterTrackBar) \
    X(onUpDownControlMessage, PainterUpDownControl) \
    X(onEditMessage, PainterEdit) \
    X(onMenuMessage, PainterMenu) \
    X(onPanelMessage, PainterPanel)

class ISkinMessageOverride {
public:
    virtual ~ISkinMessageOverride() = default;
#define COMMON_SKIN_OVERRIDE_OP(name, kind) \
    virtual long name(wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, bool& handled) = 0;
    COMMON_SKIN_OVERRIDE_OPS(COMMON_SKIN_OVERRIDE_OP)
#undef COMMON_SKIN_OVERRIDE_OP
};

class CBaseSkinMessageOverride : public ISkinMessageOverride {
public:
#define COMMON_SKIN_OVERRIDE_OP(name, kind) \
    long name(wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, bool& handled) override;
    COMMON_SKIN_OVERRIDE_OPS(COMMON_SKIN_OVERRIDE_OP)
#undef COMMON_SKIN_OVERRIDE_OP

    // The cached painter of (kind, provider), made on first use.
    std::shared_ptr<CSkinnedPainterBase> getPainter(int kind, vesk::gui::IBaseSkinProvider* provider);
    size_t painterCount() const { return m_painters.size(); }

private:
    long route(int kind, wxWindow* window, wxEvent& event, vesk::gui::IBaseSkinProvider* provider, bool& handled);

    std::map<std::pair<int, const void*>, std::shared_ptr<CSkinnedPainterBase>> m_painters;
};

// Makes the painter of a kind; kinds whose native widget draws itself from the skin's style sheet get
// the base behaviour only.
std::shared_ptr<CSkinnedPainterBase> makePainter(int kind, vesk::gui::IBaseSkinProvider* provider);
// The column header wx draws for a list view in report mode.
bool isListViewHeader(const wxWindow* window);

}  // namespace common::skin
