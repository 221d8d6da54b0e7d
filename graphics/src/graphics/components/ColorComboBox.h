// A read-only drop-down of colour swatches whose last fixed entry opens the colour dialog.
#pragma once

#include <wx/clntdata.h>
#include <wx/colour.h>
#include <wx/colordlg.h>
#include <wx/odcombo.h>

#include <cstdint>

namespace graphics::components {

class CColorClientData : public wxClientData {
public:
    CColorClientData(const wxColour& colour, bool custom) : m_colour(colour), m_custom(custom) {}
    wxColour getColour() const { return m_colour; }
    void setColour(const wxColour& colour) { m_colour = colour; }
    bool isCustom() const { return m_custom; }

private:
    wxColour m_colour;
    bool m_custom;
};

class CColorComboBox : public wxOwnerDrawnComboBox {
public:
    CColorComboBox(wxWindow* parent, int id, const wxPoint& position = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // Black with alpha 0 when nothing is selected.
    wxColour getColour() const;
    // Selects the first entry of that colour; false when none had it and a new entry was appended.
    bool setColour(const wxColour& colour);

    // The outline of a swatch: each channel times 1.1, wrapping above 255.
    static wxColour outlineColour(const wxColour& colour);

    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItem(size_t item) const override { return -1; }
    wxCoord OnMeasureItemWidth(size_t item) const override { return -1; }

protected:
    // Milliseconds of a steady clock; wraps like the system tick count.
    virtual uint32_t getTickCount() const;
    // Runs the colour dialog on the data; true when the user chose a colour.
    virtual bool runColourDialog(wxColourData& data);

private:
    void OnSelect(wxCommandEvent& event);
    CColorClientData* itemData(int item) const;

    uint32_t m_lastDialogTime = 0;
};

}  // namespace graphics::components
