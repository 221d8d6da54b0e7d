// The panel of the main window that shows the picture of the selected time line items at a position and,
// for a clip, searches it for the next or previous scene cut on a thread of its own (Escape aborts).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <wx/panel.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include "graphics/GraphicContainer.h"
#include "graphics/components/View.h"
#include "med/media/VideoCutDetector.h"
#include "med/controls/DynamicRowListBox.h"

namespace med {

// The picture the items show at a time (a picture at its place in its movement, a clip's frame), or null;
// the caller owns it.
wxBitmap* renderItemsPicture(const std::vector<CDynamicRowListBox::ItemP>& items, double time,
                             const wxImage* background, bool backgroundEnabled, bool automaticColour,
                             bool castShadows, const wxColour& backgroundColour, int staticBackground);

class CVideoEditorPanel : public wxPanel,
                          public IVideoCutDetectorProgressListener,
                          public IVideoCutDetectorFinishListener {
public:
    static constexpr int kFrameTimerId = 6343;
    using ItemList = std::vector<CDynamicRowListBox::ItemP>;

    explicit CVideoEditorPanel(wxWindow* parent, wxWindowID id = wxID_ANY);
    // Without a view of its own: the canvas gives its editor as the view.
    CVideoEditorPanel(wxWindow* parent, wxWindowID id, bool makeView);
    ~CVideoEditorPanel() override;

    void setItems(const ItemList& items) { m_items = items; }
    ItemList getItems() const { return m_items; }
    double getPosition() const { return m_position; }
    // Drops a frame a search left and shows the time (never below 0).
    void setPosition(double seconds);
    void setBackgroundEnabled(bool on) { m_backgroundEnabled = on; }
    void setCastShadows(bool on) { m_castShadows = on; }
    void setColours(bool automatic, const wxColour& colour, int staticBackground);
    virtual void setBackgroundImage(const wxImage* image);
    const wxImage* getBackgroundImage() const { return m_background.get(); }
    // New elements over the picture: the plain panel has none.
    virtual vesk::P<graphics::CGraphicElement> addNewText() { return nullptr; }
    virtual vesk::P<graphics::CGraphicElement> addNewImage() { return nullptr; }
    virtual vesk::P<graphics::CGraphicElement> addNewShape() { return nullptr; }
    void setPositionListener(std::function<void(double)> listener) { m_positionListener = std::move(listener); }
    // 160 wide and as high as the display system's aspect asks.
    graphics::CRectD getThumbnailRect() const;
    graphics::components::CView* getView() const { return m_view; }

    // Nothing happens unless the last item is a clip.
    void findNextCut() { startCutSearch(true); }
    void findPreviousCut() { startCutSearch(false); }
    void abortCutSearch();
    bool isSearching() const { return m_running->isSet(); }

    virtual void preparePage(const vesk::P<graphics::CGraphicContainer>& document);
    // The document (null: a new empty one) over the background.
    virtual void showDocument(const vesk::P<graphics::CGraphicContainer>& document);
    virtual void showFrame(const wxBitmap* bitmap);
    virtual void requestRefresh() { refresh(); }
    virtual void onControlsCreated(graphics::components::CGraphicScreenControls*) {}
    virtual void refresh();

    void onProgress(CVideoCutDetector* detector, double time, const std::vector<unsigned char>& rgb, int width,
                    int height) override;
    void onCutFound(double time) override;
    bool ProcessEvent(wxEvent& event) override;

protected:
    void setView(graphics::components::CView* view) { m_view = view; }

private:
    void startCutSearch(bool forward);
    void onFrameTimer(wxTimerEvent& event);
    void dropPendingFrame();

    graphics::components::CView* m_view = nullptr;
    ItemList m_items;
    double m_position = 0.0;
    std::unique_ptr<wxImage> m_background;
    std::function<void(double)> m_positionListener;
    vesk::P<vesk::ISignal> m_running, m_abort;
    bool m_castShadows = false, m_backgroundEnabled = false, m_automaticColour = true;
    wxColour m_backgroundColour = *wxBLACK;
    int m_staticBackground = 0;
    wxCriticalSection m_frameLock;
    // The frame the search reported last, as bytes: the search thread never makes a bitmap.
    struct SPendingFrame {
        std::vector<unsigned char> rgb;
        int width = 0, height = 0;
    };
    std::unique_ptr<SPendingFrame> m_pendingFrame;
    wxTimer m_frameTimer;
    vesk::P<graphics::components::CGraphicScreenControls> m_screenControls;
};

}  // namespace med
