// An owner-drawn virtual grid of tiles: each row of the model is one tile with an image of an image list
// and a text under it, asked for only when the tile is drawn. Tiles flow left to right in cells of the
// tile spacing and scroll vertically. One tile can be selected (or several, when allowed); a click
// selects, a double click or
// Enter activates; a click beside the tiles clears the selection. Selection, its clearing, activation and
// a drag begun on a tile reach the parent as the list control's events (wxEVT_LIST_ITEM_SELECTED,
// wxEVT_LIST_ITEM_DESELECTED with the row that was selected, wxEVT_LIST_ITEM_ACTIVATED,
// wxEVT_LIST_BEGIN_DRAG) with the row as their index.
#pragma once

#include <algorithm>
#include <set>
#include <vector>

#include <wx/dc.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/vscroll.h>

namespace med {

class CTileGrid : public wxVScrolledWindow {
public:
    CTileGrid(wxWindow* parent, wxWindowID id, const wxSize& spacing);
    ~CTileGrid() override = default;

    // The grid does not own the list; null draws no images.
    void setImageList(wxImageList* images);
    wxImageList* getImageList() const { return m_images; }

    void setItemCount(long count);
    long getItemCount() const { return m_count; }
    // The size of one cell, image and text centred in it.
    void setTileSpacing(const wxSize& spacing);
    wxSize getTileSpacing() const { return m_spacing; }
    int getColumnCount() const;

    // -1: none. Setting it sends no event and leaves that row selected alone.
    long getSelection() const { return m_selection; }
    void setSelection(long row);
    // With several rows allowed, Ctrl+click adds or removes a row and Shift+click takes the rows up to
    // the last clicked one; off by default.
    void setMultipleSelection(bool on) { m_multiple = on; }
    bool isSelected(long row) const;
    // Sends no event; without several rows allowed it is setSelection of the row (or of none).
    void select(long row, bool on);
    // In ascending order.
    std::vector<long> getSelectedRows() const;
    // The row whose tile holds the client point, -1 nowhere.
    long hitTest(const wxPoint& point) const;
    // Where the row's tile lies, in client coordinates of the current scroll position.
    wxRect getTileRect(long row) const;
    // Refreshes every tile (after the model changed).
    void refreshTiles();

    // Lines of text a tile's label may take (1 by default); a longer label wraps at its words to the
    // cell's width.
    void setTextLines(int lines) { m_textLines = std::max(1, lines); }
    int getTextLines() const { return m_textLines; }
    // The row's label as drawn under its image: the lines in the grid's font, in the cell's width where
    // the words allow.
    std::vector<wxString> getTileTextLines(wxDC& dc, long row) const;
    // The words of text wrapped to width, in at most lines lines (the last one holding the rest).
    static std::vector<wxString> wrapWords(wxDC& dc, const wxString& text, int width, int lines);

    virtual wxString OnGetItemText(long row) const { return wxString(); }
    // -1: no image.
    virtual int OnGetItemImage(long row) const { return -1; }

protected:
    // After the tiles, in the same paint.
    virtual void paintOver(wxDC&) {}
    wxCoord OnGetRowHeight(size_t) const override { return m_spacing.y; }
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftDClick(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void sendListEvent(wxEventType type, long row);
    void updateRows();

    wxImageList* m_images = nullptr;
    long m_count = 0;
    long m_selection = -1;
    std::set<long> m_selected;
    bool m_multiple = false;
    int m_textLines = 1;
    wxSize m_spacing;
    // Where a press on a tile began a possible drag; (-1, -1) when none.
    wxPoint m_pressedAt{-1, -1};
};

}  // namespace med
