// The main window's neighbours as far as it drives them, until their issues build them:
// the editing canvas. It keeps the state the window sets and reads.
#pragma once

#include <cstdio>
#include <algorithm>
#include <functional>
#include <vector>

#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>

#include "graphics/GraphicContainer.h"
#include "graphics/components/Editor.h"
#include "graphics/components/ModalFrame.h"
#include "med/ProjectParts.h"
#include "med/SlideDuration.h"
#include "med/TracklistWriter.h"
#include "med/GuiThread.h"
#include "med/TimelineItems.h"
#include "med/MoviediscStatusFrame.h"
#include "med/NewProjectWizardResult.h"
#include "vesk/win32/MainThreadRunner.h"


namespace med {


// The editing canvas: what it shows at its position and the tools it offers.
class CSlideshowVideoEditorPanelEditor : public wxPanel {
public:
    explicit CSlideshowVideoEditorPanelEditor(wxWindow* parent) : wxPanel(parent, wxID_ANY) {}
    void setItems(const std::vector<vesk::P<CDynamicRowListBoxRowItem>>& items) { m_items = items; }
    const std::vector<vesk::P<CDynamicRowListBoxRowItem>>& getItems() const { return m_items; }
    // Negative times are clamped, so -2.5 is kept as 0. The counter rises on every call, even when
    // the position stays the same, so it counts calls and not moves.
    void setPosition(double seconds) { m_position = std::max(0.0, seconds), ++m_positionSets; }
    double getPosition() const { return m_position; }
    void setOverlay(const vesk::P<graphics::CGraphicDocument>& overlay) { m_overlay = overlay; }
    const vesk::P<graphics::CGraphicDocument>& getOverlay() const { return m_overlay; }
    // Null removes the icon by storing an invalid bitmap, which is what hasTransitionIndicator()
    // tests. Otherwise the panel keeps its own wxBitmap object, and the caller's pointer is not
    // needed after the call.
    void setTransitionIndicator(const wxBitmap* icon) { m_indicator = icon ? *icon : wxNullBitmap; }
    bool hasTransitionIndicator() const { return m_indicator.IsOk(); }
    // Null has the same effect as showEmptyPicture().
    void showFrame(const wxImage* frame) { m_frame = frame ? *frame : wxNullImage; }
    // Empties the item list only; the frame, overlay and position keep their values.
    void preparePage(const wxImage*) { m_items.clear(); }
    void showEmptyPicture() { m_frame = wxNullImage; }
    // Replaces all five settings together, so a caller that changes one has to pass the other four
    // again.
    void setBackground(bool enabled, bool shadows, bool automatic, const wxColour& colour, bool staticBackground) {
        m_backgroundOn = enabled, m_shadows = shadows, m_automatic = automatic, m_colour = colour,
        m_static = staticBackground;
    }
    bool getBackgroundOn() const { return m_backgroundOn; }
    void setEditVisible(bool on) { m_edit = on; }
    void setSpareToolVisible(bool on) { m_spare = on; }
    void setRotateButtonsVisible(bool on) { m_rotate = on; }
    // One hidden tool is enough for false; the save-as-theme switch does not count here.
    bool arePictureToolsVisible() const { return m_edit && m_spare && m_rotate; }
    void setSaveViewAsThemeVisible(bool on) { m_saveTheme = on; }
    void setReadOnly(bool on) { m_readOnly = on; }
    bool isReadOnly() const { return m_readOnly; }
    int getPositionSetCount() const { return m_positionSets; }
    // The graphic editor over the picture; made on first use here.
    graphics::components::CEditor* getEditor() {
        if (!m_editor) {
            // The editor is a child window of this panel, so wxWidgets destroys it along with the
            // panel and callers must not delete it. Later calls return the same object.
            m_editor = new graphics::components::CEditor(this, wxID_ANY, wxDefaultPosition, wxDefaultSize);
            auto* sizer = new wxBoxSizer(wxVERTICAL);
            sizer->Add(m_editor, 1, wxEXPAND);
            SetSizer(sizer);
            // The panel may already have its final size, and then no size event would follow to
            // place the new child. Laying out here gives the editor the whole area at once.
            Layout();
        }
        return m_editor;
    }
    void clearSelection() {
        // Before the first getEditor() call there is nothing selected, and testing the pointer
        // directly keeps this call from creating an editor.
        if (!m_editor) return;
        m_editor->clearSelection(true);
        m_editor->notifySelectionChanged();
    }
    bool isSaveViewAsThemeVisible() const { return m_saveTheme; }

private:
    std::vector<vesk::P<CDynamicRowListBoxRowItem>> m_items;
    double m_position = 0;
    vesk::P<graphics::CGraphicDocument> m_overlay;
    wxBitmap m_indicator;
    wxImage m_frame;
    bool m_backgroundOn = false, m_shadows = false, m_automatic = true, m_static = false;
    wxColour m_colour;
    // The canvas starts with its tools hidden and read-only until the setters say otherwise.
    bool m_edit = false, m_spare = false, m_rotate = false, m_saveTheme = false, m_readOnly = true;
    int m_positionSets = 0;
    graphics::components::CEditor* m_editor = nullptr;
};

}  // namespace med
