// The Ken Burns editor: the picture on a canvas of the movie's aspect ratio with a green start frame and
// a red end frame to move and resize, an arrow joining their centres, canvas buttons to swap them, make
// them the same size and keep the movement as a template, the template list, and a preview that plays
// the picture with the movement.
#pragma once

#include <functional>
#include <memory>

#include <wx/dialog.h>
#include <wx/filename.h>

#include "graphics/GraphicElement.h"
#include "graphics/components/Editor.h"
#include "med/controls/EditorPainter.h"
#include "med/project/KenBurnsParams.h"
#include "med/effects/SlideshowPreviewWriter.h"
#include "med/project/TracklistWriter.h"
#include "moviedisc/wx/preview/OverlayPreviewPanel.h"

class wxListEvent;
class wxUpdateUIEvent;

namespace graphics {
class TEffectGraphicsContext;
class CGraphicDocument;
namespace components {
class CGraphicScreenButton;
}
}  // namespace graphics

namespace med {

class CKenBurnsEffectList;

// A screen button of the canvas with its label; the owner receives its clicks as button events.
vesk::P<graphics::components::CGraphicScreenButton> makeGraphicScreenButton(wxWindow* owner, int id,
                                                                            const wxString& label);
// Draws the rectangle between two corners in the context's pen and brush unless it has no area.
void drawNonEmptyRectangle(graphics::TEffectGraphicsContext& context, const wxPoint& a, const wxPoint& b);

// What one repaint of the editor's frames draws: both frames with their labels (the selected one last,
// with the canvas outside it darkened) and the arrow joining their centres, all in canvas units seen
// through the paint context's matrix.
struct SKenBurnsFrames {
    graphics::CRectD canvas, start, end;
    int selected = 0;  // 1 the start frame, 2 the end frame
    wxString startLabel, endLabel;
};
void paintKenBurnsFrames(const graphics::CPaintContext& context, const SKenBurnsFrames& frames,
                         graphics::CGraphicArrow& arrow);

// A frame of the Ken Burns editors.
class CKenBurnsFrameElement : public graphics::CGraphicDummy {
public:
    explicit CKenBurnsFrameElement(double aspect) : m_aspect(aspect > 0 ? aspect : 16.0 / 9.0) {}
    // A frame keeps the movie's aspect ratio: the height follows the width.
    void setSize(double width, double height) override;
    double getAspect() const { return m_aspect; }

private:
    double m_aspect;
};

// What the frame editor asks of the window that holds its two frames on a canvas.
class IKenBurnsFrames {
public:
    virtual ~IKenBurnsFrames() = default;
    virtual vesk::P<CKenBurnsFrameElement> getStartElement() const = 0;
    virtual vesk::P<CKenBurnsFrameElement> getEndElement() const = 0;
    virtual double getCanvasWidth() const = 0;
    virtual double getCanvasHeight() const = 0;
};

class CKenBurnsDialog : public wxDialog,
                        public moviedisc::wx::preview::IWXMoviePlayerListener,
                        public IEditorPainterListener,
                        public IKenBurnsFrames {
public:
    static constexpr int kEffectListId = 6579, kSwapId = 6580, kSameSizeId = 6581, kAddTemplateId = 6582;

    using CKenBurnsElement = CKenBurnsFrameElement;

    class CKenBurnsEditor : public graphics::components::CEditor {
    public:
        CKenBurnsEditor(wxWindow* parent, IKenBurnsFrames* frames);
        // The inner of two nested frames can always be grabbed.
        vesk::P<graphics::CGraphicElement> hitTest(double x, double y, const graphics::CPaintContext& context,
                                                   int mask) override;
        // 1 while a frame is moved, 2 while one is resized at a corner.
        int getDragKind() const { return m_dragKind; }

    protected:
        // The pointer selects a frame, moves it, or resizes it at a corner; screen buttons click.
        void onElementButtonDown(wxMouseEvent& event, graphics::CGraphicElement* hit) override;
        void onElementMotion(wxMouseEvent& event, graphics::CGraphicElement* hit) override;
        void onElementButtonUp(wxMouseEvent& event, graphics::CGraphicElement* hit) override;

    private:
        graphics::CPointD toDocument(const wxMouseEvent& event) const;
        void endPointerDrag();

        IKenBurnsFrames* m_dialog;
        int m_dragKind = 0;
        vesk::P<CKenBurnsElement> m_dragged;
        graphics::CPointD m_anchor;  // the fixed corner (resize) or the grip's offset from the centre (move)
        int m_cornerX = 1, m_cornerY = 1;
        graphics::CGraphicElement* m_pressedControl = nullptr;
    };

    class CInitDocumentResult : public vesk::CObject {
    public:
        CInitDocumentResult(vesk::P<CKenBurnsElement> element, graphics::components::CEditor* editor)
            : m_element(std::move(element)), m_editor(editor) {}
        const vesk::P<CKenBurnsElement>& getElement() const { return m_element; }
        graphics::components::CEditor* getEditor() const { return m_editor; }

    private:
        vesk::P<CKenBurnsElement> m_element;
        graphics::components::CEditor* m_editor;
    };

    using WriterFactory = std::function<vesk::P<IPreviewTracklistWriter>()>;

    explicit CKenBurnsDialog(wxWindow* parent);
    ~CKenBurnsDialog() override;

    // Shows the picture's movement for editing; on OK the frames go into params (its kind stays).
    bool editKenBurns(const wxFileName& file, double duration, double rotation, double aspect, CKenBurnsParams& params);

    // The slideshow writers the live preview describes the picture with; without one nothing plays.
    static void setPreviewWriterFactory(WriterFactory factory);
    // A writer from that factory; null without one.
    static vesk::P<IPreviewTracklistWriter> makePreviewWriter();

    // IWXMoviePlayerListener
    void onPosition(moviedisc::wx::preview::CwxPreviewPanel*, double, double) override {}
    void onPlayRequest(moviedisc::wx::preview::CwxPreviewPanel* panel) override;
    // IEditorPainterListener
    void paint(const graphics::CPaintContext& context) override;

    // ---- what the handlers do, and what tests read
    void placeStartFrame(double x, double y, double z) { placeFrame(m_start, x, y, z); }
    void placeEndFrame(double x, double y, double z) { placeFrame(m_end, x, y, z); }
    void storeFrames(CKenBurnsParams& params) const;
    void swapFrames();
    void makeSameSize();
    void addToTemplates();
    void applyTemplate(int row);
    // The frames' rectangles in canvas units (empty before editKenBurns).
    graphics::CRectD getStartRect() const { return rectOf(m_start); }
    graphics::CRectD getEndRect() const { return rectOf(m_end); }
    double getCanvasWidth() const override { return m_width; }
    double getCanvasHeight() const override { return m_height; }
    CKenBurnsEditor* getEditor() const { return m_editor; }
    CKenBurnsEffectList* getEffectList() const { return m_effectList; }
    moviedisc::wx::preview::CwxOverlayPreviewPanel* getPreviewPanel() const { return m_preview; }
    const vesk::P<graphics::CGraphicArrow>& getArrow() const { return m_arrow; }
    vesk::P<CKenBurnsElement> getStartElement() const override { return m_start ? m_start->getElement() : nullptr; }
    vesk::P<CKenBurnsElement> getEndElement() const override { return m_end ? m_end->getElement() : nullptr; }
    // The first selected row of the template list, -1 when none.
    int getSelectedTemplate() const;
    // Builds the two track lists of the live preview; false without a writer.
    bool buildPreview(wxString& video, wxString& audio);

private:
    vesk::P<CInitDocumentResult> prepareFrame();
    void placeFrame(const vesk::P<CInitDocumentResult>& frame, double x, double y, double z);
    graphics::CRectD rectOf(const vesk::P<CInitDocumentResult>& frame) const;
    void refreshEditor();
    void makeEditor(wxWindow* panel);

    void onOk(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onHelp(wxCommandEvent& event);
    void onTemplateActivated(wxListEvent& event);
    void onUpdateDelete(wxUpdateUIEvent& event);
    void onDelete(wxCommandEvent& event);
    void onCanvasButton(wxCommandEvent& event);
    void onEditorChanged(graphics::components::CNotifyEvent& event);

    vesk::P<CInitDocumentResult> m_start;
    vesk::P<CInitDocumentResult> m_end;
    vesk::P<graphics::CGraphicArrow> m_arrow;
    CKenBurnsEffectList* m_effectList = nullptr;
    double m_aspect = 16.0 / 9.0;
    double m_duration = 10;
    std::unique_ptr<wxBitmap> m_bitmap;
    wxFileName m_file;
    double m_rotation = 0;
    moviedisc::wx::preview::CwxOverlayPreviewPanel* m_preview = nullptr;
    CKenBurnsEditor* m_editor = nullptr;
    vesk::P<CEditorPainter> m_painter;
    vesk::P<graphics::CGraphicDocument> m_document;
    double m_width = 600, m_height = 0;
};

}  // namespace med
