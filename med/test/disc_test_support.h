// Helpers of the disc production tests: simulated input steps, a scripted drive handler and a
// scripted disc creator.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/timer.h>
#include <wx/uiaction.h>

#include "brm/filesystem/DiscCreator.h"
#include "med/services/AnvilHandler.h"

namespace med::test {

// Runs its steps one after another from a timer of the event loop; a step answers true when done.
class CStepDriver {
public:
    using Step = std::function<bool()>;
    explicit CStepDriver(std::vector<Step> steps) : m_steps(std::move(steps)) {
        m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { tick(); });
        // The timer repeats every 20 ms but fires just while an event loop runs, the nested loop
        // of a modal dialog included.
        m_timer.Start(20);
    }
    ~CStepDriver() { m_timer.Stop(); }
    size_t done() const { return m_next; }

private:
    void tick() {
        // A step may open a modal dialog, whose own loop keeps the timer ticking. m_busy turns
        // those inner ticks away, so the step is not entered twice and the following ones wait
        // until it returns.
        if (m_busy || m_next >= m_steps.size()) return;
        m_busy = true;
        // A step that answers false is called again on the next tick, so it can poll for a
        // condition.
        if (m_steps[m_next]()) ++m_next;
        m_busy = false;
    }
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    wxTimer m_timer;
};

// Moves the pointer there and clicks once it arrived; true when the click was sent.
inline bool clickAt(wxUIActionSimulator& simulator, const wxPoint& target) {
    // A click needs at least two calls unless the pointer is there already: one moves it and
    // answers false, a later one finds it in place and clicks. As a CStepDriver step it is simply
    // repeated until then.
    if (wxGetMousePosition() != target) {
        simulator.MouseMove(target);
        return false;
    }
    simulator.MouseClick();
    return true;
}

inline wxPoint middleOf(wxWindow* window) {
    const wxRect r = window->GetScreenRect();
    // Screen coordinates, as clickAt compares them with wxGetMousePosition. A window of 101 by 51
    // at (10, 20) gives (60, 45).
    return r.GetPosition() + wxPoint(r.width / 2, r.height / 2);
}

class CFakeDrives : public vesk::CObject, public virtual IAnvilHandler {
public:
    wxArrayString getDriveNames() override { return names; }
    void openTray(int drive) override { opened.push_back(drive); }
    void setListener(IAnvilListener* l) override { listener = l; }
    int getDvdStatus(int drive) override { return statusOf(dvd, drive); }
    int getBlurayStatus(int drive) override { return statusOf(bluray, drive); }
    bool hasSingleLayerDvd(int) override { return singleLayer; }
    bool hasDualLayerDvd(int) override { return dualLayer; }
    std::vector<double> getWriteSpeeds(int) override { return speeds; }

    wxArrayString names;
    std::vector<int> dvd, bluray;  // per drive
    bool singleLayer = true, dualLayer = false;
    std::vector<double> speeds;
    std::vector<int> opened;
    IAnvilListener* listener = nullptr;

private:
    static int statusOf(const std::vector<int>& list, int drive) {
        // A drive without an entry has status 0: with dvd = {3}, drive 0 gives 3, drives 1 and -1
        // give 0.
        return drive >= 0 && size_t(drive) < list.size() ? list[size_t(drive)] : 0;
    }
};

// A creator that runs a script on the worker thread and keeps what it was handed.
class CScriptedCreator : public vesk::CObject, public virtual brm::filesystem::IDiscCreator {
public:
    using Script = std::function<void(brm::filesystem::IDiscCreatorListener*, const std::string& destination)>;
    explicit CScriptedCreator(Script script) : m_script(std::move(script)) {}
    int64_t getNeededSpace(const vesk::String&, int64_t, int32_t, int32_t, int32_t, const int32_t*, const int32_t*,
                           const double*) override {
        return 0;
    }
    void create(const vesk::IURI* destination, const vesk::IURI* workFolder, std::vector<vesk::P<vesk::IURI>>* folders,
                std::vector<vesk::P<vesk::IURI>>* files, const vesk::IURI*, const vesk::IURI*, const vesk::IURI*,
                const vesk::IURI*, brm::discmenuxml::CContent* content, uint64_t space,
                brm::filesystem::IDiscCreatorListener* listener) override {
        // Everything handed over is stored before the script starts, so the script can already
        // look at it.
        freeSpace = space;
        destinationUri = destination ? destination->toString().toStdString() : std::string();
        workUri = workFolder ? workFolder->toString().toStdString() : std::string();
        listsGiven = folders && files;
        contentGiven = content;
        const std::string prefix = "file://";
        std::string path = destinationUri.rfind(prefix, 0) == 0 ? destinationUri.substr(prefix.size()) : destinationUri;
        if (m_script) m_script(listener, path);
    }

    uint64_t freeSpace = 0;
    std::string destinationUri, workUri;
    bool listsGiven = false;
    brm::discmenuxml::CContent* contentGiven = nullptr;

private:
    Script m_script;
};

}  // namespace med::test
