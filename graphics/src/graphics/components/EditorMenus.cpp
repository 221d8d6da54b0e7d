// The Edit, Insert and arrange menus the hosts build from the editor.
#include <wx/menu.h>

#include "graphics/SkinManager.h"
#include "graphics/WxText.h"
#include "graphics/components/Editor.h"
#include "vesk/gui/WindowSystem.h"

namespace graphics::components {

namespace {

// A command's picture: a kind's icon (kind > 0) or a named skin image.
struct Picture {
    // A kind above 0 wins over the name. {0, nullptr} means the command has no picture.
    int kind;
    const char* name;
};

// The names are lookup keys for the skin manager and must match its images exactly, odd spellings
// included. Two commands may share a picture, as kAddImage and kAcquireImage do with kind 2.
Picture pictureOf(int id) {
    switch (id) {
    case CEditor::kSelectAll: return {0, "16x16_SelectAll.png"};
    case CEditor::kUndo: return {0, "16x16_Undo.png"};
    case CEditor::kRedo: return {0, "16x16_Redo.png"};
    case CEditor::kEdit: return {0, "16x16_edit.png"};
    case CEditor::kClear: return {0, "16x16_clear_content.png"};
    case CEditor::kEditBackground: return {0, "16x16_background.png"};
    case CEditor::kClearBackground: return {0, "16x16_clear_background.png"};
    case CEditor::kDelete: return {0, "16x16_Remove (Delete).png"};
    case CEditor::kCut: return {0, "16x16_Cut.png"};
    case CEditor::kCopy: return {0, "16x16_Copy.png"};
    case CEditor::kPaste: return {0, "16x16_Paste from Clipboard.png"};
    case CEditor::kDuplicate: return {0, "16x16_duplicate.png"};
    case CEditor::kToFront: return {0, "16_16_frontbutton.png"};
    case CEditor::kToBack: return {0, "16x16_backbutton.png"};
    case CEditor::kAddText: return {3, nullptr};
    case CEditor::kAddShape: return {10, nullptr};
    case CEditor::kAddTextCircle: return {4, nullptr};
    case CEditor::kAddTable: return {5, nullptr};
    case CEditor::kRotateLeft: return {0, "16x16_RotateLeft.png"};
    case CEditor::kMirrorX: return {0, "16x16_mirror_x.png"};
    case CEditor::kMirrorY: return {0, "16x16_mirror_y.png"};
    case CEditor::kRotateRight: return {0, "16x16_RotateRight.png"};
    case CEditor::kAddImage: return {2, nullptr};
    case CEditor::kAddAnimation: return {16, nullptr};
    case CEditor::kMirrorForSelection: return {17, nullptr};
    case CEditor::kZoomElement: return {0, "16x16_Zoom_Selection.png"};
    case CEditor::kPlay: return {0, "16x16_play_normal.png"};
    case CEditor::kStop: return {0, "16x16_stop_normal.png"};
    case CEditor::kAcquireImage: return {2, nullptr};
    case CEditor::kAcquireBackground: return {0, "16x16_background.png"};
    // A command missing from the table still gets its menu item, just without an icon, because
    // pictureBitmap then returns null.
    default: return {0, nullptr};
    }
}

// Ends a group of items without ever doubling the line, so callers can ask for a separator both
// after one group and before the next.
void separator(wxMenu* menu) {
    const size_t n = menu->GetMenuItemCount();
    // The n == 0 test must come first: n is unsigned, so n - 1 would wrap round on an empty menu.
    if (n == 0 || !menu->FindItemByPosition(n - 1)->IsSeparator()) menu->AppendSeparator();
}

}  // namespace

namespace {

// Returns null when there is no skin manager or no picture for the id. Callers only read through
// the pointer and never delete it.
wxBitmap* pictureBitmap(int id, int size) {
    const auto& skins = vesk::getGlobal<CSkinManager>();
    if (!skins) return nullptr;
    const Picture p = pictureOf(id);
    // The number is cast straight to GraphicElementType, so the kinds in pictureOf must stay in
    // step with that enum.
    if (p.kind > 0) return skins->getElementTypeIcon(GraphicElementType(p.kind), size, size);
    return p.name ? skins->getScaledBitmap(p.name, size, size, 0) : nullptr;
}

// The id does three jobs: it selects the label, selects the picture and becomes the id of the menu
// item. An empty accelerator is passed for commands that have no shortcut.
void appendCommand(CEditor& editor, wxMenu* menu, int id, const char* accelerator) {
    const int size = vesk::gui::dpiScale(16);
    auto* item = new wxMenuItem(menu, id, editor.getCommandLabel(id, accelerator));
    // Only a valid picture with a positive size is shown.
    if (wxBitmap* icon = pictureBitmap(id, size); icon && icon->IsOk() && icon->GetWidth() > 0 && icon->GetHeight() > 0) {
        // The modifier is optional; without one the skin's bitmap is used unchanged.
        const auto modifier = editor.getMenuIconModifier();
        item->SetBitmap(modifier ? modifier->modify(*icon) : *icon);
    }
    // Append hands the item to the menu, which deletes it later. The bitmap is set beforehand
    // because some wxWidgets ports may not show one added afterwards.
    menu->Append(item);
}

}  // namespace

// Undo, Redo and Select All appear whatever the features. With only 0x4000 set the menu reads
// Undo, Redo, separator, Delete, separator, Select All.
void CEditor::appendEditMenuItems(wxMenu* menu) {
    if (!menu) return;
    appendCommand(*this, menu, kUndo, "Ctrl+Z");
    appendCommand(*this, menu, kRedo, "Ctrl+Y");
    separator(menu);
    // This test repeats the bits checked inside the block, so a command added to the group needs
    // its bit in both places.
    if (hasFeature(0x800) || hasFeature(0x1000) || hasFeature(0x2000) || hasFeature(0x40000)) {
        if (hasFeature(0x800)) appendCommand(*this, menu, kCut, "Ctrl+X");
        if (hasFeature(0x1000)) appendCommand(*this, menu, kCopy, "Ctrl+C");
        if (hasFeature(0x2000)) appendCommand(*this, menu, kPaste, "Ctrl+V");
        if (hasFeature(0x40000)) appendCommand(*this, menu, kDuplicate, "Ctrl+D");
        separator(menu);
    }
    if (hasFeature(0x4000)) {
        appendCommand(*this, menu, kDelete, "Delete");
        separator(menu);
    }
    appendCommand(*this, menu, kSelectAll, "Ctrl+A");
}

// Feature 1 gates all the built-in commands here; the other bits only add to them.
void CEditor::appendInsertMenuItems(wxMenu* menu) {
    if (!menu) return;
    if (hasFeature(1)) {
        appendCommand(*this, menu, kAddText, "Ctrl+T");
        appendCommand(*this, menu, kAddTextCircle, "");
        appendCommand(*this, menu, kAddImage, "");
        if (hasFeature(0x200000)) appendCommand(*this, menu, kAddShape, "");
        appendCommand(*this, menu, kAddTable, "");
        if (hasFeature(0x10000000)) appendCommand(*this, menu, kAddAnimation, "");
        if (hasFeature(0x8000000)) {
            // The submenu belongs to the menu item once it is passed to the wxMenuItem constructor
            // below, so it is not deleted here.
            auto* acquire = new wxMenu();
            appendCommand(*this, acquire, kAcquireImage, "");
            if (hasFeature(0x10000)) appendCommand(*this, acquire, kAcquireBackground, "");
            // The entry only opens the submenu and has no command id, so pictureOf cannot supply
            // its icon; the image is fetched by name instead.
            auto* item = new wxMenuItem(menu, wxID_ANY, localizeWx("graphics.CEditor.AcquireMenu", "Acquire"),
                                        wxString(), wxITEM_NORMAL, acquire);
            const int size = vesk::gui::dpiScale(16);
            const auto& skins = vesk::getGlobal<CSkinManager>();
            if (wxBitmap* icon = skins ? skins->getScaledBitmap("16x16_acquire.png", size, size, 0) : nullptr;
                icon && icon->IsOk() && icon->GetWidth() > 0 && icon->GetHeight() > 0) {
                const auto modifier = getMenuIconModifier();
                item->SetBitmap(modifier ? modifier->modify(*icon) : *icon);
            }
            menu->Append(item);
        }
    }
    // Runs even when feature 1 is off, so the listener may receive a menu to which nothing was
    // added here. Being last, it sees the built-in items already in place.
    if (m_listener) m_listener->onInsertMenu(menu);
}

// Each group after Edit asks for its separator before its own items, so a missing group leaves no
// line dangling at the end.
void CEditor::appendArrangeMenuItems(wxMenu* menu) {
    if (!menu) return;
    if (hasFeature(4)) appendCommand(*this, menu, kEdit, "");
    // The same bit also enables kAddAnimation in the insert menu.
    if (hasFeature(0x10000000)) {
        separator(menu);
        appendCommand(*this, menu, kPlay, "");
        appendCommand(*this, menu, kStop, "");
    }
    if (hasFeature(0x10)) {
        separator(menu);
        appendCommand(*this, menu, kClear, "");
    }
    if (hasFeature(0x20) || hasFeature(0x40)) {
        separator(menu);
        if (hasFeature(0x20)) appendCommand(*this, menu, kToFront, "Ctrl+F");
        if (hasFeature(0x40)) appendCommand(*this, menu, kToBack, "Ctrl+B");
    }
    // One bit is enough to open the group: with only 0x100 set, a separator and Rotate Right are
    // added.
    if (hasFeature(0x80) || hasFeature(0x100) || hasFeature(0x200) || hasFeature(0x400)) {
        separator(menu);
        if (hasFeature(0x80)) appendCommand(*this, menu, kRotateLeft, "Ctrl+L");
        if (hasFeature(0x100)) appendCommand(*this, menu, kRotateRight, "Ctrl+R");
        if (hasFeature(0x200)) appendCommand(*this, menu, kMirrorX, "Ctrl+Q");
        if (hasFeature(0x400)) appendCommand(*this, menu, kMirrorY, "Ctrl+W");
    }
    // This bit also controls kAcquireBackground in the acquire submenu, so changing it affects
    // both menus.
    if (hasFeature(0x10000)) {
        separator(menu);
        appendCommand(*this, menu, kEditBackground, "");
        appendCommand(*this, menu, kClearBackground, "");
    }
}

}  // namespace graphics::components
