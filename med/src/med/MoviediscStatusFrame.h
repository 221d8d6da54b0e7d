// The status frame the editor shows while files are added, analysed or copied; it also follows the
// local copies of files that are no plain files.
#pragma once

#include "med/StatusFrame.h"
#include "vesk/FileSystem.h"

namespace med {

class CMoviediscStatusFrame : public CStatusFrame {
public:
    // animation: the skin's file, "fileopenanimation.anm" or "filemusicopenanimation.anm".
    CMoviediscStatusFrame(wxWindow* parent, const wxString& animation);
    ~CMoviediscStatusFrame() override;

    // The listener copyToLocalFile takes: the copied share moves the gauge; false once Abort was pressed.
    vesk::ICopyLocalProgessListener* getCopyListener() { return m_copyListener.get(); }

private:
    class CCopyListener;
    vesk::P<vesk::ICopyLocalProgessListener> m_copyListener;
};

}  // namespace med
