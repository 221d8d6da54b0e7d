/*
 * Runs a modal editor in which a start and an end frame are dragged over a picture to describe a
 * Ken Burns movement. editKenBurns loads the picture, sizes the canvas, places both frames from
 * the params, and reads them back only after OK. The nested editor turns pointer input into moves
 * and resizes of the frame elements; those elements hold the current state, and storeFrames and
 * placeFrame convert between them and x, y, z triples. Swapping, equalising, templates and the
 * preview all go through these two conversions. The canvas size and the bitmap must be set before
 * the frames are prepared, because preparing reads both.
 */
#include "med/effects/KenBurnsDialog.h"
#include "med/controls/ElementDialogSupport.h"

#include <wx/button.h>
#include <wx/dcgraph.h>
#include <wx/sizer.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>

#include "common/dialog/wx/WorkArea.h"
#include "graphics/EffectDC.h"
#include "graphics/ImageElement.h"
#include "graphics/PhotoLoading.h"
#include "graphics/components/GraphicControls.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/effects/KenBurnsNameDialog.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/timeline/RenderingHelpers.h"

namespace med {

using graphics::CPointD;
using graphics::CRectD;
using graphics::CMatrixD;

namespace {

// A local static is built on first use, and returning a reference lets setPreviewWriterFactory
// assign to it. It stays empty until then, which callers test before calling it.
CKenBurnsDialog::WriterFactory& writerFactory() {
    static CKenBurnsDialog::WriterFactory factory;
    return factory;
}

// A failed lookup of the global becomes null, so the dialog also works without a running
// application object. Every caller has to test the result.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

// Null when no skin manager is registered; the dialog then keeps its default colours.
vesk::P<CSkinManager> skinManager() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

// For windows the dialog can't do without: a name missing from the layout throws here, whereas the
// buttons bound in the constructor are simply skipped when absent.
wxWindow* child(wxWindow* parent, const char* name) {
    wxWindow* window = wxWindow::FindWindowByName(name, parent);
    if (!window) throw CError(CError::kMissingResource, wxString("med.KenBurnsDialog ") + name);
    return window;
}

// Gives a panel from the layout a vertical box sizer when it has none, so that a control can be
// added with a stretch factor. The panel owns the sizer.
wxSizer* sizerOf(wxWindow* panel) {
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel->GetSizer();
}

wxString folderUri(const wxFileName& folder) {
    wxString path = folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR);
    return "file://" + path;
}

}  // namespace

// The label is set before the button is returned, because makeEditor fits the button to its
// content next.
vesk::P<graphics::components::CGraphicScreenButton> makeGraphicScreenButton(wxWindow* owner, int id,
                                                                            const wxString& label) {
    auto button = vesk::create<graphics::components::CGraphicScreenButton>(owner, id, 0);
    button->setLabel(label);
    return button;
}

// The corners may come in either order: (10, 5) and (4, 9) give a rectangle at (4, 5) of 6 by 4.
// The points are whole numbers, so the tolerance only filters out a width or height of exactly
// zero.
void drawNonEmptyRectangle(graphics::TEffectGraphicsContext& context, const wxPoint& a, const wxPoint& b) {
    const double w = b.x - a.x, h = b.y - a.y;
    if (std::abs(w) < 0.0001 || std::abs(h) < 0.0001) return;
    context.DrawRectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(w), std::abs(h));
}

// The height argument is ignored: at an aspect of 1.5, setSize(300, 999) gives 300 by 200. Code
// that needs the real height must read the size back.
void CKenBurnsFrameElement::setSize(double width, double height) {
    graphics::CGraphicDummy::setSize(width, width / m_aspect);
}

// The frames' holder is kept as a plain pointer and must outlive the pointer handling of this
// editor. The dialog passes itself and is also the holder of the elements.
CKenBurnsDialog::CKenBurnsEditor::CKenBurnsEditor(wxWindow* parent, IKenBurnsFrames* frames)
    : graphics::components::CEditor(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize), m_dialog(frames) {}

// Changes the base class's answer only when one frame wholly encloses the other and the point is
// in the inner one. Without this the outer frame could cover the inner one and keep it from being
// grabbed. Frames that merely overlap keep the base class's choice.
vesk::P<graphics::CGraphicElement> CKenBurnsDialog::CKenBurnsEditor::hitTest(double x, double y,
                                                                            const graphics::CPaintContext& context,
                                                                            int mask) {
    auto own = graphics::components::CEditor::hitTest(x, y, context, mask);
    // Buttons and handles lie above the frames.
    if (dynamic_cast<graphics::components::CGraphicControl*>(own.get())) return own;
    // Both frames are null until editKenBurns has prepared them.
    const auto start = m_dialog->getStartElement(), end = m_dialog->getEndElement();
    if (!start || !end) return own;
    // The point arrives in window coordinates while the frames are kept in canvas units, so it
    // goes through the inverse of the view's transform before the comparison.
    const CPointD p = CMatrixD::transformPoint(CMatrixD::inverse(getTransform()), CPointD(x, y));
    const CRectD s = CRectD::fromCenter(start->getCenter(), start->getSize());
    const CRectD e = CRectD::fromCenter(end->getCenter(), end->getSize());
    const bool inStart = s.contains(p), inEnd = e.contains(p);
    if (inStart || inEnd) {
        if (s.containsRect(e) && inEnd) return end;
        if (e.containsRect(s) && inStart) return start;
    }
    return own;
}

// Gives the pointer position in canvas units, so that drags work the same at any zoom.
CPointD CKenBurnsDialog::CKenBurnsEditor::toDocument(const wxMouseEvent& event) const {
    return CMatrixD::transformPoint(CMatrixD::inverse(getTransform()), CPointD(event.GetX(), event.GetY()));
}

// Decides what the press begins, in this order: a click on a screen control, a resize at a corner
// of the selected frame, a move of the frame that was hit, or clearing the selection. The choice
// is kept in m_dragKind, m_dragged and m_anchor, which onElementMotion reads until the button is
// released.
void CKenBurnsDialog::CKenBurnsEditor::onElementButtonDown(wxMouseEvent& event, graphics::CGraphicElement* hit) {
    if (!event.LeftDown()) return;
    SetFocus();
    m_pressedControl = nullptr;
    if (dynamic_cast<graphics::components::CGraphicScreenControl*>(hit)) {
        // The control is only remembered here; its click runs on release, and only if the pointer
        // is still on it.
        m_pressedControl = hit;
        return;
    }
    const CPointD p = toDocument(event);
    const auto start = m_dialog->getStartElement(), end = m_dialog->getEndElement();
    vesk::P<CKenBurnsElement> frame;
    // A corner of the selected frame resizes it, even where the other frame lies on top.
    if (getSelectedCount() == 1) {
        const auto selected = getSelected(0).get();
        if (selected == start.get() || selected == end.get()) {
            const auto element = selected == start.get() ? start : end;
            const CRectD r = CRectD::fromCenter(element->getCenter(), element->getSize());
            // The grip is 6 pixels on screen whatever the zoom: at a scale of 0.5 it reaches 12
            // canvas units. The floor of 0.01 keeps the division away from zero.
            const double grip = 6 / std::max(0.01, getTransform().getScaleX());
            for (int cx : {0, 1})
                for (int cy : {0, 1}) {
                    const CPointD corner(r.x + cx * r.width, r.y + cy * r.height);
                    if (std::abs(p.x - corner.x) <= grip && std::abs(p.y - corner.y) <= grip) {
                        m_dragKind = 2;
                        m_dragged = element;
                        // Records in which direction the frame extends from the fixed corner: 1
                        // for right or down, -1 for left or up.
                        m_cornerX = cx ? 1 : -1;
                        m_cornerY = cy ? 1 : -1;
                        // The corner opposite the grabbed one stays fixed. Grabbing the bottom
                        // right (cx = 1, cy = 1) anchors at r.x, r.y; grabbing the top left
                        // anchors at the bottom right.
                        m_anchor = CPointD(r.x + (1 - cx) * r.width, r.y + (1 - cy) * r.height);
                    }
                }
        }
    }
    // No corner was grabbed, so the press must be on one of the two frames. The backdrop, the
    // picture or empty space only clears the selection and starts no drag.
    if (m_dragKind == 0) {
        if (hit == start.get()) frame = start;
        if (hit == end.get()) frame = end;
        if (!frame) {
            clearSelection(true);
            Refresh(false);
            return;
        }
        m_dragKind = 1;
        m_dragged = frame;
        // Keeping the offset between pointer and centre stops the frame from jumping to the
        // pointer on the first motion.
        m_anchor = CPointD(p.x - frame->getCenter().x, p.y - frame->getCenter().y);
    }
    // Cleared first, so that the dragged frame is the only selected one; the corner test above and
    // paint both look at the first selected element.
    clearSelection(false);
    addToSelection(m_dragged, true);
    notifySelectionChanged();
    // With the mouse captured, motion and the release still arrive when the pointer leaves the
    // editor. endPointerDrag gives the capture back.
    if (!HasCapture()) CaptureMouse();
    Refresh(false);
}

// Works from the anchor and the current pointer position alone, without adding up steps, so lost
// motion events cause no drift.
void CKenBurnsDialog::CKenBurnsEditor::onElementMotion(wxMouseEvent& event, graphics::CGraphicElement*) {
    if (!m_dragKind || !m_dragged || !event.LeftIsDown()) return;
    const CPointD p = toDocument(event);
    const double W = m_dialog->getCanvasWidth(), H = m_dialog->getCanvasHeight();
    if (m_dragKind == 1) {
        const CPointD size = m_dragged->getSize();
        // Keeps the whole frame on the canvas: 200 wide on a canvas of 600, its centre stays
        // between 100 and 500. The inner max keeps the upper bound from falling below the lower
        // one, which std::clamp doesn't allow; a frame wider than the canvas then sits at the left
        // edge.
        const double cx = std::clamp(p.x - m_anchor.x, size.x / 2, std::max(size.x / 2, W - size.x / 2));
        const double cy = std::clamp(p.y - m_anchor.y, size.y / 2, std::max(size.y / 2, H - size.y / 2));
        m_dragged->setCenter(cx, cy);
    } else {
        const double aspect = m_dragged->getAspect();
        // The room from the fixed corner to the canvas edges in the drag's direction.
        const double roomX = m_cornerX > 0 ? W - m_anchor.x : m_anchor.x;
        const double roomY = m_cornerY > 0 ? H - m_anchor.y : m_anchor.y;
        // The pointer rarely lies on the frame's diagonal, so the larger demand wins. At an aspect
        // of 1.5, a pointer 150 across and 200 down from the anchor asks for max(150, 300), a
        // frame of 300 by 200.
        double width = std::max(std::abs(p.x - m_anchor.x), std::abs(p.y - m_anchor.y) * aspect);
        // Both limits are expressed as widths. With 400 of room across and 100 down at an aspect
        // of 1.5, the width stops at 150 and the height at 100, so the aspect survives at the
        // canvas edge.
        width = std::min({width, roomX, roomY * aspect});
        m_dragged->setSize(width, width / aspect);
        // The size is read back because the element has the last word on it. Placing the centre
        // from the real size keeps the anchored corner where it was.
        const CPointD size = m_dragged->getSize();
        const double left = m_cornerX > 0 ? m_anchor.x : m_anchor.x - size.x;
        const double top = m_cornerY > 0 ? m_anchor.y : m_anchor.y - size.y;
        m_dragged->setCenter(left + size.x / 2, top + size.y / 2);
    }
    updateHandlePositions();
    Refresh(false);
}

// A screen control clicks only when press and release hit the same one. The remembered pointer is
// just compared and never dereferenced; the call goes through the element hit now.
void CKenBurnsDialog::CKenBurnsEditor::onElementButtonUp(wxMouseEvent& event, graphics::CGraphicElement* hit) {
    if (!event.LeftUp()) return;
    if (m_pressedControl && hit == m_pressedControl)
        if (auto* control = dynamic_cast<graphics::components::CGraphicControl*>(hit)) control->onClick(this);
    m_pressedControl = nullptr;
    if (m_dragKind) endPointerDrag();
}

// Resets the drag state before notifying, so listeners find the drag finished. The change is
// announced once per drag rather than on each motion, and it makes the dialog stop a running
// preview.
void CKenBurnsDialog::CKenBurnsEditor::endPointerDrag() {
    m_dragKind = 0;
    m_dragged = nullptr;
    if (HasCapture()) ReleaseMouse();
    notifyContentChanged();
    Refresh(false);
}

CKenBurnsDialog::CKenBurnsDialog(wxWindow* parent) {
    // The base class was default constructed, so loading the resource is what creates the window.
    // Nothing that needs children or a size may come before it.
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "med.KenBurnsDialog"))
        throw CError(CError::kMissingResource, "med.KenBurnsDialog");
    // The layout supplies only empty panels for the preview, the editor and the template list. The
    // controls are created in code as their children, and wxWidgets deletes them with the dialog.
    wxWindow* previewPanel = child(this, "PreviewPanel");
    m_preview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(previewPanel, wxID_ANY);
    m_preview->setBorder(2);
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setListener(this);
    m_preview->setControlsAlwaysVisible(true);
    m_preview->setControlsAlwaysVisible(false);
    m_preview->setAspectRatio(16.0 / 9.0);
    sizerOf(previewPanel)->Add(m_preview, 1, wxEXPAND | wxALL, 0);

    makeEditor(child(this, "EditorPanel"));

    wxWindow* listPanel = child(this, "EffectsListPanel");
    listPanel->SetSize(wxSize(-1, scaleForDpi(100)));
    listPanel->SetMinSize(wxSize(-1, scaleForDpi(100)));
    m_effectList = new CKenBurnsEffectList(listPanel, kEffectListId);
    sizerOf(listPanel)->Add(m_effectList, 1, wxEXPAND, 0);

    m_duration = 10;
    setDialogHeader(this, localizeWx("med.CKenBurnsDialog.firstlabel", "Edit Ken Burns effect"),
                    localizeWx("med.CKenBurnsDialog.secondlabel",
                               "In this window you can adjust the Ken Burns effect of the image."),
                    "48x48_edit_title.png");
    SetTitle(localizeWx("med.CKenBurnsDialog.title", "Edit Ken Burns effect"));

    // One arrow is kept for the dialog's life; each repaint only gives it new end points.
    m_arrow = vesk::create<graphics::CGraphicArrow>();
    const wxColour green(0, 255, 0, 255);
    m_arrow->setPen(wxPen(green, 2, wxPENSTYLE_SOLID));
    m_arrow->setBrush(wxBrush(green, wxBRUSHSTYLE_SOLID));

    const wxSize size = scaleSizeForDpi(wxSize(882, 642));
    SetSize(size);
    SetMinSize(size);
    // At 144 dpi the designed size is wider than the screen: with the window manager's frame the dialog,
    // its buttons included, stays on the work area.
    common::dialog::wx::fitOnWorkArea(this, true);
    common::dialog::wx::fitAgainWhenShown(this, true);
    Layout();
    // Applied once the preview, the editor and the list exist, so that they are there to be
    // skinned.
    if (const auto skin = skinManager()) skin->skinWindow(this);

    // A button missing from the layout is skipped silently, so a layout may leave one out.
    const auto bind = [this](const char* name, void (CKenBurnsDialog::*handler)(wxCommandEvent&)) {
        if (wxWindow* button = wxWindow::FindWindowByName(name, this)) button->Bind(wxEVT_BUTTON, handler, this);
    };
    bind("OkButton", &CKenBurnsDialog::onOk);
    bind("CancelButton", &CKenBurnsDialog::onCancel);
    escapeActsAs(this, "CancelButton");
    bind("HelpButton", &CKenBurnsDialog::onHelp);
    bind("DeleteTemplateButton", &CKenBurnsDialog::onDelete);
    if (wxWindow* button = wxWindow::FindWindowByName("DeleteTemplateButton", this))
        button->Bind(wxEVT_UPDATE_UI, &CKenBurnsDialog::onUpdateDelete, this);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CKenBurnsDialog::onTemplateActivated, this, kEffectListId);
    // Binds the whole id range 6580 to 6582, which includes kSameSizeId. The three ids must stay
    // consecutive, with kSwapId lowest and kAddTemplateId highest.
    Bind(wxEVT_BUTTON, &CKenBurnsDialog::onCanvasButton, this, kSwapId, kAddTemplateId);
}

// The child windows are destroyed by the base class after this body has run. Detaching the dialog
// first keeps the painter, the editor and the preview from calling into an object that is already
// partly gone.
CKenBurnsDialog::~CKenBurnsDialog() {
    if (m_painter) m_painter->setListener(nullptr);
    if (m_editor) m_editor->getContentChangedHub()->removeCallbacks(this);
    if (m_preview) m_preview->setListener(nullptr);
}

// The factory is shared by all dialogs of the process. Setting an empty one makes buildPreview use
// the slideshow writer again.
void CKenBurnsDialog::setPreviewWriterFactory(WriterFactory factory) { writerFactory() = std::move(factory); }

vesk::P<IPreviewTracklistWriter> CKenBurnsDialog::makePreviewWriter() {
    return writerFactory() ? writerFactory()() : nullptr;
}

// Creates the canvas and its three buttons but no document; that comes with the first
// prepareFrame, when a picture is loaded.
void CKenBurnsDialog::makeEditor(wxWindow* panel) {
    m_editor = new CKenBurnsEditor(panel, this);
    m_editor->setReadOnly(false);
    if (const auto skin = skinManager()) m_editor->setCanvasStyle(graphics::CColourFill(skin->getColour(11), skin->getColour(10), 1));
    m_editor->removeFeatureFlags(0x8000 | 0x80000 | 0x400000);
    auto controls = vesk::create<graphics::components::CGraphicScreenControls>();
    struct Button {
        int id;
        const char* key;
        const char* text;
        int anchors;
        bool right, bottom;
    };
    const Button buttons[] = {
        {kSwapId, "med.CKenBurnsDialog.switchfromto", "Swap start and end rectangles", 4, false, false},
        {kSameSizeId, "med.CKenBurnsDialog.makesamesize", "Make rectangles same size", 6, true, false},
        {kAddTemplateId, "med.CKenBurnsDialog.addtotemplate", "Add to templates", 10, true, true},
    };
    for (const Button& b : buttons) {
        // The dialog is the owner, so the clicks arrive as button events at onCanvasButton.
        auto button = makeGraphicScreenButton(this, b.id, localizeWx(b.key, b.text));
        // Fitted before its size is read, since the placement below depends on the label's width
        // in the current language.
        button->fitToContent(m_editor, -1, -1);
        button->setAnchors(b.anchors);
        const CPointD size = button->getSize();
        // Buttons at the right or bottom get negative offsets with a margin of 4: a button 120
        // wide starts at -124, has its centre at -64 and ends at -4.
        const double x = b.right ? -size.x - 4 : 4, y = b.bottom ? -size.y - 4 : 4;
        button->setCenter(x + size.x / 2, y + size.y / 2);
        controls->addElement(button);
    }
    m_editor->addEditDocumentLayer(99, controls, false);
    m_editor->setCaptionVisible(false);
    sizerOf(panel)->Add(m_editor, 1, wxEXPAND | wxALL, 0);
}

// Adds one frame to the document and returns it with the editor. The first call also builds the
// document with backdrop and picture, so that these are added before either frame. m_bitmap,
// m_width and m_height must be set by then.
vesk::P<CKenBurnsDialog::CInitDocumentResult> CKenBurnsDialog::prepareFrame() {
    const double W = m_width, H = m_height;
    if (!m_document) {
        m_document = vesk::create<graphics::CGraphicDocument>();
        wxBitmap backdrop(10, 10);
        auto back = vesk::create<graphics::CGraphicImage>(backdrop, CRectD::fromCenter(W / 2, H / 2, W, H));
        // The picture keeps its pixel size and is centred, so a picture narrower than the canvas
        // leaves the backdrop showing beside it.
        auto picture = vesk::create<graphics::CGraphicImage>(
            *m_bitmap, CRectD::fromCenter(W / 2, H / 2, m_bitmap->GetWidth(), m_bitmap->GetHeight()));
        // The picture and its backdrop stay where they are: only the frames take the pointer.
        for (const auto& image : {back, picture}) {
            image->removeStyleFlags(0x11);
            m_document->addElement(image);
        }
        m_document->setContentBox(CRectD(0, 0, W, H));
        m_editor->setDocument(m_document);
    }
    const auto app = application();
    auto element = vesk::create<CKenBurnsElement>(app ? app->getAspectRatioValue() : m_aspect);
    element->setCenter(W / 2, H / 2);
    // A new frame starts out as wide as the canvas; the height follows from its own aspect, not
    // from H. editKenBurns then moves it to the stored position.
    element->setSize(W, H);
    // The minimum is a fifth of the canvas each way, 120 wide on a canvas of 600.
    element->setMinimumSize(CPointD(W / 5, H / 5));
    element->addStyleFlags(0x808);
    // These are the flags taken from the two images above; the frames carry them so that they do
    // take the pointer.
    element->addStyleFlags(0x11);
    m_document->addElement(element);
    m_document->setContentBox(CRectD(0, 0, W, H));
    m_editor->Refresh(false);
    m_editor->setBoundingRect(CRectD(0, 0, W, H));
    return vesk::create<CInitDocumentResult>(element, m_editor);
}

// Turns an x, y, z triple into a rectangle on the current canvas, the reverse of storeFrames. Does
// nothing for a frame that isn't prepared yet.
void CKenBurnsDialog::placeFrame(const vesk::P<CInitDocumentResult>& frame, double x, double y, double z) {
    if (!frame) return;
    const wxRect2DDouble r = kenBurnsFrameOnCanvas(m_width, m_height, x, y, z);
    const auto& element = frame->getElement();
    element->setSize(r.m_width, r.m_height);
    element->setCenter(r.m_x + r.m_width / 2, r.m_y + r.m_height / 2);
    refreshEditor();
}

CRectD CKenBurnsDialog::rectOf(const vesk::P<CInitDocumentResult>& frame) const {
    if (!frame) return CRectD();
    const auto& e = frame->getElement();
    return CRectD::fromCenter(e->getCenter(), e->getSize());
}

// Reads both frames back as x, y, z triples relative to the canvas size, index 0 for the start and
// 1 for the end. Because the triples don't depend on the elements, callers can store first and
// then move the frames freely.
void CKenBurnsDialog::storeFrames(CKenBurnsParams& params) const {
    KenBurnsTriple values[2];
    const CRectD rects[2] = {getStartRect(), getEndRect()};
    for (int i = 0; i < 2; ++i)
        values[i] = kenBurnsParamsFromRect(m_width, m_height,
                                           wxRect2DDouble(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    params.setStart(values[0].x, values[0].y, values[0].z);
    params.setEnd(values[1].x, values[1].y, values[1].z);
}

// Frames moved by code rather than by the pointer need their handles brought along before the
// repaint.
void CKenBurnsDialog::refreshEditor() {
    if (!m_editor) return;
    m_editor->updateHandlePositions();
    m_editor->Refresh(false);
}

// Returns false and leaves params untouched when the picture can't be loaded or the user cancels.
// The order matters: aspect, bitmap, canvas size, frames, and only then the modal loop.
bool CKenBurnsDialog::editKenBurns(const wxFileName& file, double duration, double rotation, double aspect,
                                   CKenBurnsParams& params) {
    CentreOnParent();
    common::dialog::wx::fitOnWorkArea(this, true);
    // The canvas height is a division by the aspect, so zero, negative, infinite and NaN values
    // are replaced by 16:9.
    m_aspect = aspect > 0 && std::isfinite(aspect) ? aspect : 16.0 / 9.0;
    m_file = file;
    m_rotation = rotation;
    m_duration = duration;
    m_preview->setAspectRatio(m_aspect);
    m_bitmap.reset(freeimage::loadCroppedBitmap(file, rotation, 600, m_aspect, 0, 0, 1, 1).first);
    if (!m_bitmap || !m_bitmap->IsOk()) {
        m_bitmap.reset();
        showMessageBox(localizeWx("med.CKenBurnsDialog.NoOpen.message", "Could not load data from the selected image"),
                       localizeWx("ced.CKenBurnsDialog.NoOpen.caption", "No load"), wxOK | wxCENTRE, this);
        return false;
    }
    // The canvas starts 600 wide and grows only if the picture is taller. At an aspect of 1.5 it
    // is 600 by 400; a bitmap 600 high makes it 900 by 600.
    m_width = 600;
    m_height = int(600 / m_aspect);
    if (m_height < m_bitmap->GetHeight()) {
        m_height = m_bitmap->GetHeight();
        m_width = int(m_height * m_aspect);
    }
    if (!m_start) {
        m_start = prepareFrame();
        m_end = prepareFrame();
        m_editor->getContentChangedHub()->addCallback(this, &CKenBurnsDialog::onEditorChanged);
        m_painter = vesk::create<CEditorPainter>(this);
        m_editor->addPainterLayer(1, m_painter);
    }
    placeStartFrame(params.getStartX(), params.getStartY(), params.getStartZ());
    placeEndFrame(params.getEndX(), params.getEndY(), params.getEndZ());
    const int result = ShowModal();
    // The frames still exist after the modal loop has ended, so they can be read here; until this
    // point params holds the caller's values.
    if (result == wxID_OK) storeFrames(params);
    m_preview->stop();
    // The bitmap is held only while the dialog is up, which is why applyTemplate tests for it.
    m_bitmap.reset();
    return result == wxID_OK;
}

// Both frames are stored before either moves; placing them directly would overwrite one position
// before the other had read it.
void CKenBurnsDialog::swapFrames() {
    CKenBurnsParams p(kbet_custom);
    storeFrames(p);
    placeStartFrame(p.getEndX(), p.getEndY(), p.getEndZ());
    placeEndFrame(p.getStartX(), p.getStartY(), p.getStartZ());
    refreshEditor();
}

// Only z of the end frame is replaced, by that of the start frame. Both frames keep their own x
// and y.
void CKenBurnsDialog::makeSameSize() {
    CKenBurnsParams p(kbet_custom);
    storeFrames(p);
    placeStartFrame(p.getStartX(), p.getStartY(), p.getStartZ());
    placeEndFrame(p.getEndX(), p.getEndY(), p.getStartZ());
    refreshEditor();
}

void CKenBurnsDialog::addToTemplates() {
    // The dialog is created on the heap and released with Destroy, as wxWidgets expects for
    // top-level windows, since events for it may still be pending.
    auto* names = new CKenBurnsNameDialog(this);
    wxString name;
    if (names->editName(name)) {
        CKenBurnsParams p(kbet_custom);
        storeFrames(p);
        m_effectList->addTemplate(name, p);
    }
    names->Destroy();
}

// A row at or beyond the list's count also gives -1, so callers can use any result from 0 up as an
// index.
int CKenBurnsDialog::getSelectedTemplate() const {
    const long row = m_effectList ? m_effectList->getSelection() : -1;
    return row >= 0 && row < m_effectList->getCount() ? int(row) : -1;
}

// Works on copies of the template's values, so fitting them to this picture leaves the template as
// it was. Does nothing without params for the row or before the frames exist.
void CKenBurnsDialog::applyTemplate(int row) {
    const auto p = m_effectList->getParams(row);
    if (!p || !m_start) return;
    KenBurnsTriple start{p->getStartX(), p->getStartY(), p->getStartZ()}, end{p->getEndX(), p->getEndY(), p->getEndZ()};
    if (m_bitmap) fitKenBurnsIntoPicture(m_aspect, m_bitmap->GetWidth(), m_bitmap->GetHeight(), start, end);
    placeStartFrame(start.x, start.y, start.z);
    placeEndFrame(end.x, end.y, end.z);
}

// Describes the frames as they stand now, not the params last saved, so unconfirmed edits can be
// previewed. The result tells whether there were frames to describe.
bool CKenBurnsDialog::buildPreview(wxString& video, wxString& audio) {
    if (!m_start) return false;
    auto params = vesk::create<CKenBurnsParams>(kbet_custom);
    storeFrames(*params);
    // Each list gets a writer of its own, because the two differ in a setting made on the writer:
    // free form for the video list, graphic node for the audio list.
    const auto describe = [&](bool videoList) {
        // Tests record the calls through their own writer; the program uses the slideshow writer.
        const vesk::P<IPreviewTracklistWriter> writer =
            writerFactory() ? writerFactory()() : vesk::P<IPreviewTracklistWriter>(vesk::create<CSlideshowPreviewWriter>());
        if (!writer) return wxString();
        writer->addPicture(m_file, m_duration, 0, m_duration, m_rotation, *wxWHITE, true, true, false, params, nullptr);
        if (videoList)
            writer->setFreeForm(true);
        else
            writer->setGraphicNode(true);
        return writer->getInfileXml();
    };
    video = describe(true);
    audio = describe(false);
    return true;
}

// The lists are rebuilt on each request, so playback shows the latest frames. Without an
// application object the filter and animation folders are passed as empty strings.
void CKenBurnsDialog::onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) {
    wxString video, audio;
    if (!panel || !buildPreview(video, audio)) return;
    const auto app = application();
    const wxString filters = app ? folderUri(app->getFilterDir()) : wxString();
    const wxString animations = app ? folderUri(app->getAnimationsDir()) : wxString();
    panel->playTracklistsFromStart(video, audio, computePreviewSize(panel->GetParent(), m_aspect), filters, animations,
                                   "", "");
}

// Collects the current state into a plain struct and leaves the drawing to paintKenBurnsFrames,
// which needs no dialog.
void CKenBurnsDialog::paint(const graphics::CPaintContext& context) {
    if (!m_start || !m_end || !context.dc) return;
    SKenBurnsFrames frames;
    frames.canvas = CRectD(0, 0, m_width, m_height);
    frames.start = getStartRect();
    frames.end = getEndRect();
    // The count is checked before the first selected element is fetched. A selected element that
    // is neither frame leaves the value at 0, and nothing is darkened.
    if (m_editor->getSelectedCount() > 0) {
        const auto* selected = m_editor->getSelected(0).get();
        frames.selected = selected == getStartElement().get() ? 1 : selected == getEndElement().get() ? 2 : 0;
    }
    frames.startLabel = localizeWx("med.CKenBurnsDialog.start", "Start");
    frames.endLabel = localizeWx("med.CKenBurnsDialog.end", "End");
    paintKenBurnsFrames(context, frames, *m_arrow);
}

namespace {

// Draws the label tag, the outline and, for the selected frame, the shading around it. Both
// rectangles are first taken through the context's matrix, so text and line width stay the same at
// any zoom.
void paintFrame(const graphics::CPaintContext& context, const CRectD& canvasRect, const CRectD& frame,
                const wxColour& colour, const wxString& label, bool selected) {
    graphics::CEffectScope scope(context.dc);
    graphics::CEffectDC* dc = scope.get();
    if (!dc) return;
    const CMatrixD& m = context.matrix;
    const CRectD canvas = CMatrixD::transformRect(m, canvasRect);
    const CRectD r = CMatrixD::transformRect(m, frame);
    dc->SetTextForeground(*wxWHITE);
    const wxSize text = dc->GetTextExtent(label);
    dc->SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    // The tag leaves 4 pixels on either side of the text: a label 30 wide gets a tag of 38.
    dc->DrawRectangle(int(r.x), int(r.y), text.x + 8, text.y);
    dc->DrawText(label, int(r.x) + 4, int(r.y));
    dc->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    // A transparent brush keeps the picture visible inside the outline.
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
    if (!selected) return;
    // The shading is translucent black, drawn through a graphics context that blends it over the
    // picture.
    auto gc = graphics::createEffectGraphicsContext(*dc);
    if (!gc->getContext()) return;
    gc->SetBrush(wxBrush(wxColour(0, 0, 0, 140), wxBRUSHSTYLE_SOLID));
    gc->SetPen(*wxTRANSPARENT_PEN);
    const int cl = int(canvas.x), ct = int(canvas.y), cr = int(canvas.x + canvas.width), cb = int(canvas.y + canvas.height);
    const int fl = int(r.x), ft = int(r.y), fr = int(r.x + r.width), fb = int(r.y + r.height);
    // Four strips surround the frame without overlapping, since an overlap would be darkened
    // twice. For a canvas of 600 by 400 and a frame from (100, 50) to (400, 250) they are 600 by
    // 50 above, 600 by 150 below, 100 by 200 left and 200 by 200 right. A frame at a canvas edge
    // gives an empty strip, which is skipped.
    drawNonEmptyRectangle(*gc, {cl, ct}, {cr, ft});
    drawNonEmptyRectangle(*gc, {cl, fb}, {cr, cb});
    drawNonEmptyRectangle(*gc, {cl, ft}, {fl, fb});
    drawNonEmptyRectangle(*gc, {fr, ft}, {cr, fb});
}

}  // namespace

// The shading of a selected frame falls on the other frame too, as that one is already drawn. The
// arrow comes after both and stays undimmed.
void paintKenBurnsFrames(const graphics::CPaintContext& context, const SKenBurnsFrames& frames,
                         graphics::CGraphicArrow& arrow) {
    if (!context.dc) return;
    // The frame drawn last lies on top: the selected start frame, else the end frame.
    if (frames.selected == 1) {
        paintFrame(context, frames.canvas, frames.end, *wxRED, frames.endLabel, false);
        paintFrame(context, frames.canvas, frames.start, *wxGREEN, frames.startLabel, true);
    } else {
        paintFrame(context, frames.canvas, frames.start, *wxGREEN, frames.startLabel, false);
        paintFrame(context, frames.canvas, frames.end, *wxRED, frames.endLabel, frames.selected == 2);
    }
    // The points are given in canvas units; the arrow receives the same context and its matrix
    // when it paints.
    arrow.setPoints(frames.start.getCenter(), frames.end.getCenter());
    arrow.paint(context);
}

// Only ends the modal loop; editKenBurns stores the frames when ShowModal returns wxID_OK.
void CKenBurnsDialog::onOk(wxCommandEvent&) { EndModal(wxID_OK); }

void CKenBurnsDialog::onCancel(wxCommandEvent&) { EndModal(wxID_CANCEL); }

void CKenBurnsDialog::onHelp(wxCommandEvent&) {
    if (const auto app = application()) app->showHelp("med_CKenBurnsDialog");
}

// Uses the list's selection rather than the row in the event, so it acts on the same row as the
// delete button.
void CKenBurnsDialog::onTemplateActivated(wxListEvent&) {
    const int row = getSelectedTemplate();
    if (row >= 0) applyTemplate(row);
}

// wxWidgets sends this repeatedly, so the button follows the selection without further code. It is
// enabled only for templates of the user's own.
void CKenBurnsDialog::onUpdateDelete(wxUpdateUIEvent& event) {
    const int row = getSelectedTemplate();
    event.Enable(row >= 0 && m_effectList->isUserTemplate(row));
}

// Tests the row again, because the button's state is refreshed only by update events and may lag
// behind the selection.
void CKenBurnsDialog::onDelete(wxCommandEvent&) {
    const int row = getSelectedTemplate();
    if (row >= 0 && m_effectList->isUserTemplate(row)) m_effectList->removeTemplate(row);
}

void CKenBurnsDialog::onCanvasButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kAddTemplateId: addToTemplates(); break;
        case kSwapId: swapFrames(); break;
        case kSameSizeId: makeSameSize(); break;
        // Skipping passes an event with another id on to other handlers.
        default: event.Skip(); break;
    }
}

// A running preview was built from the frames as they were when it started, so it is stopped once
// they change.
void CKenBurnsDialog::onEditorChanged(graphics::components::CNotifyEvent&) {
    if (m_preview) m_preview->stop();
}

}  // namespace med
