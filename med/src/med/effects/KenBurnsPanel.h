// The Ken Burns page of the picture properties dialog: the picture as the item shows it on a canvas of
// the movie's aspect ratio, the start and end frames of the movement to move and resize, the template
// list, and a looping preview that replaces the frames while it plays.
#pragma once

#include <memory>
#include <vector>

#include <wx/filename.h>
#include <wx/geometry.h>
#include <wx/panel.h>

#include "med/controls/MoviePlayerCallbackEvent.h"
#include "med/effects/KenBurnsDialog.h"

class wxListEvent;
class wxUpdateUIEvent;

namespace med {

class CDivadAvidavBitmapToggleButton;

class CKenBurnsPanel : public wxPanel,
                       public moviedisc::wx::preview::IWXMoviePlayerListener,
                       public IEditorPainterListener,
                       public IKenBurnsFrames {
public:
    static constexpr int kEffectListId = 6579, kSwapId = 6580, kSameSizeId = 6581, kAddTemplateId = 6582;
    using CKenBurnsElement = CKenBurnsFrameElement;
    using CKenBurnsEditor = CKenBurnsDialog::CKenBurnsEditor;
    using CInitDocumentResult = CKenBurnsDialog::CInitDocumentResult;

    explicit CKenBurnsPanel(wxWindow* parent);
    ~CKenBurnsPanel() override;

    // Prepares the canvas and places the frames from the parameters.
    void setPicture(const wxFileName& file, const CKenBurnsParams& params);
    // Loads the picture as the item will show it; the same clip and rotation load nothing again.
    void setPictureSettings(const wxRect2DDouble& clip, double duration, double rotation);
    // The frames as parameters of the current kind; all zeros while the kind is none.
    vesk::P<CKenBurnsParams> getKenBurnsParams() const;
    void stopPreview();

    // IWXMoviePlayerListener: the report may come from the playback thread.
    void onPosition(moviedisc::wx::preview::CwxPreviewPanel* panel, double position, double duration) override;
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) override;
    // IEditorPainterListener
    void paint(const graphics::CPaintContext& context) override;
    // IKenBurnsFrames
    vesk::P<CKenBurnsElement> getStartElement() const override { return m_start ? m_start->getElement() : nullptr; }
    vesk::P<CKenBurnsElement> getEndElement() const override { return m_end ? m_end->getElement() : nullptr; }
    double getCanvasWidth() const override { return m_width; }
    double getCanvasHeight() const override { return m_height; }

    // The player's reports arrive here as events of id 6577.
    bool ProcessEvent(wxEvent& event) override;

    // ---- what the handlers do, and what tests read
    void placeStartFrame(double x, double y, double z) { placeFrame(m_start, x, y, z); }
    void placeEndFrame(double x, double y, double z) { placeFrame(m_end, x, y, z); }
    void swapFrames();
    void makeSameSize();
    void addToTemplates();
    void applyTemplate(int row);
    // Builds the two track lists of the preview; false without a writer or frames.
    bool buildPreview(wxString& video, wxString& audio);
    graphics::CRectD getStartRect() const { return rectOf(m_start); }
    graphics::CRectD getEndRect() const { return rectOf(m_end); }
    int getKind() const { return m_kind; }
    double getPreviewDuration() const { return m_duration; }
    int getPictureLoadCount() const { return m_loads; }
    bool isPreviewShown() const;
    CKenBurnsEditor* getEditor() const { return m_editor; }
    CKenBurnsEffectList* getEffectList() const { return m_effectList; }
    moviedisc::wx::preview::CwxOverlayPreviewPanel* getPreview() const { return m_preview; }
    const std::vector<wxWindow*>& getLockedControls() const { return m_locked; }
    int getSelectedTemplate() const;

private:
    vesk::P<CInitDocumentResult> makeFrame();
    void placeFrame(const vesk::P<CInitDocumentResult>& frame, double x, double y, double z);
    graphics::CRectD rectOf(const vesk::P<CInitDocumentResult>& frame) const;
    void readFrames(CKenBurnsParams& params) const;
    void updateCanvasSize();
    void refreshEditor();

    void onTemplateActivated(wxListEvent& event);
    void onUpdateDelete(wxUpdateUIEvent& event);
    void onDelete(wxCommandEvent& event);
    void onFrameButton(wxCommandEvent& event);
    void onPlayStop(wxCommandEvent& event);
    void onShow(wxShowEvent& event);
    void onEditorChanged(graphics::components::CNotifyEvent& event);

    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    CKenBurnsEditor* m_editor = nullptr;
    CKenBurnsEffectList* m_effectList = nullptr;
    CDivadAvidavBitmapToggleButton* m_playStop = nullptr;
    std::vector<wxWindow*> m_locked;
    std::unique_ptr<CKenBurnsPlayerFollower> m_follower;
    vesk::P<CInitDocumentResult> m_start, m_end;
    vesk::P<graphics::CGraphicArrow> m_arrow;
    vesk::P<CEditorPainter> m_painter;
    vesk::P<graphics::CGraphicDocument> m_document;
    vesk::P<graphics::CGraphicImage> m_pictureElement;
    wxFileName m_file;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxRect2DDouble m_clip;
    bool m_hasClip = false;
    double m_rotation = 0;
    double m_duration = 10;
    double m_aspect = 16.0 / 9.0;
    double m_width = 800, m_height = 450;
    int m_kind = 0;
    int m_loads = 0;
};

}  // namespace med
