/*
 * Lets the user set up a pan and zoom over a picture by moving two frames on a canvas, and turns
 * these frames into effect parameters and back. The frames on the canvas are the working state:
 * swapping, equalizing, saving a template and building the preview start by reading them, and
 * templates are applied by placing them. setPicture must run before setPictureSettings, because it
 * stores the file and aspect ratio that the loading uses and creates the picture element. m_kind
 * is kept beside the frames and becomes custom when the editor reports a change.
 */
#include "med/effects/KenBurnsPanel.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>

#include "graphics/EffectDC.h"
#include "graphics/ImageElement.h"
#include "graphics/PhotoLoading.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/controls/SkinnedButtons.h"
#include "med/effects/KenBurnsNameDialog.h"
#include "med/effects/KenBurnsTemplates.h"
#include "med/timeline/RenderingHelpers.h"

namespace med {

using graphics::CMatrixD;
using graphics::CPointD;
using graphics::CRectD;

namespace {

// Turns a lookup that throws into null, so callers have to test the result and bring their own
// fallback.
vesk::P<CDivadAvidavApp> application() {
    try {
        return vesk::getGlobal<CDivadAvidavApp>();
    } catch (...) {
        return nullptr;
    }
}

vesk::P<CSkinManager> skinManager() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

// Falls back both when there is no skin manager and when the skin holds no valid colour for the
// index, so the result can go straight into a pen or brush.
wxColour paletteColour(int index, const wxColour& fallback) {
    const auto skin = skinManager();
    const wxColour colour = skin ? skin->getColour(index) : wxColour();
    return colour.IsOk() ? colour : fallback;
}

// Throws with the name of the missing control, so a broken resource shows up while the panel is
// being built and not as a null pointer later.
wxWindow* child(wxWindow* parent, const char* name) {
    wxWindow* window = wxWindow::FindWindowByName(name, parent);
    if (!window) throw CError(CError::kMissingResource, wxString("med.PicturePropertiesDialog.KenBurnsPanel ") + name);
    return window;
}

// Creates a vertical sizer on first use. The window owns it, and later calls get the same one.
wxSizer* sizerOf(wxWindow* panel) {
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel->GetSizer();
}

// GetPath drops the file name part and the flag adds a closing separator, so the argument has to
// be a folder and further names can be appended directly.
wxString folderUri(const wxFileName& folder) { return "file://" + folder.GetPath(wxPATH_GET_VOLUME | wxPATH_GET_SEPARATOR); }

// Treats values up to 0.001 apart as equal: 0.5 and 0.5004 match, 0.5 and 0.502 do not. NaN
// matches nothing, not even itself.
bool near(double a, double b) { return std::abs(a - b) <= 0.001; }

}  // namespace

CKenBurnsPanel::CKenBurnsPanel(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadPanel(this, parent, "med.PicturePropertiesDialog.KenBurnsPanel"))
        throw CError(CError::kMissingResource, "med.PicturePropertiesDialog.KenBurnsPanel");
    child(this, "ButtonPanel")->SetMinSize(scaleSizeForDpi(wxSize(200, -1)));
    struct Button {
        const char* name;
        int id;
        const char* key;
        const char* text;
    };
    const Button buttons[] = {
        {"SwitchFromToButton", kSwapId, "med.CKenBurnsPanel.switchfromto", "Swap start and end rectangles"},
        {"MakeSameSizeButton", kSameSizeId, "med.CKenBurnsPanel.makesamesize", "Make rectangles same size"},
        {"AddTemplateButton", kAddTemplateId, "med.CKenBurnsPanel.addtotemplate", "Add to templates"},
    };
    // The ids set here are what the ranged Bind below listens for. The same buttons go into
    // m_locked, the set of controls handed to the player follower.
    for (const Button& b : buttons) {
        wxWindow* button = child(this, b.name);
        button->SetId(b.id);
        button->SetLabel(localizeWx(b.key, b.text));
        if (auto* own = dynamic_cast<CDivadAvidavButton*>(button)) own->setWrapLabel(true);
        m_locked.push_back(button);
    }
    // child throws when the control is missing, but the cast may still give null for another
    // class, hence the tests of m_playStop further on.
    m_playStop = dynamic_cast<CDivadAvidavBitmapToggleButton*>(child(this, "PlayStopButton"));
    if (m_playStop) createPlayStopToggleButton(m_playStop);

    wxWindow* editorPanel = child(this, "EditorPanel");
    m_preview = new moviedisc::wx::preview::CwxOverlayPreviewPanel(editorPanel, wxID_ANY);
    m_preview->stop();
    m_preview->setBorder(2);
    m_preview->setControlsAlwaysVisible(false);
    m_preview->setAdaptiveFrameDrop(false);
    m_preview->setListener(this);
    m_preview->setLoop(true);
    // A starting value of 16:9; setPicture replaces it with the ratio of the application.
    m_preview->setAspectRatio(1.7777777777777777);
    sizerOf(editorPanel)->Add(m_preview, 1, wxALL | wxEXPAND, 0);
    // Preview and editor share the sizer of one panel. A hidden window takes no room there, so the
    // editor fills the panel until the preview is shown.
    m_preview->Hide();

    m_editor = new CKenBurnsEditor(editorPanel, this);
    m_editor->setReadOnly(false);
    if (const auto skin = skinManager())
        m_editor->setCanvasStyle(graphics::CColourFill(skin->getColour(11), skin->getColour(10), 1));
    m_editor->removeFeatureFlags(0x8000 | 0x80000 | 0x400000);
    m_editor->setCaptionVisible(false);
    // Changes reported by the editor arrive in onEditorChanged, which marks the effect as custom.
    // The destructor has to remove this callback again.
    m_editor->getContentChangedHub()->addCallback(this, &CKenBurnsPanel::onEditorChanged);
    m_painter = vesk::create<CEditorPainter>(this);
    m_editor->addPainterLayer(1, m_painter);
    sizerOf(editorPanel)->Add(m_editor, 1, wxALL | wxEXPAND, 0);

    wxWindow* listPanel = child(this, "EffectsListPanel");
    listPanel->SetMinSize(scaleSizeForDpi(wxSize(-1, 80)));
    m_effectList = new CKenBurnsEffectList(listPanel, kEffectListId);
    sizerOf(listPanel)->Add(m_effectList, 1, wxEXPAND, 0);
    m_locked.push_back(m_effectList);
    m_locked.push_back(child(this, "DeleteTemplateButton"));

    m_duration = 10;
    m_kind = kbet_none;
    m_arrow = vesk::create<graphics::CGraphicArrow>();
    const wxColour arrow = paletteColour(57, *wxGREEN);
    m_arrow->setPen(wxPen(arrow, 2, wxPENSTYLE_SOLID));
    m_arrow->setBrush(wxBrush(arrow, wxBRUSHSTYLE_SOLID));
    // Gets the editor, the preview and the locked controls, so it is created only after all of
    // these exist and the list is complete.
    m_follower = std::make_unique<CKenBurnsPlayerFollower>(m_editor, m_preview, m_locked);
    Layout();
    if (const auto skin = skinManager()) skin->skinWindow(this);

    Bind(wxEVT_LIST_ITEM_ACTIVATED, &CKenBurnsPanel::onTemplateActivated, this, kEffectListId);
    wxWindow* remove = child(this, "DeleteTemplateButton");
    remove->Bind(wxEVT_UPDATE_UI, &CKenBurnsPanel::onUpdateDelete, this);
    remove->Bind(wxEVT_BUTTON, &CKenBurnsPanel::onDelete, this);
    // One binding covers the ids 6580 to 6582, so the three constants must stay consecutive with
    // kSwapId lowest and kAddTemplateId highest. Button events travel up from the children to this
    // panel.
    Bind(wxEVT_BUTTON, &CKenBurnsPanel::onFrameButton, this, kSwapId, kAddTemplateId);
    if (m_playStop) m_playStop->Bind(wxEVT_TOGGLEBUTTON, &CKenBurnsPanel::onPlayStop, this);
    Bind(wxEVT_SHOW, &CKenBurnsPanel::onShow, this);
}

// The base class deletes the child windows only after this body has run and the members are gone.
// Whatever could still call back into the panel is therefore detached here, and the listener goes
// before the stop so that stopping is not reported to a panel being destroyed.
CKenBurnsPanel::~CKenBurnsPanel() {
    if (m_painter) m_painter->setListener(nullptr);
    if (m_editor) m_editor->getContentChangedHub()->removeCallbacks(this);
    if (m_preview) {
        m_preview->setListener(nullptr);
        m_preview->stop();
    }
}

// The canvas is 800 wide unless the loaded picture is taller than the height that follows from it.
// With an aspect of 2 the size is 800 x 400; a bitmap 600 high raises it to 1200 x 600. Without a
// bitmap the first size stands.
void CKenBurnsPanel::updateCanvasSize() {
    m_width = 800;
    m_height = int(800 / m_aspect);
    if (m_bitmap && m_bitmap->IsOk() && m_bitmap->GetHeight() > m_height) {
        m_height = m_bitmap->GetHeight();
        m_width = int(m_height * m_aspect);
    }
}

// The first call also builds the document, with the background and the picture below the frames;
// the second only adds its frame. Needs m_width, m_height and m_aspect to be set already.
vesk::P<CKenBurnsPanel::CInitDocumentResult> CKenBurnsPanel::makeFrame() {
    const double W = m_width, H = m_height;
    if (!m_document) {
        m_document = vesk::create<graphics::CGraphicDocument>();
        // Stands in as the image of the background, and of the picture too until
        // setPictureSettings has loaded one.
        wxBitmap empty(10, 10);
        const bool loaded = m_bitmap && m_bitmap->IsOk();
        auto back = vesk::create<graphics::CGraphicImage>(empty, CRectD::fromCenter(W / 2, H / 2, W, H));
        m_pictureElement = vesk::create<graphics::CGraphicImage>(
            loaded ? *m_bitmap : empty,
            CRectD::fromCenter(W / 2, H / 2, loaded ? m_bitmap->GetWidth() : W, loaded ? m_bitmap->GetHeight() : H));
        // The picture and what lies under it stay put: only the frames take the pointer.
        for (const auto& image : {back, m_pictureElement}) {
            image->removeStyleFlags(0x11);
            m_document->addElement(image);
        }
        m_document->setContentBox(CRectD(0, 0, W, H));
        m_editor->setDocument(m_document);
    }
    const auto app = application();
    auto element = vesk::create<CKenBurnsElement>(app ? app->getAspectRatioValue() : m_aspect);
    element->setCenter(W / 2, H / 2);
    element->setSize(W, H);
    // A frame cannot be made smaller than a fifth of the canvas each way, which is 160 x 90 on a
    // canvas of 800 x 450.
    element->setMinimumSize(CPointD(W / 5, H / 5));
    element->removeStyleFlags(0x808);
    element->addStyleFlags(0x11);
    m_document->addElement(element);
    m_document->setContentBox(CRectD(0, 0, W, H));
    m_editor->setBoundingRect(CRectD(0, 0, W, H));
    return vesk::create<CInitDocumentResult>(element, m_editor);
}

// Turns x, y and z into a rectangle on the canvas; readFrames goes the opposite way. Both use
// m_width and m_height, so a triple means the same place only while the canvas keeps its size. A
// null frame is ignored.
void CKenBurnsPanel::placeFrame(const vesk::P<CInitDocumentResult>& frame, double x, double y, double z) {
    if (!frame) return;
    const wxRect2DDouble r = kenBurnsFrameOnCanvas(m_width, m_height, x, y, z);
    const auto& element = frame->getElement();
    element->setSize(r.m_width, r.m_height);
    // The rectangle is given by its corner but the element by its centre: a corner at 100, 50 with
    // a size of 400 x 200 becomes the centre 300, 150.
    element->setCenter(r.m_x + r.m_width / 2, r.m_y + r.m_height / 2);
    refreshEditor();
}

CRectD CKenBurnsPanel::rectOf(const vesk::P<CInitDocumentResult>& frame) const {
    if (!frame) return CRectD();
    const auto& e = frame->getElement();
    return CRectD::fromCenter(e->getCenter(), e->getSize());
}

// Overwrites the start and end values in params and leaves its type alone. A frame not made yet
// counts as an empty rectangle, so callers that need real values check the frames first.
void CKenBurnsPanel::readFrames(CKenBurnsParams& params) const {
    const CRectD rects[2] = {getStartRect(), getEndRect()};
    KenBurnsTriple values[2];
    for (int i = 0; i < 2; ++i)
        values[i] = kenBurnsParamsFromRect(m_width, m_height,
                                           wxRect2DDouble(rects[i].x, rects[i].y, rects[i].width, rects[i].height));
    params.setStart(values[0].x, values[0].y, values[0].z);
    params.setEnd(values[1].x, values[1].y, values[1].z);
}

void CKenBurnsPanel::refreshEditor() {
    if (!m_editor) return;
    // The handles are moved along before the repaint, otherwise they would be drawn where the
    // frame was before.
    m_editor->updateHandlePositions();
    m_editor->Refresh(false);
}

void CKenBurnsPanel::setPicture(const wxFileName& file, const CKenBurnsParams& params) {
    const auto app = application();
    m_aspect = app ? app->getAspectRatioValue() : 16.0 / 9.0;
    m_preview->setAspectRatio(m_aspect);
    m_file = file;
    // Makes the next setPictureSettings load the picture even when clip and rotation are
    // unchanged, since the file may be another one.
    m_hasClip = false;
    m_kind = params.getType();
    // Must come before the frames are made and placed, because both take their size and position
    // from the canvas.
    updateCanvasSize();
    // The frames are created once and reused for later pictures; only their positions change.
    if (!m_start) m_start = makeFrame();
    if (!m_end) m_end = makeFrame();
    placeStartFrame(params.getStartX(), params.getStartY(), params.getStartZ());
    placeEndFrame(params.getEndX(), params.getEndY(), params.getEndZ());
    // Placing the frames is no edit of the user's.
    m_kind = params.getType();
}

void CKenBurnsPanel::setPictureSettings(const wxRect2DDouble& clip, double duration, double rotation) {
    // Keeps the duration at one second or more: 0.4 becomes 1, 12 stays 12, and NaN or infinity
    // becomes 1. It is stored before the early return below, so a change of duration alone takes
    // effect without loading the picture again.
    m_duration = std::isfinite(duration) ? std::max(1.0, duration) : 1.0;
    if (m_bitmap && m_hasClip && near(clip.m_x, m_clip.m_x) && near(clip.m_y, m_clip.m_y) &&
        near(clip.m_width, m_clip.m_width) && near(clip.m_height, m_clip.m_height) && near(rotation, m_rotation))
        return;
    m_clip = clip;
    m_hasClip = true;
    m_rotation = rotation;
    m_editor->Freeze();
    // The panel takes ownership of the returned bitmap, and the one held before is deleted.
    m_bitmap.reset(freeimage::loadCroppedBitmap(m_file, rotation, 800, m_aspect, clip.m_x, clip.m_y, clip.m_width,
                                                clip.m_height)
                       .first);
    ++m_loads;
    // An invalid bitmap is dropped, so a non-null m_bitmap is a usable one. As the early return
    // above requires m_bitmap, the next call tries to load again.
    if (m_bitmap && !m_bitmap->IsOk()) m_bitmap.reset();
    if (m_pictureElement && m_bitmap) {
        m_pictureElement->setSize(m_bitmap->GetWidth(), m_bitmap->GetHeight());
        // Whole-number division keeps the centre on a full pixel: a width of 801 gives 400.
        m_pictureElement->setCenter(int(m_width) / 2, int(m_height) / 2);
        m_pictureElement->setBitmap(*m_bitmap);
    }
    m_editor->Thaw();
    refreshEditor();
}

vesk::P<CKenBurnsParams> CKenBurnsPanel::getKenBurnsParams() const {
    auto params = vesk::create<CKenBurnsParams>(m_kind);
    // With no effect chosen the frames still lie on the canvas, but their positions are not handed
    // out.
    if (m_kind != kbet_none) readFrames(*params);
    return params;
}

void CKenBurnsPanel::stopPreview() {
    if (m_preview) m_preview->stop();
}

bool CKenBurnsPanel::isPreviewShown() const { return m_preview && m_preview->IsShown(); }

// Both frames are read before either is placed; otherwise the second placement would read back the
// first one.
void CKenBurnsPanel::swapFrames() {
    CKenBurnsParams p(kbet_custom);
    readFrames(p);
    placeStartFrame(p.getEndX(), p.getEndY(), p.getEndZ());
    placeEndFrame(p.getStartX(), p.getStartY(), p.getStartZ());
}

void CKenBurnsPanel::makeSameSize() {
    CKenBurnsParams p(kbet_custom);
    readFrames(p);
    placeStartFrame(p.getStartX(), p.getStartY(), p.getStartZ());
    // The end frame keeps its own x and y but takes z from the start frame, so the start size
    // wins: with z values of 0.5 and 0.8, both end up at 0.5.
    placeEndFrame(p.getEndX(), p.getEndY(), p.getStartZ());
}

void CKenBurnsPanel::addToTemplates() {
    auto* names = new CKenBurnsNameDialog(this);
    wxString name;
    // The name goes in empty, so the field opens blank. On cancel no template is added, and the
    // dialog is destroyed either way.
    if (names->editName(name)) {
        CKenBurnsParams p(kbet_custom);
        readFrames(p);
        m_effectList->addTemplate(name, p);
    }
    names->Destroy();
}

// Returns -1 for no list, no selection or a row past the end; with five rows, 4 is the highest
// result.
int CKenBurnsPanel::getSelectedTemplate() const {
    const long row = m_effectList ? m_effectList->getSelection() : -1;
    return row >= 0 && row < m_effectList->getCount() ? int(row) : -1;
}

void CKenBurnsPanel::applyTemplate(int row) {
    const auto p = m_effectList->getParams(row);
    if (!p || !m_start) return;
    // Works on local copies, so fitting them to the loaded picture leaves the stored template as
    // it was.
    KenBurnsTriple start{p->getStartX(), p->getStartY(), p->getStartZ()}, end{p->getEndX(), p->getEndY(), p->getEndZ()};
    if (m_bitmap) fitKenBurnsIntoPicture(m_aspect, m_bitmap->GetWidth(), m_bitmap->GetHeight(), start, end);
    placeStartFrame(start.x, start.y, start.z);
    placeEndFrame(end.x, end.y, end.z);
    // Set last, because placing the frames may be reported as an edit and would then leave the
    // kind at custom.
    m_kind = p->getType();
}

bool CKenBurnsPanel::buildPreview(wxString& video, wxString& audio) {
    if (!m_start || !m_end) return false;
    // Always custom, whatever m_kind says, so the preview plays the frames as they lie on the
    // canvas even when no effect is chosen.
    auto params = vesk::create<CKenBurnsParams>(kbet_custom);
    readFrames(*params);
    // Runs once for each track list with a writer of its own. The two runs differ only in the mode
    // set at the end, free form for video and graphic node for audio; ok reports whether there was
    // a writer.
    const auto describe = [&](bool videoList, bool& ok) {
        const auto writer = CKenBurnsDialog::makePreviewWriter();
        ok = bool(writer);
        if (!writer) return wxString();
        writer->setFlags(true, true, false, false);
        writer->addPicture(m_file, m_duration, 0, m_duration, m_rotation, *wxWHITE, true, false, false, params, nullptr);
        if (videoList)
            writer->setFreeForm(true);
        else
            writer->setGraphicNode(true);
        return writer->getInfileXml();
    };
    bool first = false, second = false;
    video = describe(true, first);
    audio = describe(false, second);
    return first && second;
}

// Answers the player's request for content: the track lists are built from the current frames at
// that moment, so edits made since the last playback are included. Nothing is played when they
// cannot be built.
void CKenBurnsPanel::onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) {
    wxString video, audio;
    if (!panel || !buildPreview(video, audio)) return;
    const auto app = application();
    const wxString filters = app ? folderUri(app->getFilterDir()) : wxString();
    const wxString animations = app ? folderUri(app->getAnimationsDir()) : wxString();
    panel->playTracklists(video, audio, computePreviewSize(panel->GetParent(), m_aspect), filters, animations, "", "",
                          0);
}

void CKenBurnsPanel::onPosition(moviedisc::wx::preview::CwxPreviewPanel* panel, double position, double) {
    // Only queues the position, because this may run on the playback thread, where windows must
    // not be touched. The queued event comes back through ProcessEvent.
    queuePlayerPosition(this, panel, position);
}

bool CKenBurnsPanel::ProcessEvent(wxEvent& event) {
    if (CMoviePlayerCallbackEvent* report = CMoviePlayerCallbackEvent::from(event)) {
        // The follower may hide the preview while handling the report. Comparing before and after
        // catches that moment, and the toggle button is released so that it does not stay pressed
        // after playback has ended.
        const bool wasShown = isPreviewShown();
        m_follower->handle(*report);
        if (wasShown && !isPreviewShown() && m_playStop) m_playStop->SetValue(false);
        return true;
    }
    return wxPanel::ProcessEvent(event);
}

void CKenBurnsPanel::onTemplateActivated(wxListEvent&) {
    const int row = getSelectedTemplate();
    if (row >= 0) applyTemplate(row);
}

void CKenBurnsPanel::onUpdateDelete(wxUpdateUIEvent& event) {
    const int row = getSelectedTemplate();
    // Update events keep coming, so the preview has to be checked here too; without that, this
    // handler would enable the button again while the preview is shown. Built-in templates cannot
    // be deleted.
    event.Enable(row >= 0 && m_effectList->isUserTemplate(row) && !isPreviewShown());
}

void CKenBurnsPanel::onDelete(wxCommandEvent&) {
    const int row = getSelectedTemplate();
    if (row >= 0 && m_effectList->isUserTemplate(row)) m_effectList->removeTemplate(row);
}

void CKenBurnsPanel::onFrameButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kAddTemplateId: addToTemplates(); break;
        case kSwapId: swapFrames(); break;
        case kSameSizeId: makeSameSize(); break;
        default: event.Skip(); break;
    }
}

void CKenBurnsPanel::onPlayStop(wxCommandEvent& event) {
    event.Skip();
    if (!m_preview || !m_playStop) return;
    // The toggle has already changed when the event arrives, so its value is the state the user
    // wants.
    if (m_playStop->GetValue())
        m_preview->play();
    else
        m_preview->stop();
}

void CKenBurnsPanel::onShow(wxShowEvent& event) {
    event.Skip();
    // Keeps the looping preview from playing on after the page has been hidden.
    if (!event.IsShown()) stopPreview();
}

// Runs for changes made by code as well, which is why setPicture and applyTemplate set the kind
// after placing the frames.
void CKenBurnsPanel::onEditorChanged(graphics::components::CNotifyEvent&) { m_kind = kbet_custom; }

namespace {

// Draws one frame as an outline with a label box inside its bottom right corner, and on request
// darkens the canvas around it. Both rectangles are first taken through the context's matrix, so
// everything after that is in device coordinates.
void paintFrame(const graphics::CPaintContext& context, const CRectD& canvasRect, const CRectD& frame,
                const wxColour& colour, const wxColour& textColour, const wxFont& font, const wxString& label,
                bool darken) {
    graphics::CEffectScope scope(context.dc);
    graphics::CEffectDC* dc = scope.get();
    if (!dc) return;
    const CMatrixD& m = context.matrix;
    const CRectD canvas = CMatrixD::transformRect(m, canvasRect);
    const CRectD r = CMatrixD::transformRect(m, frame);
    if (font.IsOk()) dc->SetFont(font);
    dc->SetTextForeground(textColour);
    const wxSize text = dc->GetTextExtent(label);
    // Leaves 5 pixels beside the text and 3 above and below. A text of 40 x 14 gives a box of 50 x
    // 20; with the frame ending at 400, 300 the box starts at 350, 280 and the text at 355, 283.
    const int boxW = text.x + 10, boxH = text.y + 6;
    const int right = int(r.x + r.width), bottom = int(r.y + r.height);
    dc->SetBrush(wxBrush(colour, wxBRUSHSTYLE_SOLID));
    dc->SetPen(wxPen(colour, 1, wxPENSTYLE_SOLID));
    dc->DrawRectangle(right - boxW, bottom - boxH, boxW, boxH);
    dc->DrawText(label, right - boxW + 5, bottom - boxH + 3);
    // Without the empty brush the outline would be filled and hide the picture and the label.
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(int(r.x), int(r.y), int(r.width), int(r.height));
    if (!darken) return;
    auto gc = graphics::createEffectGraphicsContext(*dc);
    if (!gc->getContext()) return;
    // Black with an alpha of 140 out of 255, about 55 percent, so the picture remains visible
    // beneath.
    gc->SetBrush(wxBrush(wxColour(0, 0, 0, 140), wxBRUSHSTYLE_SOLID));
    gc->SetPen(*wxTRANSPARENT_PEN);
    const int cl = int(canvas.x), ct = int(canvas.y), cr = int(canvas.x + canvas.width), cb = int(canvas.y + canvas.height);
    const int fl = int(r.x), ft = int(r.y), fr = right, fb = bottom;
    // Four strips surround the frame without overlapping, since an overlap would come out darker.
    // For a canvas of 800 x 450 and a frame from 200, 100 to 600, 325, the top strip ends at y
    // 100, the bottom one starts at 325, and the side strips fill only the height between. A frame
    // touching an edge leaves a strip with no extent there.
    drawNonEmptyRectangle(*gc, {cl, ct}, {cr, ft});
    drawNonEmptyRectangle(*gc, {cl, fb}, {cr, cb});
    drawNonEmptyRectangle(*gc, {cl, ft}, {fl, fb});
    drawNonEmptyRectangle(*gc, {fr, ft}, {cr, fb});
}

}  // namespace

void CKenBurnsPanel::paint(const graphics::CPaintContext& context) {
    if (!m_start || !m_end || !context.dc || !IsShown()) return;
    const auto skin = skinManager();
    const auto font = [&](int index) { return skin ? skin->getFont(index) : wxFont(); };
    const CRectD canvas(0, 0, m_width, m_height);
    const auto start = getStartElement(), end = getEndElement();
    // The start frame goes on top only when it is the first selected element and has flag 0x1 set.
    // In every other case, also with nothing selected, the end frame is drawn last.
    const bool startOnTop = (start->getFlags() & 0x1) && m_editor->getSelectedCount() > 0 &&
                            m_editor->getSelected(0).get() == start.get();
    const auto drawStart = [&](bool darken) {
        paintFrame(context, canvas, getStartRect(), paletteColour(58, *wxGREEN), paletteColour(59, *wxWHITE), font(16),
                   localizeWx("med.CKenBurnsPanel.start", "Start"), darken);
    };
    const auto drawEnd = [&](bool darken) {
        paintFrame(context, canvas, getEndRect(), paletteColour(60, *wxRED), paletteColour(61, *wxWHITE), font(17),
                   localizeWx("med.CKenBurnsPanel.end", "End"), darken);
    };
    // The selected frame lies on top with the canvas outside it darkened.
    if (startOnTop) {
        drawEnd(false);
        drawStart(true);
    } else {
        drawStart(false);
        // Darkens only if the end frame is itself selected, so with no selection both frames
        // appear over an evenly lit picture.
        drawEnd(m_editor->getSelectedCount() > 0 && m_editor->getSelected(0).get() == end.get());
    }
    // The arrow follows the frames because its ends are set anew on each paint, from the centre of
    // the start frame to that of the end frame. It is drawn last and so lies over both.
    m_arrow->setPoints(getStartRect().getCenter(), getEndRect().getCenter());
    m_arrow->paint(context);
}

}  // namespace med
