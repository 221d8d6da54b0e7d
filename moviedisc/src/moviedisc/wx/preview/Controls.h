// The skinned controls the preview draws over its picture, and the layer that holds them.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/dc.h>
#include <wx/event.h>
#include <wx/font.h>

#include <cstdint>
#include <vector>

#include "vesk/Object.h"

namespace moviedisc::wx::preview {

// "%0.2d:%0.2d:%0.2d", "%0.2d:%0.2d.%0.3d" and "%0.2d:%0.2d" of a time in seconds.
wxString formatTimeHMS(double seconds);
// By the second format above, 83.5 seconds reads 01:23.500.
wxString formatTimeMSms(double seconds);
wxString formatTimeMS(double seconds);

// A copy whose every alpha byte is at most cap (a picture without alpha gets one first).
wxBitmap capAlpha(const wxBitmap& bitmap, int cap);

// The screen's DPI / 96.
double dpiScale();

// What the overlay knows of a control. Drawing and mouse calls each bring the area along, so a
// control can work out its place from the current panel size on every call. The points must be
// relative to the same origin as that area.
class IControl : public virtual vesk::IBase {
public:
    virtual void setPosition(const double position[2]) = 0;
    virtual void getPosition(double position[2]) = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() = 0;
    virtual wxSize getSize() = 0;
    // The overlay panel passes an alpha from 0 to 255; its "hidden" value of -1 ends the drawing
    // before it gets here.
    virtual void draw(const wxRect& area, wxDC& dc, int alpha) = 0;
    virtual void setEventHandler(wxEvtHandler* handler) = 0;
    virtual wxEvtHandler* getEventHandler() = 0;
    // When the pointer leaves the panel, the overlay is sent the point (-1, -1), so an
    // implementation has to take a point outside its rectangle as the end of a hover.
    virtual bool onMouseMove(const wxRect& area, const wxPoint& point) = 0;
    virtual bool onLeftUp(const wxRect& area, const wxPoint& point) = 0;
    virtual bool onLeftDown(const wxRect& area, const wxPoint& point) = 0;
};

// Clicks and slider values of the controls; id 18999, type wxEVT_NULL.
class CwxControlEvent : public wxEvent {
public:
    // The id and type are the same for every control, so a receiver checks this id, casts to
    // CwxControlEvent and then tells the controls apart by getControlId(), as
    // CwxOverlayPreviewPanel::ProcessEvent does.
    static constexpr int kId = 18999;

    CwxControlEvent(const vesk::P<IControl>& control, int controlId, double value = 0)
        : wxEvent(kId, wxEVT_NULL), m_control(control), m_controlId(controlId), m_value(value) {}
    // wxWidgets clones an event that is queued for later; the copy carries the control, its id and
    // the value, so the handler needs nothing from the original.
    wxEvent* Clone() const override { return new CwxControlEvent(*this); }

    vesk::P<IControl> getControl() const { return m_control; }
    int getControlId() const { return m_controlId; }
    double getValue() const { return m_value; }

private:
    vesk::P<IControl> m_control;
    int m_controlId;
    double m_value;
};

// Keeps the state common to the controls: position, visibility and event handler. Size, drawing
// and pointer movement stay with the subclasses, and a control that does not react to buttons
// inherits the two handlers that return false.
class CBaseControl : public vesk::CObject, public virtual IControl {
public:
    // Stored as given, without clamping; what the numbers mean is settled only when a rectangle is
    // worked out for an area.
    void setPosition(const double position[2]) override { m_x = position[0], m_y = position[1]; }
    void getPosition(double position[2]) override { position[0] = m_x, position[1] = m_y; }
    void setVisible(bool visible) override { m_visible = visible; }
    bool isVisible() override { return m_visible; }
    void setEventHandler(wxEvtHandler* handler) override { m_handler = handler; }
    wxEvtHandler* getEventHandler() override { return m_handler; }
    bool onLeftUp(const wxRect&, const wxPoint&) override { return false; }
    bool onLeftDown(const wxRect&, const wxPoint&) override { return false; }

    // Where the control sits in an area: fractions centre it on a point and keep it inside the
    // right and bottom edges, values of 1 or more are pixel offsets.
    wxRect getRect(const wxRect& area);
    // Looks at one axis alone, so a position may mix both forms: in {0.5, 40} the x is a fraction
    // and the y a pixel offset.
    static int placeAxis(double value, int areaSize, int size);

protected:
    // A plain pointer that the control does not own; the handler has to outlive the control or be
    // replaced through setEventHandler.
    wxEvtHandler* m_handler = nullptr;
    double m_x = 0;
    double m_y = 0;
    bool m_visible = true;
};

// Shows one of two pictures depending on the pointer, with a timed fade between them. The hover
// flag, the fade flag and the fade's start belong together: a change of hover has to update them
// as one.
class CHoverImageControl : public CBaseControl {
public:
    // Pictures from CSkinManager::getBitmap belong to the skin manager, which deletes them itself,
    // so pass owns as false for those. They must also stay loaded as long as the control can draw.
    CHoverImageControl(wxBitmap* normal, wxBitmap* hover, bool owns, int fadeLength);
    ~CHoverImageControl() override;

    wxSize getSize() override;
    void draw(const wxRect& area, wxDC& dc, int alpha) override;
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;
    void setScaleByDpi(bool on) { m_scaleByDpi = on; }
    bool isHovered() const { return m_hovered; }

protected:
    wxBitmap* m_normal;
    wxBitmap* m_hover;
    bool m_owns;
    bool m_hovered = false;
    bool m_fading = false;
    uint32_t m_fadeStart = 0;
    bool m_scaleByDpi = true;
    int m_fadeLength;
};

class CButtonControl : public CHoverImageControl {
public:
    // The id is what receivers see as the control id of an event; 15 is taken by the overlay panel
    // as its close button.
    CButtonControl(int id, wxBitmap* normal, wxBitmap* hover, wxBitmap* third, bool owns);
    ~CButtonControl() override;

    int getId() const { return m_id; }
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;
    bool onLeftDown(const wxRect& area, const wxPoint& point) override;

private:
    int m_id;
    wxBitmap* m_third;
};

// A picture without any mouse reaction: movement is answered with false here and the button
// handlers come from CBaseControl.
class CStaticImageControl : public CBaseControl {
public:
    // Each size component counts separately: (120, -1) sets the width to 120 and leaves the height
    // to the picture.
    CStaticImageControl(wxBitmap* picture, bool owns, const wxSize& size = wxSize(-1, -1));
    ~CStaticImageControl() override;

    wxSize getSize() override;
    // A negative component keeps the picture's own size.
    void setSize(const wxSize& size) { m_size = size; }
    void draw(const wxRect& area, wxDC& dc, int alpha) override;
    bool onMouseMove(const wxRect&, const wxPoint&) override { return false; }

private:
    wxBitmap* m_picture;
    bool m_owns;
    wxSize m_size;
};

// A horizontal slider built from track pieces and a thumb. It keeps two values apart: the one that
// is set, and the one under the pointer, so that hovering can be reported without moving the
// thumb.
class CSliderControl : public CBaseControl {
public:
    // Held by value: wxBitmap copies share their reference-counted data, so no ownership flag is
    // needed here, unlike in the image controls.
    struct SPictures {
        wxBitmap trackLeft, trackMiddle, trackRight;
        wxBitmap filledLeft, filledMiddle;
        wxBitmap thumb, thumbHover;
    };

    CSliderControl(int id, const SPictures& pictures, int width, double maximum = 1.0);

    wxSize getSize() override;
    void draw(const wxRect& area, wxDC& dc, int alpha) override;
    bool onMouseMove(const wxRect& area, const wxPoint& point) override;
    bool onLeftUp(const wxRect& area, const wxPoint& point) override;
    bool onLeftDown(const wxRect& area, const wxPoint& point) override;

    int getId() const { return m_id; }
    // Only stores the value: no clamping, no event, no redraw, and no regard for a drag in
    // progress. A caller that follows a playing position can ask isDragging() first.
    void setValue(double value) { m_value = value; }
    double getValue() const { return m_value; }
    // The value is not rescaled: 50 of 100 is half way, and after setMaximum(200) the same 50 is a
    // quarter.
    void setMaximum(double maximum) { m_maximum = maximum; }
    double getMaximum() const { return m_maximum; }
    double getHoverValue() const { return m_hoverValue; }
    bool isDragging() const { return m_dragging; }
    // The value under a point; the current value outside the control.
    double valueAt(const wxRect& area, const wxPoint& point);

protected:
    // Width taken by the left end piece, 0 without one; IsOk comes first because an invalid bitmap
    // has no width to ask for. Virtual, so that a slider without end pieces can give margins
    // instead.
    virtual int leftEnd() const { return m_pictures.trackLeft.IsOk() ? m_pictures.trackLeft.GetWidth() : 0; }
    virtual int rightEnd() const { return m_pictures.trackRight.IsOk() ? m_pictures.trackRight.GetWidth() : 0; }

    int m_id;
    // Lies below the slider's range and so marks that no value has been set yet.
    double m_value = -1;
    double m_maximum;
    double m_hoverValue = 0;
    SPictures m_pictures;
    int m_width;
    bool m_hovered = false;
    bool m_fading = false;
    uint32_t m_fadeStart = 0;
    bool m_dragging = false;
};

// A volume slider made of two whole pictures instead of track pieces. Value, hover and drag
// handling come from CSliderControl; size, drawing and the end widths are replaced.
class CTwoImageVolumeControl : public CSliderControl {
public:
    CTwoImageVolumeControl(int id, const wxBitmap& off, const wxBitmap& on, int leftMargin, int rightMargin);

    wxSize getSize() override;
    void draw(const wxRect& area, wxDC& dc, int alpha) override;
    // The slider's press and release within (0, 0, size), for owners that drive it themselves.
    bool pressAt(const wxSize& size, const wxPoint& point);
    void releaseAt(const wxSize& size);

protected:
    // The base class sees the margins as end pieces, so its value calculation needs no knowledge
    // of the two pictures.
    int leftEnd() const override { return m_leftMargin; }
    int rightEnd() const override { return m_rightMargin; }

private:
    wxBitmap m_off;
    wxBitmap m_on;
    int m_leftMargin;
    int m_rightMargin;
};

// Shows a time as text. Its size is the stored m_textSize, which setTime does not measure again,
// so a new time alone does not change the layout.
class CTimeControl : public CBaseControl {
public:
    CTimeControl(const wxFont& font, const wxColour& colour, bool longFormat);

    wxSize getSize() override { return m_textSize; }
    void draw(const wxRect& area, wxDC& dc, int alpha) override;
    bool onMouseMove(const wxRect&, const wxPoint&) override { return false; }
    void setTime(double seconds) { m_time = seconds; }
    double getTime() const { return m_time; }
    wxString getText() const;

private:
    double m_time = 0;
    bool m_longFormat;
    wxFont m_font;
    wxColour m_colour;
    wxSize m_textSize;
};

// The controls in the order they were added. It has no lock of its own: CwxOverlayPreviewPanel
// holds its overlay mutex around drawing and mouse calls, and other users have to do the same.
class CControlOverlay : public vesk::CObject {
public:
    // Adding the same control twice lists it twice.
    void add(const vesk::P<IControl>& control) { m_controls.push_back(control); }
    void draw(const wxRect& area, wxDC& dc, int alpha);
    bool onLeftDown(const wxRect& area, const wxPoint& point);
    bool onLeftUp(const wxRect& area, const wxPoint& point);
    bool onMouseMove(const wxRect& area, const wxPoint& point, bool all);
    size_t getCount() const { return m_controls.size(); }

private:
    std::vector<vesk::P<IControl>> m_controls;
};

}  // namespace moviedisc::wx::preview
