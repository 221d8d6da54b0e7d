/*
 * Fills a drop-down with colour entries whose client data holds the colour, so drawing, lookup and
 * selection all work from that data and not from the text. Picking the custom entry runs the
 * colour dialog and stores the result in that same entry, with the dialog's settings kept in the
 * skin manager when there is one.
 */
#include "graphics/components/ColorComboBox.h"

#include <wx/dc.h>

#include <chrono>

#include "graphics/SkinManager.h"
#include "graphics/WxText.h"

namespace graphics::components {

namespace {

const unsigned char kSwatches[28][3] = {
    {0, 0, 0},       {255, 255, 255}, {128, 128, 128}, {192, 192, 192}, {128, 0, 0},     {255, 0, 0},
    {128, 128, 0},   {255, 255, 0},   {0, 128, 0},     {0, 255, 0},     {0, 128, 128},   {0, 255, 255},
    {0, 0, 128},     {0, 0, 255},     {128, 0, 128},   {123, 123, 123}, {128, 128, 64},  {255, 255, 128},
    {0, 64, 64},     {0, 255, 128},   {0, 128, 255},   {128, 255, 255}, {0, 64, 128},    {128, 128, 255},
    {128, 0, 255},   {255, 0, 128},   {128, 64, 0},    {255, 128, 64}};

}  // namespace

CColorComboBox::CColorComboBox(wxWindow* parent, int id, const wxPoint& position, const wxSize& size)
    : wxOwnerDrawnComboBox(parent, id, wxString(), position, size, 0, nullptr, wxCB_READONLY | wxCB_DROPDOWN) {
    for (const auto& rgb : kSwatches) Append(wxString(), new CColorClientData(wxColour(rgb[0], rgb[1], rgb[2]), false));
    // Lands at index 28, after the swatches, and starts out black. The combo box owns the client
    // data and deletes it with the entries.
    Append(localizeWx("graphics.CColorComboBox.Select", "Select Color"), new CColorClientData(*wxBLACK, true));
    Bind(wxEVT_COMBOBOX, &CColorComboBox::OnSelect, this);
}

CColorClientData* CColorComboBox::itemData(int item) const {
    // No selection gives -1, which ends here as null.
    if (item < 0 || item >= int(GetCount())) return nullptr;
    return static_cast<CColorClientData*>(GetClientObject(unsigned(item)));
}

wxColour CColorComboBox::getColour() const {
    if (const CColorClientData* data = itemData(GetSelection())) return data->getColour();
    return wxColour(0, 0, 0, 0);
}

bool CColorComboBox::setColour(const wxColour& colour) {
    for (int i = 0; i < int(GetCount()); ++i) {
        // The custom entry is searched too, but black still finds the swatch at index 0 first.
        // Unknown colours are appended behind the custom entry, so asking for one again finds it.
        if (itemData(i)->getColour() != colour) continue;
        if (GetSelection() != i) SetSelection(i);
        return true;
    }
    SetSelection(int(Append(wxString(), new CColorClientData(colour, false))));
    return false;
}

wxColour CColorComboBox::outlineColour(const wxColour& colour) {
    auto channel = [](unsigned char c) {
        // 128 becomes 140; 255 becomes 280 and wraps to 25, so white gets a dark outline that
        // shows on a white background.
        int v = int(c * 1.1);
        return v > 255 ? v - 255 : v;
    };
    return wxColour(channel(colour.Red()), channel(colour.Green()), channel(colour.Blue()), 255);
}

void CColorComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    const CColorClientData* data = itemData(item);
    if (!data) return;
    if (data->isCustom()) {
        // The base class draws the label, even while the control is disabled; swatches are skipped
        // then.
        wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
        return;
    }
    if (!IsEnabled()) return;
    const wxRect swatch(rect.x + 1, rect.y + 2, rect.width - 4, rect.height - 4);
    dc.SetBrush(wxBrush(data->getColour(), wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(swatch);
    dc.SetPen(wxPen(outlineColour(data->getColour()), 1, wxPENSTYLE_SOLID));
    // Keeps the second rectangle from painting over the fill.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(swatch);
}

uint32_t CColorComboBox::getTickCount() const {
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

bool CColorComboBox::runColourDialog(wxColourData& data) {
    wxColourDialog dialog(this, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    // Copied only on OK, so cancelling leaves the caller's data as it was.
    data = dialog.GetColourData();
    return true;
}

void CColorComboBox::OnSelect(wxCommandEvent& event) {
    CColorClientData* data = itemData(GetSelection());
    // A drop-down closing over the entry can select it again right after the dialog went.
    if (data && data->isCustom() && getTickCount() - m_lastDialogTime > 500) {
        vesk::P<CSkinManager> skins = vesk::getGlobal<CSkinManager>();
        wxColourData colours = skins ? skins->getColourData() : wxColourData();
        if (runColourDialog(colours)) {
            data->setColour(colours.GetColour());
            if (skins) skins->setColourData(colours);
        }
        // Taken after the dialog closes, cancelled or not, so the time it was open doesn't count
        // towards the 500 ms. The unsigned difference survives a wrap: from 4294967000 to 300 is
        // 596.
        m_lastDialogTime = getTickCount();
    }
    Refresh(false);
    // Lets handlers further up see the event after the dialog is done, when getColour() already
    // returns the new colour.
    event.Skip();
}

}  // namespace graphics::components
