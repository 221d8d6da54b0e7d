/*
 * Turns the reports of file copies and engine tests into the status frame's gauge and second text
 * line. The copy listener and the decoder progress are small adapters that hold a plain pointer to
 * the frame that owns them. Text notices travel as queued events to ProcessEvent, while the copied
 * share goes straight to setProgress. The callbacks answer with the frame's abort state, which is
 * how pressing Abort reaches the running work.
 */
#include "med/controls/MoviediscStatusFrame.h"

#include "med/services/Helpers.h"
#include "quillmere/MovieDisc.h"

namespace med {

// Whole units below a gigabyte are cut off, not rounded: 1536 bytes give "1 KB", while 1610612736
// give "1.50 GB".
wxString formatByteSize(uint64_t bytes) {
    constexpr uint64_t kKilo = 1024, kMega = kKilo * 1024, kGiga = kMega * 1024;
    if (bytes >= kGiga) return wxString::Format("%.2f GB", double(bytes) / double(kGiga));
    if (bytes >= kMega) return wxString::Format("%llu MB", static_cast<unsigned long long>(bytes / kMega));
    if (bytes >= kKilo) return wxString::Format("%llu KB", static_cast<unsigned long long>(bytes / kKilo));
    return wxString::Format("%llu Bytes", static_cast<unsigned long long>(bytes));
}

class CMoviediscStatusFrame::CCopyListener : public vesk::CObject, public virtual vesk::ICopyLocalProgessListener {
public:
    explicit CCopyListener(CMoviediscStatusFrame* frame) : m_frame(frame) {}
    bool progress(int64_t position, int64_t total) override {
        // 50 of 200 gives 25 on a gauge of 100. An unknown or zero total leaves the gauge as it
        // is, which also avoids dividing by zero.
        if (total > 0) m_frame->setProgress(int(position * 100 / total), 100);
        return !m_frame->isAborted();
    }
    bool localCopyProgress(const vesk::String& name, int64_t position, int64_t total) override {
        wxString text = localizeWx("med.CStatusFrame.moviediscprogresstext.copyfile",
                                   "Copying file %NAME% (%POSITON% of %MAXIMUM%)");
        text.Replace("%NAME%", toWx(name));
        text.Replace("%POSITON%", formatByteSize(uint64_t(std::max<int64_t>(position, 0))));
        text.Replace("%MAXIMUM%", formatByteSize(uint64_t(std::max<int64_t>(total, 0))));
        m_frame->AddPendingEvent(CUpdateMoviediscStatusEvent(text, -1, -1));
        return !m_frame->isAborted();
    }

private:
    CMoviediscStatusFrame* m_frame;
};

class CMoviediscStatusFrame::CDecoderProgress final : public moviedisc::IDecoderProgress {
public:
    explicit CDecoderProgress(CMoviediscStatusFrame* frame) : m_frame(frame) {}
    ~CDecoderProgress() = default;
    void unused0() override {}
    void unused1() override {}
    int32_t notify() override { return m_frame->notify(); }

private:
    CMoviediscStatusFrame* m_frame;
};

CMoviediscStatusFrame::CMoviediscStatusFrame(wxWindow* parent, const wxString& animation)
    : CStatusFrame(parent, animation), m_decoderProgress(std::make_unique<CDecoderProgress>(this)),
      m_copyListener(vesk::create<CCopyListener>(this)) {}

// Defined here because the unique_ptr needs the complete CDecoderProgress to delete it, and the
// header only declares that class.
CMoviediscStatusFrame::~CMoviediscStatusFrame() = default;

moviedisc::IDecoderProgress* CMoviediscStatusFrame::getDecoderProgress() { return m_decoderProgress.get(); }

int32_t CMoviediscStatusFrame::notify() {
    wxString text = localizeWx("med.CStatusFrame.testingprogress", "Testing %FILENAME%");
    text.Replace("%FILENAME%", m_testedFile.IsOk() ? m_testedFile.GetFullName() : wxString());
    AddPendingEvent(CUpdateMoviediscStatusEvent(text, -1, -1));
    return isAborted() ? -1 : 0;
}

bool CMoviediscStatusFrame::ProcessEvent(wxEvent& event) {
    if (event.GetEventType() == wxEVT_NULL && event.GetId() == kUpdateStatusEvent) {
        // The cast rests on type and id alone, so no other event class may be sent here with this
        // pair. Counts of -1 leave the gauge and an empty text leaves the line as they were.
        auto& update = static_cast<CUpdateMoviediscStatusEvent&>(event);
        if (update.getCurrent() >= 0) setProgress(update.getCurrent(), update.getTotal());
        if (!update.getText().empty()) setSecondStatusText(update.getText());
        return true;
    }
    return CStatusFrame::ProcessEvent(event);
}

}  // namespace med
