#include "med/dialogs/PictureSettingsPanel.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

#include <algorithm>
#include <cmath>

#include "wxutil/NumericTextCtrl.h"
#include "graphics/EffectDC.h"
#include "graphics/ImageElement.h"
#include "graphics/PhotoLoading.h"
#include "med/services/DivadAvidavApp.h"
#include "wxutil/EditorError.h"
#include "med/services/Helpers.h"
#include "med/services/MessageBox.h"
#include "med/services/SkinManager.h"
#include "med/controls/EditorButtons.h"
#include "med/project/ProjectParts.h"
#include "med/controls/SkinnedButtons.h"
#include "med/effects/KenBurnsDialog.h"
#include "med/timeline/TrackListBoxPictureItem.h"

namespace med {

using graphics::CMatrixD;
using graphics::CPointD;
using graphics::CRectD;

namespace {

// The longest picture the timeline holds: a day.
constexpr double kLongestDuration = 24 * 60 * 60;

vesk::P<CSkinManager> skinManager() {
    try {
        return vesk::getGlobal<CSkinManager>();
    } catch (...) {
        return nullptr;
    }
}

double projectAspect() {
    try {
        if (const auto app = vesk::getGlobal<CDivadAvidavApp>()) return app->getAspectRatioValue();
    } catch (...) {
    }
    return 16.0 / 9.0;
}

wxColour paletteColour(int index, const wxColour& fallback) {
    const auto skin = skinManager();
    const wxColour colour = skin ? skin->getColour(index) : wxColour();
    return colour.IsOk() ? colour : fallback;
}

wxSizer* sizerOf(wxWindow* panel) {
    if (!panel->GetSizer()) panel->SetSizer(new wxBoxSizer(wxVERTICAL));
    return panel->GetSizer();
}

}  // namespace

CPictureSettingsPanel::CPictureSettingsPanel(wxWindow* parent) {
    if (!wxXmlResource::Get()->LoadPanel(this, parent, "med.PicturePropertiesDialog.CommonSettingsPanel"))
        throw CError(CError::kMissingResource, "med.PicturePropertiesDialog.CommonSettingsPanel");
    const auto skin = skinManager();
    if (skin) skin->skinWindow(this);
    if (wxWindow* headline = FindWindowByName("PanelHeadline", this))
        if (skin && skin->getFont(1).IsOk()) headline->SetFont(skin->getFont(1));
    wxWindow* picturePanel = FindWindowByName("PicturePanel", this);
    if (!picturePanel) throw CError(CError::kMissingResource, "med.PicturePropertiesDialog.CommonSettingsPanel PicturePanel");
    m_editor = new graphics::components::CEditor(picturePanel, wxID_ANY, wxDefaultPosition, wxDefaultSize);
    m_editor->setReadOnly(false);
    if (skin) m_editor->setCanvasStyle(graphics::CColourFill(skin->getColour(11), skin->getColour(10), 1));
    m_editor->removeFeatureFlags(0x8000 | 0x80000 | 0x400000);
    m_editor->setCaptionVisible(false);
    m_painter = vesk::create<CEditorPainter>(this);
    m_editor->addPainterLayer(1, m_painter);
    sizerOf(picturePanel)->Add(m_editor, 1, wxALL | wxEXPAND, 0);

    m_duration = dynamic_cast<common::components::wx::CNumericTextCtrl*>(FindWindowByName("DurationCtrl", this));
    if (m_duration) {
        m_duration->setRange(0, kLongestDuration);
        m_duration->SetMaxSize(scaleSizeForDpi(wxSize(75, -1)));
    }
    if (auto* remove = dynamic_cast<CDivadAvidavButton*>(FindWindowByName("RemoveImageClippingButton", this))) {
        remove->SetMinSize(scaleSizeForDpi(wxSize(200, -1)));
        remove->setWrapLabel(true);
    }
    struct Rotate {
        const char* name;
        const char* key;
        const char* text;
        const char* bitmaps;
        int turns;
    };
    const Rotate rotates[] = {
        {"RotateLeftBtn", "ced.CPicturePropertiesDialog.CPictureSettingsPanel.rotateLeft", "Rotate left", "rotateleft", 1},
        {"RotateRightBtn", "ced.CPicturePropertiesDialog.CPictureSettingsPanel.rotateRight", "Rotate right", "rotateright",
         -1},
    };
    for (const Rotate& r : rotates) {
        wxWindow* button = FindWindowByName(r.name, this);
        if (!button) continue;
        button->SetLabel(wxString());
        button->SetToolTip(localizeWx(r.key, r.text));
        button->SetMinSize(scaleSizeForDpi(wxSize(34, 34)));
        if (auto* bitmapButton = dynamic_cast<CDivadAvidavBitmapButton*>(button)) {
            const wxString base = wxString::Format("30x30_button_icon_%s_", r.bitmaps);
            setSkinnedButtonBitmaps(bitmapButton, base + "normal.png", base + "hover.png", base + "pressed.png",
                                    base + "disabled.png", wxPoint(), wxPoint(), wxColour());
        }
        const int turns = r.turns;
        button->Bind(wxEVT_BUTTON, [this, turns](wxCommandEvent&) { rotate(turns); });
    }
    if (wxWindow* remove = FindWindowByName("RemoveImageClippingButton", this))
        remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { removeClipping(); });
}

CPictureSettingsPanel::~CPictureSettingsPanel() {
    if (m_painter) m_painter->setListener(nullptr);
}

bool CPictureSettingsPanel::loadBitmap() {
    m_bitmap.reset(freeimage::loadCroppedBitmap(m_file, m_rotation, 800, m_aspect, 0, 0, 1, 1).first);
    ++m_loads;
    if (m_bitmap && !m_bitmap->IsOk()) m_bitmap.reset();
    return bool(m_bitmap);
}

void CPictureSettingsPanel::showNoLoad() {
    showMessageBox(localizeWx("med.CPicturePropertiesDialog.CPictureSettingsPanel.NoOpen.message",
                              "Could not load data from the selected image"),
                   localizeWx("ced.CPicturePropertiesDialog.CPictureSettingsPanel.NoOpen.caption", "No load"),
                   wxOK | wxCENTRE, this);
}

void CPictureSettingsPanel::loadPicture(CTrackListBoxPictureItem* item) {
    if (!item) return;
    m_aspect = projectAspect();
    m_file = item->getFileName();
    m_rotation = item->getRotation();
    if (m_duration) {
        const double given = item->getTo() - item->getFrom();
        m_givenDuration = std::isfinite(given) ? std::clamp(given, 0.0, kLongestDuration) : 0;
        m_duration->ChangeValue(wxString::FromCDouble(m_givenDuration, 3));
        // Without trailing zeros: 12 rather than 12.000.
        wxString text = m_duration->GetValue();
        if (text.Contains(".") || text.Contains(",")) {
            while (text.EndsWith("0")) text.RemoveLast();
            if (text.EndsWith(".") || text.EndsWith(",")) text.RemoveLast();
            m_duration->ChangeValue(text);
        }
        m_shownDuration = m_duration->GetValue();
    }
    m_clipFrame = nullptr;
    if (!loadBitmap()) {
        showNoLoad();
        return;
    }
    wxRect2DDouble clip(0, 0, 1, 1);
    if (auto* crop = dynamic_cast<CPictureCropParams*>(item->getCropParams().get()))
        clip = wxRect2DDouble(crop->getClipX(), crop->getClipY(), crop->getClipWidth(), crop->getClipHeight());
    buildContent(clip);
    m_editor->Refresh(false);
}

void CPictureSettingsPanel::buildContent(const wxRect2DDouble& clip) {
    const double W = m_bitmap->GetWidth(), H = m_bitmap->GetHeight();
    m_pictureRect = CRectD(0, 0, W, H);
    auto background = vesk::create<graphics::CGraphicDocument>();
    auto image = vesk::create<graphics::CGraphicImage>(*m_bitmap, CRectD::fromCenter(W / 2, H / 2, W, H));
    image->removeStyleFlags(0x11);
    background->addElement(image);
    background->setContentBox(m_pictureRect);
    // The previous picture's layer goes with it.
    auto& layers = m_editor->getLayers();
    for (size_t i = layers.size(); i-- > 0;)
        if (layers[i].level == -1) m_editor->removeLayer(layers[i].object.get());
    m_editor->addDocumentLayer(-1, background, nullptr, false);

    m_clipFrame = vesk::create<graphics::CGraphicDummy>();
    const CRectD r(clip.m_x * W, clip.m_y * H, clip.m_width * W, clip.m_height * H);
    m_clipFrame->setSize(r.width, r.height);
    m_clipFrame->setCenter(r.x + r.width / 2, r.y + r.height / 2);
    m_clipFrame->addStyleFlags(0x11);
    m_clipFrame->removeStyleFlags(0x808);
    m_clipFrame->setMinimumSize(CPointD(W / 10, H / 10));
    auto document = vesk::create<graphics::CGraphicDocument>();
    document->addElement(m_clipFrame);
    document->setContentBox(m_pictureRect);
    m_editor->setDocument(document);
    m_editor->clearSelection(false);
    m_editor->addToSelection(m_clipFrame, true);
    m_editor->setBoundingRect(m_pictureRect);
}

void CPictureSettingsPanel::rotate(int quarterTurns) {
    const double pi = 2 * std::acos(0.0);
    m_rotation += quarterTurns * pi / 2;
    while (m_rotation > pi) m_rotation -= 2 * pi;
    while (m_rotation <= -pi) m_rotation += 2 * pi;
    // Turns add up their rounding: snap back onto the quarters.
    if (std::abs(m_rotation) < 0.1) m_rotation = 0;
    if (std::abs(m_rotation - pi / 2) < 0.1) m_rotation = pi / 2;
    if (std::abs(m_rotation - pi) < 0.1) m_rotation = pi;
    if (std::abs(m_rotation + pi / 2) < 0.1) m_rotation = -pi / 2;
    m_editor->Freeze();
    const bool loaded = loadBitmap();
    if (loaded) buildContent(wxRect2DDouble(0, 0, 1, 1));
    m_editor->Thaw();
    m_editor->Refresh(false);
    if (!loaded) {
        m_clipFrame = nullptr;
        showNoLoad();
    }
}

void CPictureSettingsPanel::removeClipping() {
    if (!m_clipFrame) return;
    m_clipFrame->setSize(m_pictureRect.width, m_pictureRect.height);
    m_clipFrame->setCenter(m_pictureRect.x + m_pictureRect.width / 2, m_pictureRect.y + m_pictureRect.height / 2);
    m_editor->updateHandlePositions();
    m_editor->Refresh(false);
}

double CPictureSettingsPanel::getDuration() const {
    if (!m_duration) return 0;
    if (m_duration->GetValue() == m_shownDuration) return m_givenDuration;
    const double value = m_duration->getDouble();
    return std::isfinite(value) ? std::clamp(value, 0.0, kLongestDuration) : 0;
}

bool CPictureSettingsPanel::validateSettings() {
    if (m_duration && getDuration() < 0.1) {
        showMessageBox(localizeWx("med.CPicturePropertiesDialog.CPictureSettingsPanel.invalidDuration.message",
                                  "The display duration can not be zero."),
                       localizeWx("med.CPicturePropertiesDialog.CPictureSettingsPanel.invalidDuration.caption",
                                  "Invalid duration"),
                       wxOK, this);
        return false;
    }
    return true;
}

wxRect2DDouble CPictureSettingsPanel::getVisibleClip() const {
    if (!m_clipFrame || m_pictureRect.width <= 0 || m_pictureRect.height <= 0) return wxRect2DDouble(0, 0, 1, 1);
    const CRectD r = m_clipFrame->getBoundingRect();
    const double W = m_pictureRect.width, H = m_pictureRect.height;
    return wxRect2DDouble(r.x / W, r.y / H, r.width / W, r.height / H);
}

void CPictureSettingsPanel::paint(const graphics::CPaintContext& context) {
    if (!m_clipFrame || !context.dc) return;
    graphics::CEffectScope scope(context.dc);
    graphics::CEffectDC* dc = scope.get();
    if (!dc) return;
    const wxString label = localizeWx("med.CPictureSettingsPanel.visibleClip", "Visible clip");
    const wxColour frame = paletteColour(55, wxColour(255, 200, 0)), text = paletteColour(56, *wxBLACK);
    if (const auto skin = skinManager())
        if (skin->getFont(15).IsOk()) dc->SetFont(skin->getFont(15));
    const CRectD r = CMatrixD::transformRect(context.matrix, m_clipFrame->getBoundingRect());
    const CRectD picture = CMatrixD::transformRect(context.matrix, m_pictureRect);
    const wxSize extent = dc->GetTextExtent(label);
    const int boxW = extent.x + 10, boxH = extent.y + 6;
    const int left = int(r.x), top = int(r.y), right = int(r.x + r.width), bottom = int(r.y + r.height);
    dc->SetBrush(wxBrush(frame, wxBRUSHSTYLE_SOLID));
    dc->SetPen(wxPen(frame, 1, wxPENSTYLE_SOLID));
    dc->DrawRectangle(right - boxW, bottom - boxH, boxW, boxH);
    dc->SetTextForeground(text);
    dc->DrawText(label, right - boxW + 5, bottom - boxH + 3);
    dc->SetBrush(*wxTRANSPARENT_BRUSH);
    dc->DrawRectangle(left, top, right - left, bottom - top);
    if (!(m_clipFrame->getFlags() & 0x1)) return;
    auto gc = graphics::createEffectGraphicsContext(*dc);
    if (!gc->getContext()) return;
    gc->SetBrush(wxBrush(wxColour(0, 0, 0, 140), wxBRUSHSTYLE_SOLID));
    gc->SetPen(*wxTRANSPARENT_PEN);
    const int pl = int(picture.x), pt = int(picture.y), pr = int(picture.x + picture.width),
              pb = int(picture.y + picture.height);
    drawNonEmptyRectangle(*gc, {pl, pt}, {pr, top});
    drawNonEmptyRectangle(*gc, {pl, bottom}, {pr, pb});
    drawNonEmptyRectangle(*gc, {pl, top}, {left, bottom});
    drawNonEmptyRectangle(*gc, {right, top}, {pr, bottom});
}

}  // namespace med
