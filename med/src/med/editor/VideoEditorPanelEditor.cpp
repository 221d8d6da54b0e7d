/*
 * Puts an editable canvas over the panel's picture and, for slideshows, a set of screen buttons on
 * top of it. The canvas hands its CEditor to the base panel as the view, so the base's drawing
 * lands in the editor, and the undo history is emptied when another document or frame is shown. A
 * new text takes its colour and place from the theme's texts on the page. The slideshow class gets
 * its buttons when the base makes the screen controls with the first frame; until then its button
 * pointers are null, and the helpers that show or test a button accept that.
 */
#include "med/editor/VideoEditorPanelEditor.h"

#include <algorithm>
#include <vector>

#include <wx/richtext/richtextbuffer.h>
#include <wx/sizer.h>

#include "graphics/TextElement.h"
#include "med/services/DivadAvidavApp.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/project/ProjectParts.h"
#include "med/timeline/TrackListBoxSubtitleItem.h"
#include "vesk/gui/WindowSystem.h"

namespace med {

namespace {

// The side is given unscaled and enlarged for the screen's DPI before loading. No skin and no
// bitmap end the same way as a failed load, with wxNullBitmap.
wxBitmap skinIcon(const wxString& name, int side) {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    if (!skin) return wxNullBitmap;
    try {
        const int scaled = scaleForDpi(side);
        auto bitmap = skin->loadBitmap(name, false, false, wxSize(scaled, scaled));
        return bitmap ? bitmap->getBitmap() : wxNullBitmap;
    } catch (...) {
        // A skin without the picture shows the button without its icon.
        return wxNullBitmap;
    }
}

// The editor's text factory with the colour of a theme's texts: a text added over a theme reads as the
// theme's own do (black is lost on a theme's dark band).
class CThemeColourTextFactory : public vesk::CObject, public virtual graphics::ICreateRichTextBufferFactory {
public:
    // Wraps the factory in use and changes just the text colour, so font and other settings still
    // come from the wrapped one.
    CThemeColourTextFactory(vesk::P<graphics::ICreateRichTextBufferFactory> plain, const wxColour& colour)
        : m_plain(std::move(plain)), m_colour(colour) {}
    wxRichTextBuffer* createBuffer(const wxRichTextBuffer* source) override {
        wxRichTextBuffer* made = m_plain->createBuffer(source);
        // Only a buffer made from nothing is coloured. One made from a source is a copy of
        // existing text and keeps the colours it has.
        if (!source && made) made->SetBasicStyle(coloured(made->GetBasicStyle()));
        return made;
    }
    wxRichTextAttr getBasicStyle() override { return coloured(m_plain->getBasicStyle()); }
    bool canStoreBasicStyle() override { return m_plain->canStoreBasicStyle(); }
    // Storing passes the style on as it came; the theme's colour is added on the way out, in
    // getBasicStyle.
    void storeBasicStyle(const wxRichTextAttr& style) override { m_plain->storeBasicStyle(style); }

private:
    // The style comes by value, so the colour is set on a copy and the wrapped factory's own style
    // stays as it is.
    wxRichTextAttr coloured(wxRichTextAttr style) const {
        style.SetTextColour(m_colour);
        return style;
    }
    vesk::P<graphics::ICreateRichTextBufferFactory> m_plain;
    wxColour m_colour;
};

// The texts of the theme on the canvas: the colour of the first one's first letter and where they all lie.
struct SThemeTexts {
    wxColour colour;
    std::vector<graphics::CRectD> boxes;
};

SThemeTexts themeTextsOf(graphics::CGraphicContainer& document) {
    SThemeTexts found;
    for (int i = 0; i < document.getCount(); ++i) {
        const auto element = document.getElement(i);
        auto* text = dynamic_cast<graphics::CGraphicText*>(element.get());
        // Texts the user added carry no theme tag and count neither for the colour nor for the
        // places to avoid.
        if (!text || !element->hasTag("med.theme")) continue;
        found.boxes.push_back(element->getBoundingRect());
        wxRichTextAttr first;
        // The colour is taken once. If the first theme text has no buffer or no colour at its
        // first position, the next one is asked; if none has one, the colour stays invalid and
        // addNewText keeps the plain factory.
        if (!found.colour.IsOk() && text->getRichTextBuffer() && text->getRichTextBuffer()->GetStyle(0, first) &&
            first.HasTextColour())
            found.colour = first.GetTextColour();
    }
    return found;
}

// The top-left corner of a new text of the editor's default size (0.3 of the width, 20 high) nearest to its
// default centre (60, 35) that covers none of the boxes; false when the page has no such place.
bool placeBeside(const std::vector<graphics::CRectD>& boxes, const graphics::CRectD& area, graphics::CPointD& at) {
    // The column is fixed and only the height is searched. On a page 160 wide the text is 48 wide
    // and starts at x = 36.
    const double w = 0.3 * area.width, h = 20, x = 60 - w / 2;
    // The comparisons are strict, so a text that merely touches a box counts as free: a box ending
    // at 50 allows a text starting at 50.
    auto free = [&](double y) {
        return std::none_of(boxes.begin(), boxes.end(), [&](const graphics::CRectD& b) {
            return x < b.x + b.width && b.x < x + w && y < b.y + b.height && b.y < y + h;
        });
    };
    const double top = area.y, bottom = area.y + area.height - h, wanted = 35 - h / 2;
    // The search goes outwards from the wanted top, one unit at a time and downwards first: 25,
    // 26, 24, 27, 23 and so on. On a page 90 high, whose lowest top is 70, a theme box across the
    // column from 20 to 50 blocks all tops until step 25, where 50 is tried before 0 and taken.
    for (double step = 0; step <= area.height; step += 1)
        for (double y : {wanted + step, wanted - step})
            if (y >= top && y <= bottom && free(y)) {
                at = graphics::CPointD(x, y);
                return true;
            }
    // The point is left untouched here, so the caller has to set its own.
    return false;
}

wxColour paletteColour(int index, const wxColour& fallback) {
    const auto& skin = vesk::getGlobal<CSkinManager>();
    // A missing skin and an index the skin refuses both give the caller's fallback, so the canvas
    // can be built without a skin.
    if (!skin) return fallback;
    try {
        return skin->getColour(index);
    } catch (...) {
        return fallback;
    }
}

// A button not made yet counts as hidden.
bool shown(const CSlideshowVideoEditorPanelEditor::ButtonP& button) { return button && button->isVisible(); }

// Asking for a button before it exists has no effect and is not remembered here, which is why
// onControlsCreated sets the state again.
void setShown(const CSlideshowVideoEditorPanelEditor::ButtonP& button, bool on) {
    if (button) button->setVisible(on);
}

}  // namespace

// ---- the canvas

CVideoEditorPanelEditor::CVideoEditorPanelEditor(wxWindow* parent, IVideoEditorPanelEditorListenerBridge* target)
    : CVideoEditorPanel(parent, wxID_ANY, false) {
    // No layout places the editor's panel here, so the canvas makes its own.
    auto* bitmapPanel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "BitmapPanel");
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(bitmapPanel, 1, wxEXPAND, 0);
    SetSizer(outer);

    m_editor = new graphics::components::CEditor(bitmapPanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    // The base was told to make no view, so the editor must be handed over before any method that
    // draws is called.
    setView(m_editor);
    m_editor->setTextFactory(vesk::create<CCreateRichTextBufferFactory>());
    m_editor->setReadOnly(false);
    m_editor->getHistory()->setLimit(20);
    if (const auto& app = vesk::getGlobal<CDivadAvidavApp>()) {
        const wxFileName& last = app->getLastEditorImagePath();
        // Without a remembered path the editor keeps the folders it starts with.
        if (last.IsOk() && !last.GetFullPath().empty()) {
            m_editor->setFolder(0, last);
            m_editor->setFolder(1, last);
        }
    }
    m_editor->setCanvasStyle(graphics::CColourFill(paletteColour(10, wxColour(64, 64, 64)),
                                                   paletteColour(11, wxColour(32, 32, 32)), 1));
    m_editor->setOverlayTexts(false);
    auto rulers = vesk::create<graphics::components::CRulerParam>();
    rulers->size = 10;
    rulers->setBackgroundColour(paletteColour(24, *wxWHITE));
    rulers->setTextColour(paletteColour(25, *wxBLACK));
    m_editor->setRulerParam(rulers);
    // The callback holds a pointer to this canvas, so the destructor has to take it off again.
    m_editor->getContentChangedHub()->addCallback(this, &CVideoEditorPanelEditor::onContentChanged);
    m_editor->removeFeatureFlags(0x40018002);
    m_editor->addFeatureFlags(0x20000000);

    auto* inner = new wxBoxSizer(wxVERTICAL);
    inner->Add(m_editor, 1, wxEXPAND | wxALL, 0);
    bitmapPanel->SetSizer(inner);
    bitmapPanel->Layout();

    if (target) {
        // The editor gets the listener as a plain pointer. m_bridge keeps the object alive, and
        // detachTarget must clear the pointer before m_bridge goes.
        m_bridge = vesk::create<CVideoEditorPanelEditorListenerBridge>(target);
        m_editor->setListener(m_bridge.get());
        m_editor->setOverlayPainter(m_bridge);
    }
}

CVideoEditorPanelEditor::~CVideoEditorPanelEditor() {
    // The editor is a child window and is destroyed later, by the window's base class, when the
    // members here are already gone. A change reported in between would reach a half-destroyed
    // canvas.
    if (m_editor) m_editor->getContentChangedHub()->removeCallbacks(this);
    detachTarget();
}

// Cuts the ties to the target, for a window that goes before the canvas does. It may run twice, as
// the destructor calls it again; the listeners are simply set to null once more.
void CVideoEditorPanelEditor::detachTarget() {
    setPositionListener(nullptr);
    if (!m_editor) return;
    m_editor->setListener(nullptr);
    m_editor->setOverlayPainter(nullptr);
}

// The text is inserted by the editor itself; what differs for a themed page is prepared
// beforehand, a place beside the theme's texts and a factory that gives their colour.
vesk::P<graphics::CGraphicElement> CVideoEditorPanelEditor::addNewText() {
    const auto document = m_editor->getDocument();
    const SThemeTexts theme = document ? themeTextsOf(*document) : SThemeTexts();
    const vesk::P<graphics::ICreateRichTextBufferFactory> plain = m_editor->getTextFactory();
    graphics::CPointD at(-1, -1);
    // The point (-1, -1) leaves the place to the editor. It is used when the page has no theme
    // text or no room beside one. The empty test has to stand first: without a document there are
    // no boxes, and the document is then not touched.
    if (theme.boxes.empty() || !placeBeside(theme.boxes, document->getContentBox(), at)) at = graphics::CPointD(-1, -1);
    if (theme.colour.IsOk() && plain) m_editor->setTextFactory(vesk::create<CThemeColourTextFactory>(plain, theme.colour));
    // Puts the plain factory back when the method is left, also when insertText throws. Otherwise
    // later texts would take the theme's colour on pages without a theme, and the next call would
    // wrap the wrapper.
    struct SGiveBack {
        graphics::components::CEditor& editor;
        vesk::P<graphics::ICreateRichTextBufferFactory> plain;
        ~SGiveBack() { editor.setTextFactory(plain); }
    } giveBack{*m_editor, plain};
    return m_editor->insertText(at.x, at.y, true);
}

vesk::P<graphics::CGraphicElement> CVideoEditorPanelEditor::addNewImage() {
    return m_editor->insertImage(-1, -1, true);
}

vesk::P<graphics::CGraphicElement> CVideoEditorPanelEditor::addNewShape() {
    return m_editor->insertShape(-1, -1, true, 0, nullptr);
}

void CVideoEditorPanelEditor::showDocument(const vesk::P<graphics::CGraphicContainer>& document) {
    CVideoEditorPanel::showDocument(document);
    // The steps in the history belong to the document shown before, so they go once the new one is
    // in place.
    m_editor->clearHistory();
}

void CVideoEditorPanelEditor::showFrame(const wxBitmap* bitmap) {
    CVideoEditorPanel::showFrame(bitmap);
    // Without a valid bitmap the base has put up the controls alone; the history and the page
    // controls are then left as they are.
    if (!bitmap || !bitmap->IsOk()) return;
    // Undo never reaches across a change of time.
    m_editor->clearHistory();
    auto hotspots = vesk::create<graphics::components::CGraphicControls>();
    // The hotspot covers the whole picture area. It is made anew with each frame because the
    // rectangle follows the display's aspect.
    hotspots->addElement(vesk::create<graphics::components::CGraphicHotspot>(getThumbnailRect()));
    m_editor->setPageControls(hotspots);
}

void CVideoEditorPanelEditor::clearSelection() {
    m_editor->clearSelection(true);
    m_editor->notifySelectionChanged();
}

int CVideoEditorPanelEditor::getSelectionCount() const { return m_editor->getSelectedCount(); }

vesk::P<CTrackListBoxSubtitleItem> CVideoEditorPanelEditor::getSelectedSubtitleItem(int i) const {
    // The result is null for a selected element that belongs to no subtitle item, so callers test
    // it. The index has to be below getSelectionCount.
    return CTrackListBoxSubtitleItem::ownerOf(m_editor->getSelected(i).get());
}

// Highlights are only switched on here. Those of items no longer selected stay until something
// else takes them off.
void CVideoEditorPanelEditor::highlightSelectedItems() {
    for (int i = 0; i < getSelectionCount(); ++i)
        if (auto item = getSelectedSubtitleItem(i)) item->setHighlighted(true);
}

// The element joins whatever is selected already; call clearSelection first if it is to stand
// alone. An item may own several elements, and the first in document order is taken. The listener
// is notified only if one was found.
void CVideoEditorPanelEditor::selectFirstElementOf(const vesk::P<CTrackListBoxSubtitleItem>& item) {
    const auto document = m_editor->getDocument();
    if (!document || !item) return;
    for (int i = 0; i < document->getCount(); ++i) {
        const auto element = document->getElement(i);
        if (CTrackListBoxSubtitleItem::ownerOf(element.get()) == item) {
            m_editor->addToSelection(element, true);
            m_editor->notifySelectionChanged();
            m_editor->Refresh(false);
            return;
        }
    }
}

void CVideoEditorPanelEditor::refreshSubtitleItemLooks() {
    const auto document = m_editor->getDocument();
    if (!document) return;
    for (int i = 0; i < document->getCount(); ++i) {
        const auto element = document->getElement(i);
        // Images and shapes are skipped before their owner is looked up.
        if (!element || element->getType() != graphics::GT_TEXT) continue;
        if (auto item = CTrackListBoxSubtitleItem::ownerOf(element.get())) {
            // The cached bitmap goes before the text is updated, so that the old look is not used
            // again.
            item->clearCachedBitmap();
            item->updateText();
        }
    }
}

bool CVideoEditorPanelEditor::hasElements() const {
    const auto document = m_editor->getDocument();
    return document && document->getCount() > 0;
}

// ---- the slideshow flavour

CSlideshowVideoEditorPanelEditor::CSlideshowVideoEditorPanelEditor(wxWindow* parent,
                                                                   IVideoEditorPanelEditorListenerBridge* target)
    : CVideoEditorPanelEditor(parent, target) {}

CSlideshowVideoEditorPanelEditor::~CSlideshowVideoEditorPanelEditor() {
    // The buttons are shared with the screen controls, which the base panel holds. Clearing these
    // pointers and the column list gives up this class's share and does not take the buttons out
    // of the controls.
    m_editButton = nullptr;
    m_spareToolButton = nullptr;
    m_rotateLeftButton = nullptr;
    m_rotateRightButton = nullptr;
    m_saveViewAsThemeButton = nullptr;
    m_changeTransitionButton = nullptr;
    m_rightButtons.clear();
}

void CSlideshowVideoEditorPanelEditor::setBackgroundImage(const wxImage* image) {
    // The base stores the image first. Before the first frame there is no button to show, and
    // onControlsCreated then reads the stored image instead.
    CVideoEditorPanelEditor::setBackgroundImage(image);
    setShown(m_changeTransitionButton, image != nullptr);
    layoutRightColumn();
}

// Passes the element through unchanged, so the three add methods can return its result directly. A
// null element means nothing was added, and the button keeps its state.
vesk::P<graphics::CGraphicElement> CSlideshowVideoEditorPanelEditor::showThemeButtonFor(
    const vesk::P<graphics::CGraphicElement>& element) {
    if (element) {
        setShown(m_saveViewAsThemeButton, true);
        layoutRightColumn();
    }
    return element;
}

vesk::P<graphics::CGraphicElement> CSlideshowVideoEditorPanelEditor::addNewText() {
    return showThemeButtonFor(CVideoEditorPanelEditor::addNewText());
}

vesk::P<graphics::CGraphicElement> CSlideshowVideoEditorPanelEditor::addNewImage() {
    return showThemeButtonFor(CVideoEditorPanelEditor::addNewImage());
}

vesk::P<graphics::CGraphicElement> CSlideshowVideoEditorPanelEditor::addNewShape() {
    return showThemeButtonFor(CVideoEditorPanelEditor::addNewShape());
}

void CSlideshowVideoEditorPanelEditor::showDocument(const vesk::P<graphics::CGraphicContainer>& document) {
    CVideoEditorPanelEditor::showDocument(document);
    // A page without elements, or no page at all, hides the button; the first element added brings
    // it back through showThemeButtonFor.
    setShown(m_saveViewAsThemeButton, document && document->getCount() > 0);
    layoutRightColumn();
}

// Runs once, from the base's showFrame, right after the controls are made. Each button gets its
// label, image and size before it is placed, because the positions are worked out from the
// finished sizes.
void CSlideshowVideoEditorPanelEditor::onControlsCreated(graphics::components::CGraphicScreenControls* controls) {
    using graphics::components::CGraphicScreenButton;
    wxWindow* owner = GetParent() ? GetParent() : this;
    const int gap = scaleForDpi(5), left = scaleForDpi(4);
    const wxColour fill = paletteColour(10, wxColour(64, 64, 64));
    auto make = [&](int id) {
        auto button = vesk::create<CGraphicScreenButton>(owner, id, 3);
        button->setActiveAlpha(255);
        return button;
    };
    // A tool of the left column: a fixed width for a common edge, with the height left to the
    // content.
    auto tool = [&](int id, const wxString& label, const char* icon) {
        auto button = make(id);
        button->setFill(graphics::CColourFill(fill, fill, 1), 1.5);
        button->setLabel(label);
        button->setImage(skinIcon(icon, 48));
        button->setLayout(1);
        button->fitToContent(owner, scaleForDpi(80), -1);
        button->setAnchors(1 | 4);
        return button;
    };
    auto newText = tool(6205, localizeWx("med.CSlideshowVideoEditorPanelEditor.newtext", "New text"), "TextButton.png");
    auto newImage =
        tool(6206, localizeWx("med.CSlideshowVideoEditorPanelEditor.newimage", "New image"), "Imagebutton.png");
    auto newShape =
        tool(6207, localizeWx("med.CSlideshowVideoEditorPanelEditor.newshape", "New shape"), "Shapebutton.png");
    // Each tool is placed below the one before. Unscaled and with buttons 60 high, the tops are 4,
    // 69 and 134, and the rotate buttons follow at 199.
    newText->setPosition(left, left);
    newImage->setPosition(left, newText->getPosition().y + newText->getSize().y + gap);
    newShape->setPosition(left, newImage->getPosition().y + newImage->getSize().y + gap);

    auto turn = [&](int id, const char* icon) {
        auto button = make(id);
        button->setLabel(wxString());
        button->setImage(skinIcon(icon, 20));
        button->fitToContent(owner, scaleForDpi(40), -1);
        button->setAnchors(1 | 4);
        return button;
    };
    m_rotateLeftButton = turn(6214, "rotate_left.png");
    m_rotateRightButton = turn(6215, "rotate_right.png");
    const double turnY = newShape->getPosition().y + newShape->getSize().y + gap;
    m_rotateLeftButton->setPosition(left, turnY);
    // The second button starts where the first ends: with the left one 40 wide at 4, the right one
    // stands at 44.
    m_rotateRightButton->setPosition(m_rotateLeftButton->getSize().x + left, turnY);

    auto right = [&](int id, const wxString& label) {
        auto button = make(id);
        button->setLabel(label);
        button->setAnchors(2 | 4);
        return button;
    };
    m_changeTransitionButton = right(
        kChangeTransitionId,
        localizeWx("med.CSlideshowVideoEditorPanelEditor.edittransition", "Change Transition"));
    m_changeTransitionButton->setSecondImage(skinIcon("16x16_dropdown.png", 16));
    m_saveViewAsThemeButton = right(
        kSaveViewAsThemeId,
        localizeWx("med.CSlideshowVideoEditorPanelEditor.addASUserTheme", "Save view as theme"));
    m_editButton = right(kEditId, localizeWx("med.CSlideshowVideoEditorPanelEditor.edit", "Edit"));
    m_editButton->setImage(skinIcon("16x16_picture_properties.png", 16));
    // These are sized last, when labels and images are set, and start hidden until a setter or the
    // stored background image shows them.
    for (const auto& button : {m_changeTransitionButton, m_saveViewAsThemeButton, m_editButton}) {
        button->fitToContent(owner, -1, -1);
        button->setVisible(false);
    }

    for (const auto& button : {m_rotateLeftButton, m_rotateRightButton, newText, newImage, newShape,
                               m_changeTransitionButton, m_saveViewAsThemeButton, m_editButton})
        controls->addElement(button);
    // The order here is the order from top to bottom in the right column.
    m_rightButtons = {m_changeTransitionButton, m_saveViewAsThemeButton, m_editButton};
    // What the window asked before the buttons existed.
    setShown(m_changeTransitionButton, getBackgroundImage() != nullptr);
    layoutRightColumn();
}

// Stacks the visible buttons from the top and has to run after any change of visibility in the
// column. With three buttons 24 high the tops are 0, 32 and 64; if the middle one is hidden, the
// third moves up to 32.
void CSlideshowVideoEditorPanelEditor::layoutRightColumn() {
    double y = 0;
    for (const auto& button : m_rightButtons) {
        if (!shown(button)) continue;
        // The negative x puts the right edge at 0 whatever the width, so a button 120 wide stands
        // at -120 and the column lines up on its right side.
        button->setPosition(-button->getSize().x, y);
        y += button->getSize().y + 8;
    }
    getView()->Refresh(false);
}

void CSlideshowVideoEditorPanelEditor::setSaveViewAsThemeVisible(bool on) {
    m_saveViewAsThemeWanted = on;
    setShown(m_saveViewAsThemeButton, on);
    layoutRightColumn();
}

void CSlideshowVideoEditorPanelEditor::setEditVisible(bool on) {
    setShown(m_editButton, on);
    layoutRightColumn();
}

void CSlideshowVideoEditorPanelEditor::setSpareToolVisible(bool on) {
    setShown(m_spareToolButton, on);
    layoutRightColumn();
}

void CSlideshowVideoEditorPanelEditor::setRotateButtonsVisible(bool on) {
    setShown(m_rotateLeftButton, on);
    setShown(m_rotateRightButton, on);
    // The rotate buttons have fixed places in the left column, so a redraw is enough and nothing
    // is laid out again.
    getView()->Refresh(false);
}

bool CSlideshowVideoEditorPanelEditor::arePictureToolsVisible() const {
    // One hidden button of the three makes this false, and so does asking before the first frame,
    // when none exists yet.
    return shown(m_editButton) && shown(m_rotateLeftButton) && shown(m_rotateRightButton);
}

}  // namespace med
