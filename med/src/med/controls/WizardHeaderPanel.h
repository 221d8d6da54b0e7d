// The banner at the top of wizard pages and dialogs: the skin's header strip, an optional picture at
// the left, a title and a word-wrapped description centred as a block. It draws itself completely.
#pragma once

#include <memory>

#include <wx/bitmap.h>
#include <wx/panel.h>

#include "common/skin/SkinProvider.h"

namespace med {

class CWizardHeaderPanel : public wxPanel, public common::skin::ISkinnableControl {
public:
    CWizardHeaderPanel();
    CWizardHeaderPanel(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~CWizardHeaderPanel() override;

    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxTAB_TRAVERSAL,
                const wxString& name = wxASCII_STR(wxPanelNameStr));

    bool hasOwnSkin() override { return true; }

    // Neither repaints: owners set the texts before the panel first shows.
    void setTitle(const wxString& text) { m_title = text; }
    void setDescription(const wxString& text) { m_description = text; }
    void setBitmap(const wxBitmap& bitmap);

    const wxString& getTitle() const { return m_title; }
    const wxString& getDescription() const { return m_description; }
    const wxBitmap* getBitmap() const { return m_bitmap.get(); }
    const wxBitmap* getStrip() const { return m_strip.get(); }
    int getStripBuilds() const { return m_stripBuilds; }

    // The description as the paint wraps it, and where title and description start.
    struct SLayout {
        wxPoint bitmap, title, description;
        wxString wrapped;
        int textWidth = 0, titleHeight = 0, descriptionHeight = 0;
    };
    SLayout layout(wxDC& dc) const;
    void paintBackground(wxDC& dc);
    void paintContent(wxDC& dc);

protected:
    wxSize DoGetBestSize() const override;

private:
    void init();
    static wxFont titleFont();
    static wxFont descriptionFont();
    void onErase(wxEraseEvent& event);
    void onPaint(wxPaintEvent& event);
    void onSize(wxSizeEvent& event);
    int descriptionLines() const;

    std::unique_ptr<wxBitmap> m_strip;
    wxString m_title;
    wxString m_description;
    std::unique_ptr<wxBitmap> m_bitmap;
    int m_stripBuilds = 0;
    // The description's lines at the width last laid out, and the height the layout file fixed (0: none).
    int m_lines = 2;
    int m_fixedHeight = -1;

    wxDECLARE_DYNAMIC_CLASS(CWizardHeaderPanel);
    wxDECLARE_EVENT_TABLE();
};

}  // namespace med
