// The editor's context menu and the commands behind its entries and the insert tools.
#include <wx/menu.h>

#include <functional>

#include "graphics/AnimationImage.h"
#include "graphics/Clipboard.h"
#include "graphics/Helpers.h"
#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/Editor.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics::components {

namespace {

// Builds the editor's context menu for the current selection and ties command ids to the methods
// that carry them out. buildContextMenu leaves two things behind in members, the clicked point and
// the list of arrange targets, and the handlers registered by bindMenuCommands read them when an
// entry is chosen later. Feature bits, the selection and the listener decide which entries appear.
// A read-only editor gets no entries, and the handlers of changing commands test that state again,
// because keys and buttons reach them without the menu.
void separator(wxMenu* menu) {
    const size_t n = menu->GetMenuItemCount();
    if (n == 0 || !menu->FindItemByPosition(n - 1)->IsSeparator()) menu->AppendSeparator();
}

// kind > 0: the element kind's picture; else the named skin picture; neither: none.
wxMenuItem* entry(CEditor& editor, wxMenu* menu, int id, const wxString& label, int kind, const char* picture,
                  wxMenu* submenu = nullptr) {
    // The menu takes ownership of the item on Append, and the item in turn owns its submenu, so
    // callers never delete what they pass or get back.
    auto* item = new wxMenuItem(menu, id, label, wxString(), wxITEM_NORMAL, submenu);
    const auto& skins = vesk::getGlobal<CSkinManager>();
    const int size = vesk::gui::dpiScale(16);
    wxBitmap* icon = nullptr;
    // A positive kind wins over a picture name. Without a skin manager both branches are skipped
    // and the entry is text only.
    if (skins && kind > 0) icon = skins->getElementTypeIcon(GraphicElementType(kind), size, size);
    else if (skins && picture) icon = skins->getScaledBitmap(picture, size, size, 0);
    if (icon && icon->IsOk() && icon->GetWidth() > 0 && icon->GetHeight() > 0) {
        const auto modifier = editor.getMenuIconModifier();
        // The picture goes on before Append, because some wxWidgets ports only take a bitmap from
        // an item that is not yet in a menu. The modifier works from the skin's bitmap and its
        // result is what the item gets.
        item->SetBitmap(modifier ? modifier->modify(*icon) : *icon);
    }
    menu->Append(item);
    return item;
}

// wxWidgets reads the part of a menu label after the tab as the accelerator, so "Cut" and "Ctrl+X"
// become one label that shows the key at the right and also reacts to it.
wxString withAccelerator(const wxString& label, const char* accelerator) { return label + "\t" + accelerator; }

bool clipboardOffersSomething() {
    const auto clipboard = CClipboard::getInstance();
    return clipboard && (clipboard->canPasteBitmap() || clipboard->canPasteText() || clipboard->canPasteDocument());
}


}  // namespace

// Fills the given menu from top to bottom: listener entries, insertion, grouping, background,
// commands for the selected element, then the clipboard commands. x and y are view coordinates.
// The first selected element stands for the whole selection wherever a kind or flag is tested,
// while the size of the selection decides between single and multiple commands.
void CEditor::buildContextMenu(wxMenu* menu, int x, int y, bool withInsert) {
    if (!menu) return;
    // The inverse view transform turns the click into document coordinates. It is stored before
    // the read-only return, and the insert handlers and the arrange submenu below both work from
    // it.
    m_contextPoint = CMatrixD::transformPoint(CMatrixD::inverse(getTransform()), CPointD(x, y));
    const auto first = m_selection.empty() ? vesk::P<CGraphicElement>() : m_selection.front();
    // Emptied on each build, also for a read-only editor, so an id from an earlier menu finds no
    // entry in arrangeFromEntry.
    m_assignMenuEntries.clear();
    if (m_readOnly) return;
    const auto doc = getDocument();
    const bool editable = first && (first->getFlags() & 0x20);

    // The listener is asked before the built-in entries are added, so whatever it appends stands
    // at the top of the menu.
    if (first && hasFeature(4) && editable && m_listener) m_listener->onContextMenu(menu);

    if (withInsert && hasFeature(1)) {
        auto* insert = new wxMenu();
        entry(*this, insert, kAddText, localizeWx("graphics.CEditor.AddTextMenu", "Text"), 3, nullptr);
        entry(*this, insert, kAddTextCircle, localizeWx("graphics.CEditor.AddTextCircleMenu", "Circular Text"), 4,
              nullptr);
        entry(*this, insert, kAddTable, localizeWx("graphics.GraphicElementType.Table", "Table"), 5, nullptr);
        entry(*this, insert, kAddImage, getCommandLabel(kAddImage, wxString()), 2, nullptr);
        if (hasFeature(0x200000)) entry(*this, insert, kAddShape, getCommandLabel(kAddShape, wxString()), 10, nullptr);
        if (hasFeature(0x10000000))
            entry(*this, insert, kAddAnimation, getCommandLabel(kAddAnimation, wxString()), 16, nullptr);
        if (hasFeature(0x20000000) && !m_selection.empty())
            entry(*this, insert, kMirrorForSelection, getCommandLabel(kMirrorForSelection, wxString()), 17, nullptr);
        // The listener's own insert entries come after the built-in ones, in the same submenu.
        if (m_listener) m_listener->onInsertMenu(insert);
        entry(*this, menu, wxID_ANY, localizeWx("graphics.CEditor.InsertMenu", "&Insert"), 3, nullptr, insert);
        if (hasFeature(0x8000000)) {
            auto* acquire = new wxMenu();
            entry(*this, acquire, kAcquireImage, getCommandLabel(kAcquireImage, wxString()), 2, nullptr);
            if (hasFeature(0x10000))
                entry(*this, acquire, kAcquireBackground, getCommandLabel(kAcquireBackground, wxString()), 0,
                      "16x16_background.png");
            entry(*this, menu, wxID_ANY, localizeWx("graphics.CEditor.AcquireMenu", "Acquire"), 0, "16x16_acquire.png",
                  acquire);
        }
        separator(menu);
    }

    if (!m_selection.empty()) {
        // One element of another kind is enough to drop the entry; circular texts count as another
        // kind. convertToTextCircle makes the same test again when the command runs.
        bool allTexts = true;
        for (const auto& e : m_selection) allTexts = allTexts && e->getType() == GT_TEXT;
        if (allTexts)
            entry(*this, menu, 5255, localizeWx("graphics.CEditor.ConvertToCircleText", "Convert to Circular Text"), 0,
                  "16x16_Concav.png");
    }

    if (hasFeature(0x1000000) && m_selection.size() >= 2) {
        // Both group entries can appear together: the first needs at least one group within the
        // selection, the second at least one pair that does not share a group.
        if (!getSelectionGroups(true).empty())
            entry(*this, menu, 5256, localizeWx("graphics.CEditor.GroupSelecttion", "Ungroup elements"), 0, nullptr);
        bool someApart = false;
        // The search stops at the first pair found apart. The inner index starts at i, so each
        // element is compared with itself as well as with those after it.
        for (size_t i = 0; i < m_selection.size() && !someApart; ++i)
            for (size_t j = i; j < m_selection.size() && !someApart; ++j)
                someApart = !m_selection[i]->sharesGroupWith(*m_selection[j]);
        if (someApart)
            entry(*this, menu, 5254, localizeWx("graphics.CEditor.UngroupSelection", "Group elements"), 0, nullptr);
    }

    bool elementSection = true;
    if (hasFeature(0x10000)) {
        // Background entries are offered in two cases: a click with nothing selected where
        // insertion is wanted, or a selection that starts with the background itself. With an
        // ordinary element selected, the block is passed over and only the "use as background"
        // test below applies.
        if ((!first && withInsert) || (first && first->hasTag("background"))) {
            entry(*this, menu, kEditBackground, localizeWx("graphics.CEditor.EditBackgroundMenu", "&Load Background"),
                  0, "16x16_background.png");
            // Clearing is offered only when the document holds a tagged background, the same tag
            // that coverBox sets on a new one.
            if (doc && doc->hasElementWithTag("background"))
                entry(*this, menu, kClearBackground,
                      localizeWx("graphics.CEditor.ClearBackgroundMenu", "&Clear Background"), 0,
                      "16x16_clear_background.png");
            separator(menu);
        }
        if (!first) elementSection = false;
        else if (first->getType() == GT_IMAGE && !first->hasTag("background") && !first->isEmpty())
            entry(*this, menu, 5206, localizeWx("graphics.CEditor.UseAsBackgroundMenu", "Use as background"), 0,
                  "16x16_background.png");
    }

    if (elementSection && first && editable) {
        if (m_selection.size() == 1) {
            if (hasFeature(4)) entry(*this, menu, kEdit, localizeWx("graphics.CEditor.EditMenu", "&Edit"), 0,
                                     "16x16_edit.png");
            // The cast gives null for elements that cannot be animated, and the condition after it
            // skips them. Of Stop and Play only the one that fits the current state is added.
            auto* player = vesk::dynamicCast<animation::IAnimationElement>(first.get());
            if (player && player->hasAnimation()) {
                separator(menu);
                if (player->isAnimationPlaying())
                    entry(*this, menu, kStop, getCommandLabel(kStop, wxString()), 0, "16x16_stop_normal.png");
                else
                    entry(*this, menu, kPlay, getCommandLabel(kPlay, wxString()), 0, "16x16_play_normal.png");
            }
            if (hasFeature(0x4000000)) {
                // separator() adds nothing when the last item already is one, so these optional
                // sections can each bring their own lines without doubling them, whichever
                // features are on.
                separator(menu);
                entry(*this, menu, 5257, localizeWx("graphics.CEditor.MoveResizeProperties", "&Properties"), 0,
                      nullptr);
                separator(menu);
            }
            if (first->getType() == GT_IMAGE && hasFeature(8) && !first->isEmpty())
                entry(*this, menu, 5225, localizeWx("graphics.CEditor.FitToBitmapMenu", "Fit placeholder to image"), 0,
                      nullptr);
        }
        // separator() does append to an empty menu, so the count is tested first; otherwise the
        // menu could open with a line at its top.
        if (menu->GetMenuItemCount() > 0) separator(menu);
        if (hasFeature(0x10)) {
            entry(*this, menu, kClear, localizeWx("graphics.CEditor.ClearMenu", "&Clear"), 0, "16x16_clear_content.png");
            separator(menu);
        }
        // Stacking order has a meaning only from two elements on.
        if (doc && doc->getCount() >= 2) {
            if (hasFeature(0x20))
                entry(*this, menu, kToFront, localizeWx("graphics.CEditor.ToFrontMenu", "&Send to front"), 0,
                      "16_16_frontbutton.png");
            if (hasFeature(0x40))
                entry(*this, menu, kToBack, localizeWx("graphics.CEditor.ToBackMenu", "&Send to back"), 0,
                      "16x16_backbutton.png");
            separator(menu);
        }
        if (!m_selection.empty()) {
            if (canRotateSelection()) {
                if (hasFeature(0x80))
                    entry(*this, menu, kRotateLeft, localizeWx("graphics.CEditor.RotateLeftMenu", "Rotate Left"), 0,
                          "16x16_RotateLeft.png");
                if (hasFeature(0x100))
                    entry(*this, menu, kRotateRight, localizeWx("graphics.CEditor.RotateRightMenu", "Rotate Right"), 0,
                          "16x16_RotateRight.png");
            }
            if (canMirrorSelection()) {
                if (hasFeature(0x200))
                    entry(*this, menu, kMirrorX, localizeWx("graphics.CEditor.MirrorXMenu", "Flip vertical"), 0,
                          "16x16_mirror_x.png");
                if (hasFeature(0x400))
                    entry(*this, menu, kMirrorY, localizeWx("graphics.CEditor.MirrorYMenu", "Flip horizontal"), 0,
                          "16x16_mirror_y.png");
            }
            separator(menu);
        }
        // The arrange submenu is built only while Shift is held as the menu is made, and only if
        // there are page controls to serve as targets.
        if (hasFeature(0x20000) && m_pageControls && m_pageControls->getCount() > 0 &&
            m_keyState->isKeyDown(WXK_SHIFT)) {
            auto* arrange = new wxMenu();
            const int count = m_pageControls->getCount();
            // The id range is inclusive at both ends, hence the + 1. It limits the entries of all
            // six submenus together, not of each one.
            const int capacity = kLastArrangeEntry - kFirstArrangeEntry + 1;
            // k is the mode that arrangeSelection later switches on; its cases 0 to 5 must stay in
            // step with this loop and with ArrangeTypeToStr.
            for (int k = 0; k < 6; ++k) {
                auto* sub = new wxMenu();
                // Controls under the clicked point are listed first, the others after them, each
                // part in page order.
                std::vector<int> under, rest;
                for (int i = 0; i < count; ++i) {
                    const CRectD r = m_pageControls->getElement(i)->getBoundingRect();
                    const CPointD& p = m_contextPoint;
                    // Left and top edges belong to the rectangle, right and bottom ones do not. A
                    // control at x = 10 with width 20 is hit for 10 <= x < 30, so a point on the
                    // border between two adjoining controls counts for one of them.
                    const bool hit = p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height;
                    (hit ? under : rest).push_back(i);
                }
                auto add = [&](int i) {
                    // Only as many entries as there are ids for; the ids after them are other commands.
                    if (int(m_assignMenuEntries.size()) >= capacity) return;
                    const auto control = m_pageControls->getElement(i);
                    auto* labelled = dynamic_cast<CGraphicControl*>(control.get());
                    // The control's rectangle is stored at this moment, so choosing the entry
                    // later needs no control index and does not follow a control that has moved
                    // since.
                    m_assignMenuEntries.push_back({k, control->getBoundingRect()});
                    // The size is read after the push, so the first entry gets kFirstArrangeEntry
                    // itself. With three controls and enough ids, the first entry of mode 1 is the
                    // fourth in the list: it gets kFirstArrangeEntry + 3, and arrangeFromEntry
                    // turns that back into index 3.
                    sub->Append(kFirstArrangeEntry - 1 + int(m_assignMenuEntries.size()),
                                labelled ? labelled->getLabel() : control->getName());
                };
                for (int i : under) add(i);
                // The line is left out when either part is empty or the ids are used up, since
                // add() would then put nothing after it.
                if (!under.empty() && !rest.empty() && int(m_assignMenuEntries.size()) < capacity) sub->AppendSeparator();
                for (int i : rest) add(i);
                arrange->AppendSubMenu(sub, ArrangeTypeToStr(k));
            }
            menu->AppendSubMenu(arrange, localizeWx("graphics.CEditor.ArrangeMenu", "&Arrange"));
            if (menu->GetMenuItemCount() > 0) separator(menu);
        }
    }

    // Cut, Copy and Duplicate stay visible without a selection but are greyed, so the menu keeps
    // its shape. Paste depends on the clipboard instead, tested once as the menu is built.
    const bool selected = !m_selection.empty();
    if (hasFeature(0x800))
        entry(*this, menu, kCut, withAccelerator(localizeWx("graphics.CEditor.CutMenu", "Cut"), "Ctrl+X"), 0,
              "16x16_Cut.png")->Enable(selected);
    if (hasFeature(0x1000))
        entry(*this, menu, kCopy, withAccelerator(localizeWx("graphics.CEditor.CopyMenu", "Copy"), "Ctrl+C"), 0,
              "16x16_Copy.png")->Enable(selected);
    if (hasFeature(0x2000))
        entry(*this, menu, kPaste, withAccelerator(localizeWx("graphics.CEditor.PasteMenu", "Paste"), "Ctrl+V"), 0,
              "16x16_Paste from Clipboard.png")->Enable(clipboardOffersSomething());
    if (hasFeature(0x40000))
        entry(*this, menu, kDuplicate,
              withAccelerator(localizeWx("graphics.CEditor.DuplicateMenu", "Duplicate"), "Ctrl+D"), 0,
              "16x16_duplicate.png")->Enable(selected);
    if (hasFeature(0x4000))
        entry(*this, menu, kDelete, withAccelerator(localizeWx("graphics.CEditor.DeleteMenu", "&Delete"), "Delete"), 0,
              "16x16_Remove (Delete).png");
}

// Registers the handlers on the editor window. Running it twice would bind them a second time and
// leave two handlers for each id.
void CEditor::bindMenuCommands() {
    // Wraps an insertion so that m_contextPoint is read when the command runs, not when it is
    // bound. The callable is captured by value because the wrapper outlives this method.
    const auto insertAt = [this](auto&& insert) {
        return [this, insert] { insert(m_contextPoint.x, m_contextPoint.y); };
    };
    const std::pair<int, std::function<void()>> commands[] = {
        {5199, [this] { if (m_hoveredControl) notifyControlActivated(m_hoveredControl, m_hoveredControl->getCommandId()); }},
        {kClear, [this] { clearSelectionContent(); }},
        {5206, [this] {
             // The selection may have changed between building the menu and this call, so it is
             // tested again, and the cast drops a first element that is no image.
             if (m_selection.empty()) return;
             if (auto* image = dynamic_cast<CGraphicImage*>(m_selection.front().get()))
                 useAsBackground(vesk::P<CGraphicImage>::share(image));
         }},
        {kEditBackground, [this] { loadBackground(nullptr); }},
        {kClearBackground, [this] { clearBackground(); }},
        {kAddText, insertAt([this](double x, double y) { insertText(x, y, true); })},
        {kAddShape, insertAt([this](double x, double y) { insertShape(x, y, true, 0, nullptr); })},
        {kAddTextCircle, insertAt([this](double x, double y) { insertTextCircle(x, y, true); })},
        {kAddTable, insertAt([this](double x, double y) { insertNewTable(x, y, true); })},
        {kAddImage, insertAt([this](double x, double y) { insertImage(x, y, true); })},
        {kAddAnimation, insertAt([this](double x, double y) { insertAnimation(x, y, true); })},
        {kMirrorForSelection, [this] { insertReflection(true); }},
        {5225, [this] { fitPlaceholderToImage(); }},
        {kZoomElement, [this] { zoomToSelection(); }},
        {5255, [this] { convertToTextCircle(); }},
    };
    for (const auto& [id, run] : commands) {
        // A read-only page changes by no command, from a key, a menu or a tool.
        const bool changes = id != 5199 && id != kZoomElement;
        // run is copied into the handler because the table is local and gone once this method
        // returns. The form "run = run" is needed as a structured binding cannot be captured by
        // its plain name before C++20.
        const auto handler = [this, changes, run = run] {
            if (m_readOnly && changes) return;
            run();
        };
        Bind(wxEVT_MENU, [handler](wxCommandEvent&) { handler(); }, id);
        // These six insertions also answer to buttons with the same id, through the same handler
        // and thus the same read-only test.
        if (id == kAddText || id == kAddShape || id == kAddTable || id == kAddImage || id == kAddAnimation ||
            id == kMirrorForSelection)
            Bind(wxEVT_BUTTON, [handler](wxCommandEvent&) { handler(); }, id);
    }
    // wxWidgets sends this event to ask for the state of a menu entry or tool, so enabling follows
    // isCommandEnabled without a call at each change of selection.
    for (int id : {int(kEdit), int(kClear), int(kEditBackground), int(kClearBackground), int(kAddText),
                   int(kAddShape), int(kAddTextCircle), int(kAddTable), int(kAddImage), int(kAddAnimation),
                   int(kZoomElement)})
        Bind(wxEVT_UPDATE_UI, [this, id](wxUpdateUIEvent& event) { event.Enable(isCommandEnabled(id)); }, id);
    // One handler covers the whole id range; the event's id tells which entry was picked.
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!m_readOnly) arrangeFromEntry(event.GetId());
    }, kFirstArrangeEntry, kLastArrangeEntry);
}

}  // namespace graphics::components
