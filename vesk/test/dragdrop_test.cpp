// Drag and drop: the drag operation, the drop target's calls and the choice of the drop effect, on a
// private X server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <glib-unix.h>


#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/timer.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "vesk/Array.h"
#include "vesk/Exception.h"
#include "vesk/GlobalObjFactory.h"
#include "vesk/gui/CanvasWindow.h"
#include "vesk/gui/FrameWindow.h"
#include "vesk/gui/win32/CoreWindow.h"
#include "vesk/gui/win32/DragDrop.h"
#include "vesk/gui/win32/WindowSystem.h"
#include "vesk/win32/DataObject.h"
#include "private_display.h"
#include "pump_support.h"
#include "wx_test_support.h"

using namespace vesk;
using namespace vesk::gui;
using namespace vesk::gui::win32;

namespace {
// Initialising the variable runs setenv before main, as GDK picks its backend when it starts. The
// tests need X11 for window ids and for xdotool.
const int g_backend = setenv("GDK_BACKEND", "x11", 1);
// Set in main once the display is known; each command is run on it.
std::string g_display;
// Error output is merged into the result, so a failing command's message is returned too.
std::string run(const std::string& command) { return vesk::test::runOnDisplay(g_display, command + " 2>&1"); }
// Gives 0 for a window that has no GDK window yet, which dragOnce uses to wait until it is
// realised.
unsigned long xidOf(wxWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(window->GetHandle());
    return gdk ? GDK_WINDOW_XID(gdk) : 0;
}

// Events are handled during the wait; a plain sleep would leave paints, timers and drag messages
// lying.
bool pumpUntil(const std::function<bool()>& done, int milliseconds = 3000) {
    return vesk::test::pumpEvents(done, milliseconds, /*processIdle=*/true);
}
// The condition is never met, so the loop runs for the whole time.
void pumpFor(int milliseconds) { pumpUntil([] { return false; }, milliseconds); }

class DragDropTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the bodies use the window system
        // without checking it.
        if (!getGlobal<IWindowSystem>()) GTEST_SKIP() << "no window system";
    }
};
}  // namespace

// ---- drag and drop

namespace {
// Offers its URIs in the single format stringEnum under the content type multipleURIs, the same
// pair that urisOf looks for.
class CDragData : public CObject, public virtual IMultiFormatData {
public:
    explicit CDragData(const std::vector<std::string>& uris) {
        P<CConstArray> list = create<CConstArray>();
        for (const std::string& u : uris) list->add(String::fromStdString(u).ptr().get());
        m_uris = list;
    }
    String getContentType() override { return String(u"multipleURIs"); }
    bool hasFormat(const String& format) override { return format == String(u"stringEnum"); }
    P<IConstEnum> getFormats() override {
        P<CConstArray> names = create<CConstArray>();
        names->add(String(u"stringEnum").ptr().get());
        return names->getConstEnum();
    }
    P<IBase> getData(const String& format) override {
        // Any other format gets null, not an error.
        return hasFormat(format) ? P<IBase>(m_uris->getConstEnum()) : nullptr;
    }

private:
    P<CConstArray> m_uris;
};

// Anything but the expected data gives an empty list, so a wrong drop fails by comparison.
std::vector<std::string> urisOf(IBase* data) {
    std::vector<std::string> out;
    auto* multi = dynamicCast<IMultiFormatData>(data);
    if (!multi || multi->getContentType() != String(u"multipleURIs")) return out;
    // e is a plain pointer into the enumerator, so held must live as long as the loop.
    P<IBase> held = multi->getData(String(u"stringEnum"));
    auto* e = dynamicCast<IConstEnum>(held.get());
    while (e && e->hasMore()) {
        PC<IBase> item = e->nextConst();
        // Enumerated items are const but the cast takes a plain pointer; the text is only copied.
        // Items that are no strings are passed over.
        if (auto* text = dynamicCast<IString>(const_cast<IBase*>(item.get()))) out.push_back(String(text).toStdString());
    }
    return out;
}

// Stands in for an application's drop listener: it answers with accepted, records what it is told,
// and can trigger the next user action once the target has replied.
class CDropLog : public CObject, public virtual IDropTargetListener {
public:
    int32_t accepted = kDropEffectCopy | kDropEffectMove;
    std::vector<std::string> calls;
    std::vector<int32_t> effects;
    std::vector<std::vector<std::string>> drops;
    int32_t getAcceptedEffects(IDragDropTargetEvent*) override { return accepted; }
    // Runs once, after the target has first answered.
    std::function<void()> whenAnswered;
    void onDragEnter(IDragDropTargetEvent* e) override {
        note("enter", e);
        answered();
    }
    void onDragOver(IDragDropTargetEvent* e) override {
        note("over", e);
        answered();
    }
    void onDragLeave(IDragDropTargetEvent* e) override { note("leave", e); }
    void onDrop(IDragDropTargetEvent* e) override {
        note("drop", e);
        drops.push_back(urisOf(e->getData().get()));
    }
    // Counts entries after repeats are merged, not the events themselves.
    int count(const std::string& what) const { return int(std::count(calls.begin(), calls.end(), what)); }

private:
    void answered() {
        // CallAfter waits for the event loop, so the action comes after the handler has returned
        // and the target's answer has gone out. Called directly, it could release the button
        // before that answer.
        if (whenAnswered) wxTheApp->CallAfter(std::move(whenAnswered));
        // A moved-from function may still hold something; clearing it ensures a single run.
        whenAnswered = nullptr;
    }
    void note(const char* what, IDragDropTargetEvent* e) {
        // Repeats in a row are merged, since the number of over events depends on pointer motion:
        // enter, over, over, drop becomes enter, over, drop.
        if (calls.empty() || calls.back() != what) calls.push_back(what);
        // Effects are not merged, so the last one belongs to the latest event.
        effects.push_back(e->getValue());
    }
};

// finished holds one entry per end told, so a test sees both the effect and whether the end came
// exactly once.
class CFinishLog : public CObject, public virtual IDragDropListener {
public:
    int feedback = 0;
    std::vector<int32_t> finished;
    void onDragDropFeedback(IDragDropOperation*) override { ++feedback; }
    void onDragDropFinished(IDragDropOperation* op) override { finished.push_back(op->getEffect()); }
};

// Starts a drag from the window when its mouse drag begins, with the given data and effects; a step
// runs inside the drag loop.
class CDragStarter : public CObject, public virtual IMouseDragListener, public virtual IMouseButtonListener {
public:
    // The press itself starts the drag: the toolkit's drag begins from the mouse event being handled.
    void onMouseButton(IMouseButtonEvent* event) override {
        // The event argument is not used by onDragStarted, so null will do.
        if (event->getAction() == kMousePressed) onDragStarted(nullptr);
    }
    P<IMultiFormatData> data;
    int32_t effects = kDropEffectCopy | kDropEffectMove | kDropEffectLink;
    std::function<void()> inside;
    P<CFinishLog> log = create<CFinishLog>();
    P<IDragDropOperation> operation;
    bool secondStartRefused = false;
    void onDragStarted(IMouseDragEvent*) override {
        // The press and a later drag notice can both arrive here; one starter runs a single drag.
        if (operation) return;
        operation = getGlobal<IWindowSystem>()->createDragDropOperation(data.get(), 0, effects);
        operation->addDragDropListener(log.get());
        // Must be queued before start, which returns only when the drag is over; the queued step
        // runs in the drag's own event loop.
        if (inside) wxTheApp->CallAfter(std::move(inside));
        operation->start();
        try {
            // Starting a used operation must raise exactly this text; the flag carries the result
            // out to the test.
            operation->start();
        } catch (const CError& e) {
            secondStartRefused = e.getText().toStdString() == "The drag & drop operation has already begun.";
        }
    }
    void onDragMoved(IMouseDragEvent*) override {}
    void onDragEnded(IMouseDragEvent*, bool) override {}
};

// Gives the two numbers as xdotool expects them, such as 130 140.
std::string xy(const wxPoint& p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

// A frame with two canvases side by side: the left one spans 10 to 110 and starts the drag, the
// right one spans 250 to 350 and takes the drop, so a point in one is never in the other.
struct DragFixture {
    P<CFrameWindow> frame;
    P<CCanvasWindow> from, to;
    P<CDropLog> drops = create<CDropLog>();
    P<CDragStarter> starter = create<CDragStarter>();
    DragFixture() {
        frame = create<CFrameWindow>(0, u"drag");
        frame->setRect(CRect{100, 100, 400, 200});
        from = create<CCanvasWindow>(frame.get());
        to = create<CCanvasWindow>(frame.get());
        from->setRect(CRect{10, 10, 100, 100});
        to->setRect(CRect{250, 10, 100, 100});
        from->setVisible(true);
        to->setVisible(true);
        to->setDropTarget(drops.get());
        from->addMouseButtonListener(starter.get());
        starter->data = create<CDragData>(std::vector<std::string>{"file:///tmp/a.jpg", "file:///tmp/b.jpg"});
        // The frame is shown last, when listeners, drop target and data are in place.
        frame->setVisible(true);
    }
    // Goes through the core window to reach the toolkit's own window, which knows its screen
    // position.
    wxWindow* native(IWindow* w) { return castTo<IWin32CoreWindow>(w->getCoreWindow().get())->getHWND(); }
    // xdotool moves the pointer in screen coordinates, so points within a window have to be
    // converted.
    wxPoint screen(IWindow* w, int x, int y) { return native(w)->ClientToScreen(wxPoint(x, y)); }
    // Press on the source, which starts the drag; the moves run inside the drag loop, and what follows
    // (the release) once the target has answered, as a user's pause would allow.
    void drag(const std::string& keysDown, const std::string& rest, const std::string& answered = "xdotool mouseup 1") {
        // Both steps are stored before the press is sent, because the press starts the drag that
        // uses them.
        starter->inside = [this, rest] { run(rest); };
        drops->whenAnswered = [answered] { run(answered); };
        run(keysDown + " mousemove " + xy(screen(from.get(), 30, 30)) + " mousedown 1");
    }
    // Three points inside the target, so the pointer still moves after it has entered.
    std::string overTarget() {
        return "xdotool mousemove " + xy(screen(to.get(), 40, 40)) + " mousemove " + xy(screen(to.get(), 50, 50)) +
               " mousemove " + xy(screen(to.get(), 55, 55));
    }
};
}  // namespace

// Each row intersects what the source offers with what the target accepts, then applies the keys.
// From the rows, copy is 1, move is 2 and link is 4. With no keys, 7 and 3 leave 3, and move wins.
// With Ctrl and Shift, link is wanted but missing from 3, so copy is taken. With Shift, 7 and 5
// leave 5, which lacks move, so copy again; 1 and 2 share nothing and give none.
TEST(DropEffectTest, KeysSourceAndTargetChooseTheEffect) {
    struct Case {
        bool control, shift;
        int32_t source, accepted, effect;
    } const cases[] = {
        {false, false, 7, 3, kDropEffectMove}, {true, false, 7, 3, kDropEffectCopy},
        {true, true, 7, 3, kDropEffectCopy},   {true, true, 7, 7, kDropEffectLink},
        {false, false, 7, 4, kDropEffectLink}, {false, false, 1, 2, kDropEffectNone},
        {false, true, 7, 5, kDropEffectCopy},  {true, false, 2, 3, kDropEffectMove},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooseDropEffect(c.control, c.shift, c.source, c.accepted), c.effect)
            << c.control << c.shift << " " << c.source << " " << c.accepted;
    // Only a single bit passes: 3 is copy and move together and becomes 0, while 4 stays.
    EXPECT_EQ(singleEffect(3), 0);
    EXPECT_EQ(singleEffect(4), 4);
}

TEST_F(DragDropTest, AnOperationRunsOnceAndTellsItsEnd) {
    auto data = create<CDragData>(std::vector<std::string>{"file:///tmp/a.jpg"});
    P<IDragDropOperation> operation = getGlobal<IWindowSystem>()->createDragDropOperation(data.get(), 0, 3);
    EXPECT_EQ(operation->getAllowedEffects(), 3);
    EXPECT_EQ(operation->getData().get(), static_cast<IMultiFormatData*>(data.get()));
    // Data that does not offer formats is refused when the operation is created, not later during
    // the drag.
    EXPECT_THROW(getGlobal<IWindowSystem>()->createDragDropOperation(create<CObject>().get(), 0, 1), CCastError);
    auto older = create<CFinishLog>(), newer = create<CFinishLog>();
    operation->addDragDropListener(older.get());
    operation->addDragDropListenerCounted(newer.get());
    operation->setAssociatedObject(older.get());
    EXPECT_EQ(operation->getAssociatedObject().get(), static_cast<IBase*>(static_cast<IDragDropListener*>(older.get())));
    // No button is held: the toolkit drags nothing, and the drag ends at once with no effect.
    operation->start();
    EXPECT_TRUE(operation->isStarted());
    EXPECT_TRUE(operation->isFinished());
    EXPECT_EQ(operation->getEffect(), 0);
    // One entry per listener: each is told the end once, even though no drag took place.
    EXPECT_EQ(older->finished, (std::vector<int32_t>{0}));
    EXPECT_EQ(newer->finished, (std::vector<int32_t>{0}));
    try {
        operation->start();
        ADD_FAILURE() << "a second start ran";
    } catch (const CError& e) {
        EXPECT_EQ(e.getText().toStdString(), "The drag & drop operation has already begun.");
    }
    // The refused second start does not tell the end again.
    EXPECT_EQ(older->finished.size(), 1u);
    // Feedback with no listeners keeps the effect and calls nothing.
    auto* own = castTo<CDragDropOperation>(operation.get());
    operation->removeDragDropListener(older.get());
    operation->removeDragDropListener(newer.get());
    // Called directly, as the toolkit would during a drag. A single effect is kept; the
    // combination below names no single one and becomes 0.
    own->giveFeedback(kDropEffectCopy);
    EXPECT_EQ(operation->getEffect(), kDropEffectCopy);
    own->giveFeedback(kDropEffectCopy | kDropEffectMove);
    EXPECT_EQ(operation->getEffect(), 0);
    // Both listeners were removed first, so the sum stays 0.
    EXPECT_EQ(older->feedback + newer->feedback, 0);
}

TEST_F(DragDropTest, DropTargetTellsItsListenerAndKeepsTheLeaveBeforeADrop) {
    auto window = create<CObject>();
    auto log = create<CDropLog>();
    // The target is driven by hand in the toolkit's order of calls, with no real drag, so each
    // sequence can be tried exactly.
    CDropTarget target(window.get(), nullptr, log.get(), false);
    // Without an entered drag there is nothing to answer.
    EXPECT_EQ(target.OnDragOver(1, 1, wxDragCopy), wxDragNone);
    EXPECT_FALSE(target.OnDrop(1, 1));
    EXPECT_TRUE(log->calls.empty());
    // The toolkit says leave right before it drops: that leave is not told.
    EXPECT_EQ(target.OnEnter(5, 6, wxDragCopy), wxDragCopy);
    EXPECT_EQ(target.OnDragOver(7, 8, wxDragCopy), wxDragCopy);
    // A leave is held back until it is clear whether a drop follows; the OnDrop below cancels it.
    target.OnLeave();
    EXPECT_TRUE(target.OnDrop(7, 8));
    // Gives a held-back leave time to come out, so that its absence below means something.
    pumpFor(50);
    // No drop is listed either: OnDrop only agrees to it, and the toolkit hands over the data in a
    // later call.
    EXPECT_EQ(log->calls, (std::vector<std::string>{"enter", "over"}));
    // A leave with no drop after it is told.
    target.OnEnter(5, 6, wxDragCopy);
    target.OnLeave();
    pumpFor(50);
    EXPECT_EQ(log->calls, (std::vector<std::string>{"enter", "over", "enter", "leave"}));
    // After the told leave no drag is inside, so a drop is refused as at the beginning.
    EXPECT_FALSE(target.OnDrop(1, 1));
    // A listener that takes nothing the source offers gets none.
    log->accepted = kDropEffectLink;
    // The source offers copy, 1, and the listener takes link, 4; they share nothing, yet the
    // listener is still called and sees effect 0.
    EXPECT_EQ(target.OnEnter(5, 6, wxDragCopy), wxDragNone);
    EXPECT_EQ(log->effects.back(), 0);
    target.OnLeave();
    // Lets the pending leave come out while the target and its log still exist.
    pumpFor(50);
}

namespace {
// One drag from the source canvas to the target canvas; keys are held from the press to the end.
struct DragRun {
    // Copies of the logs, which outlive the windows and listeners of the run.
    std::vector<int32_t> finished;
    std::vector<std::vector<std::string>> drops;
    std::vector<int32_t> effects;
    std::vector<std::string> calls;
    bool secondStartRefused = false;
    bool stuck = false;
};

// Presses on the source, moves over the target, runs the answered command once the target has
// replied, and returns what both sides saw. The default command releases the button.
DragRun dragOnce(const std::string& keys, int32_t accepted, const std::string& answered = "xdotool mouseup 1") {
    DragRun out;
    DragFixture f;
    f.drops->accepted = accepted;
    // Screen positions mean nothing until the window is shown and has its X window. An ASSERT is
    // not possible here, as the function returns a value.
    EXPECT_TRUE(pumpUntil([&] { return f.native(f.frame.get())->IsShownOnScreen() && xidOf(f.native(f.frame.get())); }));
    pumpFor(100);
    // A drag that the target never answers would hold the test for ever: Escape ends it then.
    struct CWatchdog : public wxTimer {
        // A timer still fires while the drag keeps its own event loop running, where code after
        // the press would not be reached.
        std::function<void()> fire;
        void Notify() override { fire(); }
    } watchdog;
    watchdog.fire = [&] {
        // Lets the test fail with a clear cause instead of judging a drag that was broken off.
        out.stuck = true;
        run("xdotool key Escape mouseup 1");
    };
    // Started before the press, because the drag may take over control from then on.
    watchdog.StartOnce(5000);
    // With ctrl the command begins xdotool keydown ctrl mousemove; without keys it begins xdotool
    // mousemove.
    f.drag(keys.empty() ? "xdotool" : "xdotool keydown " + keys, f.overTarget(), answered);
    pumpUntil([&] { return !f.starter->log->finished.empty(); });
    // Stopped at once, or it could send Escape and mark a finished run as stuck.
    watchdog.Stop();
    // Held keys belong to the X server and not to this window, so they would change the next
    // drag's effect.
    if (!keys.empty()) run("xdotool keyup " + keys);
    // After an Escape the button is still down; when it is already up, this changes nothing.
    run("xdotool mouseup 1");
    // Late events reach the logs before they are copied.
    pumpFor(50);
    out.finished = f.starter->log->finished;
    out.drops = f.drops->drops;
    out.effects = f.drops->effects;
    out.calls = f.drops->calls;
    out.secondStartRefused = f.starter->secondStartRefused;
    return out;
}
}  // namespace

TEST_F(DragDropTest, DragBetweenTwoCanvasesDropsTheURIsOnce) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    const DragRun r = dragOnce("", kDropEffectCopy | kDropEffectMove);
    ASSERT_FALSE(r.stuck) << ::testing::PrintToString(r.calls);
    EXPECT_TRUE(r.secondStartRefused);
    ASSERT_EQ(r.drops.size(), 1u) << ::testing::PrintToString(r.calls);
    EXPECT_EQ(r.drops[0], (std::vector<std::string>{"file:///tmp/a.jpg", "file:///tmp/b.jpg"}));
    EXPECT_EQ(r.calls.front(), "enter");
    EXPECT_EQ(r.calls.back(), "drop");
    // The toolkit's leave just before the drop must not reach the listener.
    EXPECT_EQ(std::count(r.calls.begin(), r.calls.end(), "leave"), 0);
    // With no keys, copy and move together give move; the source must be told the same effect that
    // the target chose.
    EXPECT_EQ(r.effects.back(), kDropEffectMove);
    EXPECT_EQ(r.finished, (std::vector<int32_t>{kDropEffectMove}));
}

TEST_F(DragDropTest, KeysChooseTheEffectOfARealDrag) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    // The same two effects as in the test above, so only the held key turns move into copy.
    const DragRun copy = dragOnce("ctrl", kDropEffectCopy | kDropEffectMove);
    ASSERT_FALSE(copy.stuck);
    ASSERT_EQ(copy.drops.size(), 1u);
    EXPECT_EQ(copy.effects.back(), kDropEffectCopy);
    EXPECT_EQ(copy.finished, (std::vector<int32_t>{kDropEffectCopy}));
    // Ctrl+Shift is left to the choice table above: for these keys the toolkit's source offers only
    // link, which it cannot give, so no target is even entered.
    // A listener that takes only link sees link, though the toolkit's source cannot offer it.
    const DragRun link = dragOnce("", kDropEffectLink, "xdotool key Escape");
    ASSERT_FALSE(link.stuck);
    ASSERT_FALSE(link.effects.empty());
    // The first answer is checked, as it comes before Escape ends the drag.
    EXPECT_EQ(link.effects.front(), kDropEffectLink);
}

TEST_F(DragDropTest, EscapeCancelsADrag) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    const DragRun r = dragOnce("", kDropEffectCopy | kDropEffectMove, "xdotool key Escape");
    ASSERT_FALSE(r.stuck);
    EXPECT_TRUE(r.drops.empty());
    // A cancelled drag still tells its end once, with effect 0.
    EXPECT_EQ(r.finished, (std::vector<int32_t>{0}));
}

namespace {
// The other program of these tests, with its output read line by line while the loop runs.
class CPeer {
public:
    explicit CPeer(const std::vector<std::string>& args) {
        // The variable names the helper's folder; without it the helper is looked for beside the
        // test program itself.
        const char* dir = getenv("VESK_TEST_HELPERS");
        std::string path = std::string(dir ? dir : ".") + "/vesk_helper_dnd_peer";
        if (!dir) {
            char self[4096];
            const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
            // readlink adds no terminating zero, so the length it returns marks the end of the
            // path.
            if (n > 0) path = std::string(self, size_t(n)).substr(0, std::string(self, size_t(n)).rfind('/')) + "/vesk_helper_dnd_peer";
        }
        int out[2];
        // Both ends close on exec; the copy made as the child's standard output does not, so the
        // child keeps just that one.
        if (pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char*> argv{path.data()};
        // argv needs writable strings, and the pointers into copy and path must stay valid until
        // the spawn has returned.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        // While this process held a writing end, the pipe would never report its end after the
        // child exits.
        close(out[1]);
        m_fd = out[0];
        // Without this, has would block when the peer is silent and stop the event loop with it.
        fcntl(m_fd, F_SETFL, O_NONBLOCK);
    }
    ~CPeer() {
        if (m_pid > 0) {
            // The peer is ended and then waited for, so it leaves neither a window on the display
            // nor a zombie process.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_fd >= 0) close(m_fd);
    }
    bool running() const { return m_pid > 0; }
    // Reads what has come; true when a line starting with the text has.
    bool has(const std::string& start) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(m_fd, buffer, sizeof buffer)) > 0) m_text.append(buffer, size_t(n));
        // Searches all lines so far, so a line that came with an earlier read is still found.
        for (const std::string& line : lines())
            if (line.rfind(start, 0) == 0) return true;
        return false;
    }
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        size_t at = 0, end;
        // Only finished lines count; a part without its newline stays in m_text until the rest
        // arrives.
        while ((end = m_text.find('\n', at)) != std::string::npos) {
            out.push_back(m_text.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }
    wxPoint middle() {
        for (const std::string& line : lines()) {
            int x, y, w, h;
            // The ready line carries position and size: 100 50 40 20 gives the middle 120, 60.
            if (sscanf(line.c_str(), "ready %d %d %d %d", &x, &y, &w, &h) == 4) return wxPoint(x + w / 2, y + h / 2);
        }
        return wxPoint();
    }
    int fd() const { return m_fd; }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
    std::string m_text;
};
}  // namespace

TEST_F(DragDropTest, AnotherProgramsUriListDropsOnACanvas) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    // The escaped %20 must arrive as it is, neither decoded nor escaped twice.
    CPeer peer({"drag", "file:///tmp/one.jpg", "file:///tmp/two%20b.jpg"});
    ASSERT_TRUE(peer.running());
    DragFixture f;
    ASSERT_TRUE(pumpUntil([&] { return peer.has("ready") && f.native(f.frame.get())->IsShownOnScreen(); }));
    pumpFor(100);
    const wxPoint at = peer.middle();
    f.drops->whenAnswered = [] { run("xdotool mouseup 1"); };
    // Two small steps after the press let the other program tell a drag from a click.
    run("xdotool mousemove " + xy(at) + " mousedown 1 mousemove_relative 20 0 mousemove_relative 20 0");
    // Gives the other program time to begin its drag before the pointer reaches the canvas.
    pumpFor(100);
    run(f.overTarget());
    ASSERT_TRUE(pumpUntil([&] { return !f.drops->drops.empty(); })) << ::testing::PrintToString(f.drops->calls);
    // A second drop would arrive in this time and fail the count below.
    pumpFor(50);
    ASSERT_EQ(f.drops->drops.size(), 1u);
    EXPECT_EQ(f.drops->drops[0], (std::vector<std::string>{"file:///tmp/one.jpg", "file:///tmp/two%20b.jpg"}));
    run("xdotool mouseup 1");
}

TEST_F(DragDropTest, ADragFromACanvasDeliversItsURIsToAnotherProgram) {
    if (run("command -v xdotool").empty()) GTEST_SKIP() << "needs xdotool";
    CPeer peer({"drop"});
    ASSERT_TRUE(peer.running());
    DragFixture f;
    ASSERT_TRUE(pumpUntil([&] { return peer.has("ready") && f.native(f.frame.get())->IsShownOnScreen(); }));
    pumpFor(100);
    const wxPoint at = peer.middle();
    // The release comes once the other program has seen the drag over it.
    static CPeer* watched;
    watched = &peer;
    f.starter->inside = [at] {
        run("xdotool mousemove " + xy(at) + " mousemove_relative 5 5");
        // Watches the pipe from within the event loop, because start does not return during the
        // drag and a waiting loop here would stop it.
        g_unix_fd_add(watched->fd(), G_IO_IN, +[](gint, GIOCondition, gpointer) -> gboolean {
            // has also empties the pipe, so the watch wakes again only for new output.
            if (!watched->has("over")) return G_SOURCE_CONTINUE;
            run("xdotool mouseup 1");
            // Removing the watch ensures that the button is released once.
            return G_SOURCE_REMOVE;
        }, nullptr);
    };
    run("xdotool mousemove " + xy(f.screen(f.from.get(), 30, 30)) + " mousedown 1");
    ASSERT_TRUE(pumpUntil([&] { return peer.has("end"); })) << ::testing::PrintToString(peer.lines());
    std::vector<std::string> got = peer.lines();
    // Keeps the URI lines and drops the peer's progress lines; their order must match the
    // source's.
    got.erase(std::remove_if(got.begin(), got.end(), [](const std::string& l) { return l.rfind("file:", 0) != 0; }), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"file:///tmp/a.jpg", "file:///tmp/b.jpg"}));
    run("xdotool mouseup 1");
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Lives in main, so the private server outlasts all the tests.
    vesk::test::CPrivateDisplay display;
    // Listing the tests needs no window, so no server is started for it.
    if (::testing::GTEST_FLAG(list_tests) == false) {
        if (display.start()) {
            setenv("DISPLAY", display.name().c_str(), 1);
            // The authority file given belongs to another display and does not fit the private
            // one.
            unsetenv("XAUTHORITY");
        } else {
            fprintf(stderr, "cannot start a private Xvfb; using the display given\n");
        }
        // Read back in both cases, so the commands use the display the toolkit will open.
        const char* shown = getenv("DISPLAY");
        g_display = shown ? shown : "";
    }
    ::testing::AddGlobalTestEnvironment(new vesk::test::WxEnvironment("vesk_dragdrop_test"));
    // The wx environment registered above starts in this call, when DISPLAY is already settled.
    return RUN_ALL_TESTS();
}
