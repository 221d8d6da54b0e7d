// The first page of the picture properties dialog: the picture as the item shows it with a frame for
// its visible clip, its display duration and the quarter-turn buttons.
#pragma once

#include <memory>

#include <wx/filename.h>
#include <wx/geometry.h>
#include <wx/panel.h>

#include "graphics/GraphicElement.h"
#include "graphics/components/Editor.h"
#include "med/controls/EditorPainter.h"

namespace common::components::wx {
class CNumericTextCtrl;
}

namespace med {

class CTrackListBoxPictureItem;

class CPictureSettingsPanel : public wxPanel, public IEditorPainterListener {
public:
    explicit CPictureSettingsPanel(wxWindow* parent);
    ~CPictureSettingsPanel() override;

    // Shows the item's picture, duration, rotation and visible clip.
    void loadPicture(CTrackListBoxPictureItem* item);
    // False, after telling the user, for a duration under 0.1 s.
    bool validateSettings();
    double getDuration() const;
    double getRotation() const { return m_rotation; }
    // Fractions (x, y, width, height) of the picture as shown; the whole picture without a frame.
    wxRect2DDouble getVisibleClip() const;

    // The rotate buttons: a quarter turn left (+1) or right (-1), which shows the whole picture again.
    void rotate(int quarterTurns);
    // The whole picture as the visible clip.
    void removeClipping();

    // IEditorPainterListener: the clip's frame with its label and the picture outside it darkened.
    void paint(const graphics::CPaintContext& context) override;

    graphics::components::CEditor* getEditor() const { return m_editor; }
    const vesk::P<graphics::CGraphicDummy>& getClipFrame() const { return m_clipFrame; }
    const graphics::CRectD& getPictureRect() const { return m_pictureRect; }
    int getPictureLoadCount() const { return m_loads; }

private:
    bool loadBitmap();
    void buildContent(const wxRect2DDouble& clip);
    void showNoLoad();

    graphics::components::CEditor* m_editor = nullptr;
    vesk::P<CEditorPainter> m_painter;
    vesk::P<graphics::CGraphicDummy> m_clipFrame;
    common::components::wx::CNumericTextCtrl* m_duration = nullptr;
    double m_aspect = 16.0 / 9.0;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxFileName m_file;
    graphics::CRectD m_pictureRect;
    double m_rotation = 0;
    // The duration as given and as shown: text left alone gives back the value itself.
    double m_givenDuration = 0;
    wxString m_shownDuration;
    int m_loads = 0;
};

}  // namespace med
