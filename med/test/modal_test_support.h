// Runs steps inside a dialog's modal loop and presses its controls by layout name.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include <wx/debug.h>
#include <wx/dialog.h>
#include <wx/log.h>
#include <wx/timer.h>

namespace med::test {

// wx assertions become test failures: the assertion dialog would wait for a click no test gives.
inline void failOnWxAssertions() {
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        ADD_FAILURE() << "wx assertion at " << file << ":" << line << " in " << function << ": " << condition << " "
                      << message;
    });
}

// wx log errors and warnings become test failures: under the GUI log they open a modal box at the next
// idle time, which no test answers.
inline void failOnWxLogErrors() {
    struct CFailingLog : wxLog {
        void DoLogTextAtLevel(wxLogLevel level, const wxString& text) override {
            if (level <= wxLOG_Warning) ADD_FAILURE() << "wx log: " << text;
        }
    };
    delete wxLog::SetActiveTarget(new CFailingLog);
}

// Runs the action once the dialog is in its modal loop; the action ends it.
class WhileModal : public wxTimer {
public:
    WhileModal(wxDialog* dialog, std::function<void()> action) : m_dialog(dialog), m_action(std::move(action)) {
        Start(20);
    }
    void Notify() override {
        if (!m_dialog->IsModal()) return;
        Stop();
        m_action();
        // An assertion that left the action early must not leave the test waiting in the dialog.
        if (m_dialog->IsModal()) {
            ADD_FAILURE() << "the dialog was still open after the test's steps";
            m_dialog->EndModal(wxID_CANCEL);
        }
    }

private:
    wxDialog* m_dialog;
    std::function<void()> m_action;
};

inline void press(wxWindow* dialog, const char* name) {
    wxWindow* button = wxWindow::FindWindowByName(name, dialog);
    ASSERT_NE(button, nullptr) << name;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

template <class T>
T* named(wxWindow* dialog, const char* name) {
    return dynamic_cast<T*>(wxWindow::FindWindowByName(name, dialog));
}

}  // namespace med::test
