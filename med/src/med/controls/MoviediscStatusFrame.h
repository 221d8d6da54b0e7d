// The status frame the editor shows while files are added, analysed or copied; it also follows the
// disc engine testing a file and the local copies of files that are no plain files.
#pragma once

#include <wx/event.h>
#include <wx/filename.h>

#include <memory>

#include "med/controls/StatusFrame.h"
#include "vesk/FileSystem.h"

namespace moviedisc {
class IDecoderProgress;
}

namespace med {

// "12 Bytes", "3 KB", "3 MB", "1.50 GB": units of 1024.
wxString formatByteSize(uint64_t bytes);

class CMoviediscStatusFrame : public CStatusFrame {
public:
    enum : int { kUpdateStatusEvent = 6566 };
    class CUpdateMoviediscStatusEvent;

    // animation: the skin's file, "fileopenanimation.anm" or "filemusicopenanimation.anm".
    CMoviediscStatusFrame(wxWindow* parent, const wxString& animation);
    ~CMoviediscStatusFrame() override;

    // The file the engine tests next; its name shows in the test notices.
    void setTestedFile(const wxFileName& file) { m_testedFile = file; }

    // The engine's test notice, from any thread: -1 stops the test once Abort was pressed.
    int32_t notify();

    // The listener copyToLocalFile takes: the copied share moves the gauge, a named copy shows its
    // sizes; false once Abort was pressed.
    vesk::ICopyLocalProgessListener* getCopyListener() { return m_copyListener.get(); }
    // What the media-information request takes (the engine's header stays out of this one).
    moviedisc::IDecoderProgress* getDecoderProgress();

    bool ProcessEvent(wxEvent& event) override;

private:
    class CCopyListener;
    class CDecoderProgress;
    wxFileName m_testedFile;
    std::unique_ptr<CDecoderProgress> m_decoderProgress;
    vesk::P<vesk::ICopyLocalProgessListener> m_copyListener;
};

class CMoviediscStatusFrame::CUpdateMoviediscStatusEvent : public wxCommandEvent {
public:
    // Counts of -1: no progress to show.
    CUpdateMoviediscStatusEvent(const wxString& text, int current, int total)
        : wxCommandEvent(wxEVT_NULL, kUpdateStatusEvent), m_text(text.Clone()), m_current(current), m_total(total) {}
    wxEvent* Clone() const override { return new CUpdateMoviediscStatusEvent(*this); }
    const wxString& getText() const { return m_text; }
    int getCurrent() const { return m_current; }
    int getTotal() const { return m_total; }

private:
    wxString m_text;
    int m_current, m_total;
};

}  // namespace med
