/*
 * Turns the progress of a local file copy into gauge movement and the frame's abort state into the
 * copy's stop signal.
 */
#include "med/MoviediscStatusFrame.h"

namespace med {

class CMoviediscStatusFrame::CCopyListener : public vesk::CObject, public virtual vesk::ICopyLocalProgessListener {
public:
    explicit CCopyListener(CStatusFrame* frame) : m_frame(frame) {}
    bool progress(int64_t position, int64_t total) override {
        // An unknown total leaves the gauge alone and avoids dividing by zero; 50 of 200 bytes
        // show as 25.
        if (total > 0) m_frame->setProgress(int(position * 100 / total), 100);
        return !m_frame->isAborted();
    }

private:
    CStatusFrame* m_frame;
};

CMoviediscStatusFrame::CMoviediscStatusFrame(wxWindow* parent, const wxString& animation)
    : CStatusFrame(parent, animation), m_copyListener(vesk::create<CCopyListener>(this)) {}

CMoviediscStatusFrame::~CMoviediscStatusFrame() = default;

}  // namespace med
