// Small progress windows with a text, an optional gauge and an optional Abort button that sets a
// signal the worker polls.
#pragma once

#include <memory>

#include <wx/utils.h>

#include "vesk/Signal.h"
#include "wxutil/DialogBases.h"

namespace common::dialog::wx {

// Borderless and modeless; while shown, the rest of the application is disabled.
class CStatusDialog : public CStatusDialogBase {
public:
    CStatusDialog(wxWindow* parent, bool showGauge, bool abortable);
    ~CStatusDialog() override;

    void start(int range);
    void setValue(int value);
    void setText(const wxString& text);
    // A new reference; null when the dialog was made without Abort.
    vesk::P<vesk::ISignal> getAbortSignal() const { return m_abortSignal; }

    bool Show(bool show = true) override;
    void onAbortClicked(wxCommandEvent& event) override;

    bool hasWindowDisabler() const { return m_disabler != nullptr; }

private:
    std::unique_ptr<wxWindowDisabler> m_disabler;
    vesk::P<vesk::ISignal> m_abortSignal;
};

// A borderless tool frame floating over its parent.
class CStatusFrame : public CStatusFrameBase {
public:
    CStatusFrame(wxWindow* parent, bool showGauge, bool abortable);
    ~CStatusFrame() override;

    void start(int range);
    void setValue(int value);
    void setText(const wxString& text);
    void setBitmap(const wxBitmap& bitmap);
    vesk::P<vesk::ISignal> getAbortSignal() const { return m_abortSignal; }

    void onAbortClicked(wxCommandEvent& event) override;

private:
    void onPaint(wxPaintEvent& event);

    vesk::P<vesk::ISignal> m_abortSignal;

    wxDECLARE_EVENT_TABLE();
};

}  // namespace common::dialog::wx
