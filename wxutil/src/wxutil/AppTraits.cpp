/*
 * Builds the localised resource path as plain path work, and fills the sash rectangle in a colour
 * read once when the renderer is made; other drawing goes to the renderer that was current then.
 */
#include "wxutil/AppTraits.h"

#include <wx/dc.h>
#include <wx/filename.h>
#include <wx/settings.h>

namespace wxutil {

wxString localizedResourcesDir(const wxString& dataDir, const wxString& lang) {
    wxFileName folder = wxFileName::DirName(dataDir);
    // A root has no folder to drop. "/opt/app/share" with "de" becomes /opt/app/lang/de/.
    if (folder.GetDirCount() > 0) folder.RemoveLastDir();
    folder.AppendDir("lang");
    folder.AppendDir(lang);
    return folder.GetFullPath();
}

wxString CStandardPaths::GetLocalizedResourcesDir(const wxString& lang, ResourceCat) const {
    return localizedResourcesDir(GetDataDir(), lang);
}

CwxRenderer::CwxRenderer()
    : wxDelegateRendererNative(wxRendererNative::Get()), m_sashColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)) {}

void CwxRenderer::DrawSplitterSash(wxWindow*, wxDC& dc, const wxSize& size, wxCoord position, wxOrientation orientation,
                                   int) {
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_sashColour, wxBRUSHSTYLE_SOLID));
    if (orientation == wxVERTICAL) {
        // position is the left edge of an upright sash, and the top edge of a level one.
        dc.DrawRectangle(position, 0, m_sashThickness, size.GetHeight());
    } else {
        dc.DrawRectangle(0, position, size.GetWidth(), m_sashThickness);
    }
}

wxRendererNative* CAppTraits::CreateRenderer() { return new CwxRenderer(); }

wxAppTraits* CAppBase::CreateTraits() { return new CAppTraits(); }

}  // namespace wxutil
