// Bitmap buttons painted on the timeline's own surface in its bottom right corner (the zoom buttons),
// with the group that lays them out, tracks the one under the pointer and turns a click into a command.
#pragma once

#include <vector>

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/event.h>

#include "vesk/Object.h"

namespace med {

class ITrackListBoxHost;

class ITrackListBoxButtonControl : public virtual vesk::IBase {
public:
    virtual void setRect(const wxRect& rect) = 0;
    virtual wxRect getRect() = 0;
    virtual bool hitTest(const wxPoint& point) = 0;
    virtual void draw(wxDC& dc) = 0;
    virtual void drawHighlighted(wxDC& dc) = 0;
    virtual wxSize getSize() = 0;
    virtual void click() = 0;
};

class CTrackListBoxButton : public vesk::CObject, public virtual ITrackListBoxButtonControl {
public:
    CTrackListBoxButton(wxEvtHandler* eventHandler, int commandId, const wxBitmap& bitmap,
                        const wxBitmap& highlightBitmap);

    void setRect(const wxRect& rect) override { m_rect = rect; }
    wxRect getRect() override { return m_rect; }
    bool hitTest(const wxPoint& point) override;
    void draw(wxDC& dc) override;
    void drawHighlighted(wxDC& dc) override;
    wxSize getSize() override { return m_bitmap.GetSize(); }
    void click() override;

private:
    wxEvtHandler* m_eventHandler;
    int32_t m_commandId;
    wxBitmap m_bitmap;
    wxBitmap m_highlightBitmap;
    wxRect m_rect{0, 0, 0, 0};
};

class CTrackListBoxButtonControls : public vesk::CObject {
public:
    explicit CTrackListBoxButtonControls(ITrackListBoxHost* trackList) : m_trackList(trackList) {}

    void addButton(const vesk::P<ITrackListBoxButtonControl>& button) { m_buttons.push_back(button); }
    void layout(const wxSize& size);
    void draw(wxDC& dc);
    // True when the pointer is on a button; repaints the track list in every case.
    bool updateHover(const wxPoint& point);
    void click(const wxPoint& point);

    const std::vector<vesk::P<ITrackListBoxButtonControl>>& getButtons() const { return m_buttons; }
    ITrackListBoxButtonControl* getHovered() const { return m_hovered.get(); }

private:
    ITrackListBoxHost* m_trackList;
    std::vector<vesk::P<ITrackListBoxButtonControl>> m_buttons;
    int32_t m_spacing = 0;
    vesk::P<ITrackListBoxButtonControl> m_hovered;
};

}  // namespace med
