// Drives modal windows as a user would: a timer runs the steps of a script one after the other while
// the modal loop runs, with simulated pointer clicks and keys.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/window.h>

namespace common::test {

// Each step answers true when it is done; after an action the script lets a few ticks pass so that the
// simulated input arrives. Ten seconds without progress, or still running ten seconds after the last
// step, end the run through giveUp.
class CScript : public wxTimer {
public:
    using Step = std::function<bool()>;
    CScript(std::vector<Step> steps, std::function<void()> giveUp)
        : m_steps(std::move(steps)), m_giveUp(std::move(giveUp)) {
        Start(30);
    }
    void Notify() override {
        if (m_pause > 0) {
            --m_pause;
            return;
        }
        if (m_next >= m_steps.size()) {
            // A run still going long after the last step would hang the test.
            if (++m_waited > 330) {
                Stop();
                ADD_FAILURE() << "still running after the last step";
                m_giveUp();
            }
            return;
        }
        if (m_steps[m_next]()) {
            ++m_next;
            m_pause = 4;
            m_waited = 0;
        } else if (++m_waited > 330) {
            gaveUp = true;
            Stop();
            ADD_FAILURE() << "the script gave up at step " << m_next;
            m_giveUp();
        }
    }
    bool finished() const { return m_next >= m_steps.size(); }
    bool gaveUp = false;

private:
    std::vector<Step> m_steps;
    std::function<void()> m_giveUp;
    size_t m_next = 0;
    int m_pause = 0;
    int m_waited = 0;
};

// A real click in the middle of the window.
inline void click(wxWindow* window) {
    wxUIActionSimulator simulator;
    const wxRect rect = window->GetScreenRect();
    simulator.MouseMove(rect.x + rect.width / 2, rect.y + rect.height / 2);
    simulator.MouseClick();
}

inline void pressKey(int key) {
    wxUIActionSimulator simulator;
    simulator.Char(key);
}

}  // namespace common::test
