// Breaks a text into lines that fit a width in pixels for one font; GUI thread.
#pragma once

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/font.h>

#include "vesk/Object.h"

namespace graphics {

class CTextWrapper : public vesk::CObject {
public:
    explicit CTextWrapper(const wxFont& font);
    ~CTextWrapper() override;
    CTextWrapper(const CTextWrapper&) = delete;
    CTextWrapper& operator=(const CTextWrapper&) = delete;

    // A word wider than the width is not split; it gets a line break before it.
    wxString wrap(const wxString& text, int maxWidth);
    wxDC& getDC() { return m_dc; }

private:
    wxBitmap m_bitmap;
    wxMemoryDC m_dc;
};

}  // namespace graphics
