/*
 * Dresses buttons with pictures, colours and labels taken from the global skin manager. Bitmap
 * buttons get one picture per state, where 0 is normal, 1 hover, 3 pressed and 4 disabled; the
 * toggle adds 5 to these for its second face. The layout functions set a button's size around its
 * pictures, inside Freeze and Thaw, because a new bitmap can change the control's size. Screen
 * buttons get fills and, for the new-element column, explicit positions.
 */
#include "med/controls/SkinnedButtons.h"

#include <algorithm>
#include <cmath>

#include <wx/dcclient.h>

#include "med/services/Helpers.h"
#include "med/services/SkinManager.h"

namespace med {

namespace {

vesk::P<CSkinManager> skin() { return vesk::getGlobal<CSkinManager>(); }

// A skin without the colour gives black rather than a failed layout.
wxColour paletteColour(int index) {
    try {
        if (vesk::P<CSkinManager> manager = skin()) return manager->getColour(index);
    } catch (const vesk::CException&) {
    }
    return *wxBLACK;
}

}  // namespace

void setSkinnedButtonBitmaps(CDivadAvidavBitmapButton* button, const wxString& normal, const wxString& hover,
                             const wxString& pressed, const wxString& disabled, const wxPoint& offset1,
                             const wxPoint& offset2, const wxColour& background) {
    const std::pair<int, const wxString*> states[] = {{0, &normal}, {1, &hover}, {3, &pressed}, {4, &disabled}};
    for (const auto& [state, name] : states) button->setStateSkinBitmap(state, skin()->getBitmap(*name), offset1, offset2);
    button->setStateBackground(0, background);
}

void layoutSkinnedButton(CDivadAvidavBitmapButton* button, const wxString& text, const wxString& normal,
                         const wxString& hover, const wxString& pressed, const wxString& disabled,
                         const wxPoint& offset1, const wxPoint& offset2, const wxSize& size, const wxColour& background) {
    if (!button) return;
    button->Freeze();
    button->SetMinSize(scaleSizeForDpi(size));
    button->setStateLabel(0, text);
    button->SetLabel(wxString());
    setSkinnedButtonBitmaps(button, normal, hover, pressed, disabled, offset1, offset2, background);
    // The control sizes itself to a new bitmap: the designed size comes last.
    button->SetMinSize(scaleSizeForDpi(size));
    button->Thaw();
}

void layoutFixedSkinnedButton(CDivadAvidavBitmapButton* button, const wxString& text, const wxString& normal,
                              const wxString& hover, const wxString& pressed, const wxString& disabled,
                              const wxPoint& offset1, const wxPoint& offset2, const wxSize& size, const wxColour& colour,
                              const wxColour& colour2) {
    if (!button) return;
    button->Freeze();
    button->SetMinSize(size);
    // Equal minimum and maximum keep a sizer from stretching or shrinking the button. Both are set
    // again after the pictures, since the control sizes itself to a new bitmap.
    button->SetMaxSize(size);
    button->setStateLabel(0, text);
    button->SetLabel(wxString());
    SMargins margins;
    // The first offset gives the left and top margins, the second the right and bottom ones: (4,
    // 6) and (8, 10) become left 4, top 6, right 8, bottom 10.
    margins.left = offset1.x, margins.top = offset1.y, margins.right = offset2.x, margins.bottom = offset2.y;
    const std::pair<int, const wxString*> states[] = {{0, &normal}, {1, &hover}, {3, &pressed}, {4, &disabled}};
    for (const auto& [state, name] : states)
        button->setStateSkinBitmap(state, skin()->loadBitmap(*name, false, false, size, margins, &colour));
    button->setStateBackground(0, colour, colour2, 2);
    button->SetMinSize(size);
    button->SetMaxSize(size);
    button->Thaw();
}

vesk::P<CSkinManagerBitmap> fitSkinBitmap(const wxBitmap& bitmap, const wxSize& size) {
    const wxSize fitted = fitSize(size, bitmap.GetSize());
    wxImage image = bitmap.ConvertToImage();
    // A box of 44 x 44 turns an 88 x 44 picture into 44 x 22. Each side stays at least 1, since a
    // very long, thin picture could otherwise reach 0, which Rescale does not accept.
    const int w = std::max(1, int(fitted.x + 0.5)), h = std::max(1, int(fitted.y + 0.5));
    if (image.IsOk()) image.Rescale(w, h, wxIMAGE_QUALITY_HIGH);
    // A bitmap that gives no usable image is wrapped unscaled. The size passed along is the
    // bitmap's own, from before the scaling.
    return vesk::create<CSkinManagerBitmap>(image.IsOk() ? wxBitmap(image, 32) : bitmap, bitmap.GetSize(), true);
}

void createPlayStopToggleButton(CDivadAvidavBitmapToggleButton* button) {
    if (!button) return;
    button->Freeze();
    button->SetValue(false);
    button->SetLabel(wxString());
    button->setStateLabel(0, localizeWx("med.CPlayStopToggleButton.Play", "Play"));
    button->setStateLabel(5, localizeWx("med.CPlayStopToggleButton.Stop", "Stop"));
    // The normal play picture sets the size for all eight faces, so that play and stop share one
    // size; without it 44 x 44 is used.
    const vesk::P<CSkinManagerBitmap> play = skin()->getBitmap("44x44_button_play_normal.png");
    const wxSize size = play ? play->getBitmap().GetSize() : wxSize(44, 44);
    button->SetMinSize(size);
    const std::pair<int, const char*> states[] = {
        {0, "44x44_button_play_normal.png"}, {1, "44x44_button_play_hover.png"},   {3, "44x44_button_play_pressed.png"},
        {4, "44x44_button_play_disabled.png"}, {5, "44x44_button_stop_normal.png"}, {6, "44x44_button_stop_hover.png"},
        {8, "44x44_button_stop_pressed.png"},  {9, "44x44_button_stop_disabled.png"}};
    for (const auto& [state, name] : states) {
        vesk::P<CSkinManagerBitmap> natural = skin()->loadBitmap(name);
        if (natural) button->setStateSkinBitmap(state, fitSkinBitmap(natural->getBitmap(), size));
        // The face has no icon: its text stands in the middle, not against the face's left edge.
        button->setStateIconAlignment(state, wxALIGN_CENTER);
    }
    // A text longer than the face is wide ("Abspielen") widens the button rather than breaking the word;
    // set after the faces, which size the button to themselves.
    wxSize shown = size;
    {
        // Both labels are measured in the button's own font and the wider one decides, so the
        // button fits either state. At a scale of 1, a text 60 pixels wide asks for 76, while one
        // of 20 leaves a 44 pixel face as it is.
        wxClientDC dc(button);
        dc.SetFont(button->GetFont());
        for (const wxString& text : {localizeWx("med.CPlayStopToggleButton.Play", "Play"),
                                     localizeWx("med.CPlayStopToggleButton.Stop", "Stop")})
            shown.x = std::max(shown.x, dc.GetTextExtent(text).x + scaleForDpi(16));
    }
    button->SetMinSize(shown);
    button->Thaw();
}

void addNewElementButtons(wxWindow* editor, graphics::components::CGraphicScreenControls* container) {
    if (!container) return;
    const struct {
        int id;
        const char* bitmap;
        const char* key;
        const char* english;
    } buttons[] = {{6205, "TextButton.png", "med.CSlideshowVideoEditorPanelEditor.newtext", "New text"},
                   {6206, "Imagebutton.png", "med.CSlideshowVideoEditorPanelEditor.newimage", "New image"},
                   {6207, "Shapebutton.png", "med.CSlideshowVideoEditorPanelEditor.newshape", "New shape"}};
    double top = 0;
    const wxColour fill = paletteColour(10);
    for (const auto& b : buttons) {
        auto button = vesk::create<graphics::components::CGraphicScreenButton>(editor, b.id, 3);
        button->setFill(graphics::CColourFill(fill, fill, 0), 1.5);
        const int side = scaleForDpi(48);
        if (vesk::P<CSkinManagerBitmap> icon = skin()->loadBitmap(b.bitmap, false, false, wxSize(side, side)))
            button->setImage(icon->getBitmap());
        button->setLayout(1);
        button->setLabel(localizeWx(b.key, b.english));
        const int width = scaleForDpi(80);
        // Fitting to the label needs a window to measure with. Without one the button gets a fixed
        // size, 80 x 72 before DPI scaling: the icon's side of 48 plus 24.
        if (editor) {
            button->fitToContent(editor, width, -1);
        } else {
            button->setSize(width, side + scaleForDpi(24));
        }
        button->setActiveAlpha(255);
        button->setAnchors(5);
        const graphics::CPointD size = button->getSize();
        // The position is given by the centre, so half the size is added to reach a left edge of 4
        // and the running top. The size must be final here. Buttons 72 high get centres at 36, 113
        // and 190.
        button->setCenter(4 + size.x / 2, top + size.y / 2);
        top += size.y + 5;
        container->addElement(button);
    }
}

void styleScreenButton(graphics::components::CGraphicScreenButton* button) {
    if (!button) return;
    // Each colour is looked up on its own, so one missing from the skin turns black without
    // affecting the others.
    button->setFill(graphics::CColourFill(paletteColour(66), paletteColour(67), 0), 1.2);
    button->setTextColour(paletteColour(68));
    button->setPen(wxPen(paletteColour(69), 1, wxPENSTYLE_SOLID));
}

}  // namespace med
