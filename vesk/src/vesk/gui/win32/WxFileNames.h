// File names across the wx edge. wx turns names into bytes for the system through its file-name
// conversion; ours is the code page's: UTF-8, each byte that is no part of valid UTF-8 held as
// U+DC00 + byte and given back as that byte. So a name copied from another machine keeps its bytes
// through wx, through the foundation's strings (which hold the same characters) and back.
#pragma once

#include <string>
#include <string_view>

#include <wx/strconv.h>
#include <wx/string.h>

namespace vesk::gui::win32 {

class CCodePageFileNameConv : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override;
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override;
    wxMBConv* Clone() const override { return new CCodePageFileNameConv; }
};

// The one conversion every file name takes.
CCodePageFileNameConv& fileNameConv();
// Makes it wx's file-name conversion. wx sets its own when it starts (wxEntryStart), so this comes after.
void useCodePageFileNames();

// The text of a name's bytes and the bytes of a name's text; a text the code page cannot write (a lone
// surrogate that stands for no byte) gives no bytes.
wxString fileNameText(std::string_view bytes);
std::string fileNameBytes(const wxString& name);

// A name as shown to the user: each kept byte becomes U+FFFD, which every text control can draw.
wxString shownFileName(const wxString& name);

}  // namespace vesk::gui::win32
