// The controls over the picture: placement, sliders, time texts, the fade while playing, the close
// button's event, and what the panel shows of them.
#include "preview_support.h"
#include "screenshot_support.h"

using namespace preview_test;

namespace {

// Checks the overlay controls first by themselves and then inside a panel, mostly while it plays a
// fake animation. The first group hands a control an area and a point directly and, for the
// sliders, collects the events in Recorder. The panel tests play, stop, click and send enter and
// leave events, pump the event loop, and then read the panel's alpha, picture, thread state or
// close listener. Waits that depend on timers use pumpUntil with wide limits to give a slow
// machine time. The bitmap returned here is new, and whoever receives it has to free it.
wxBitmap* solid(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return new wxBitmap(image);
}

// A fixed-size control that only places itself.
class CBox : public CBaseControl {
public:
    explicit CBox(wxSize size) : m_size(size) {}
    wxSize getSize() override { return m_size; }
    void draw(const wxRect&, wxDC&, int) override {}
    bool onMouseMove(const wxRect&, const wxPoint&) override { return false; }

private:
    wxSize m_size;
};

// Returning true marks a control event as handled and ends its processing; other events go on to
// wx. Entries at the same index of ids and values belong to the same event.
class Recorder : public wxEvtHandler {
public:
    bool ProcessEvent(wxEvent& event) override {
        if (auto* control = dynamic_cast<CwxControlEvent*>(&event)) {
            ids.push_back(control->getControlId());
            values.push_back(control->getValue());
            return true;
        }
        return wxEvtHandler::ProcessEvent(event);
    }
    std::vector<int> ids;
    std::vector<double> values;
};

class CloseListener : public IPreviewCloseListener {
public:
    void onClose(CwxOverlayPreviewPanel* panel) override { closed.push_back(panel); }
    std::vector<CwxOverlayPreviewPanel*> closed;
};

}  // namespace

TEST(OverlayTest, PositionsAreFractionsOfTheAreaOrPixels) {
    const wxRect area(10, 20, 200, 100);
    // At 0.99 the middle of the 40-wide box would be at x 198 and its end at 218, so it is pushed
    // back to 200 - 40 = 160. At 0.05 centring would start it 10 pixels left of the area, so it
    // starts at the point itself, 0.05 * 200 = 10. From 1 on, the value is cut to whole pixels and
    // counted from the area's corner.
    const struct {
        double x, y;
        wxPoint expected;
    } cases[] = {
        {0.5, 0.5, wxPoint(10 + 100 - 20, 20 + 50 - 10)},  // centred on the middle
        {0.0, 0.0, wxPoint(10, 20)},                        // left and top edges
        {1.0, 1.0, wxPoint(11, 21)},                        // 1 and more are pixels
        {37.9, 12.2, wxPoint(10 + 37, 20 + 12)},
        {0.99, 0.99, wxPoint(10 + 200 - 40, 20 + 100 - 20)},  // never past the right or bottom edge
        {0.05, 0.05, wxPoint(10 + 10, 20 + 5)},               // near the left edge: the point is the left edge
    };
    for (const auto& c : cases) {
        vesk::P<CBox> box(vesk::adopt(new CBox(wxSize(40, 20))));
        const double position[2] = {c.x, c.y};
        box->setPosition(position);
        EXPECT_EQ(box->getRect(area).GetTopLeft(), c.expected) << c.x << ", " << c.y;
        EXPECT_EQ(box->getRect(area).GetSize(), wxSize(40, 20));
    }
}

// Without an hours field the minutes run past 59: 3725 seconds read 62:05, but 01:02:05 with
// hours. Where milliseconds are not shown, the fraction of 61.5 is cut off and not rounded up.
TEST(OverlayTest, TimesReadInTheirThreeFormats) {
    const struct {
        double seconds;
        const char *ms, *msms, *hms;
    } cases[] = {
        {61.5, "01:01", "01:01.500", "00:01:01"},
        {3725, "62:05", "62:05.000", "01:02:05"},
        {0, "00:00", "00:00.000", "00:00:00"},
        {100, "01:40", "01:40.000", "00:01:40"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatTimeMS(c.seconds), c.ms) << c.seconds;
        EXPECT_EQ(formatTimeMSms(c.seconds), c.msms) << c.seconds;
        EXPECT_EQ(formatTimeHMS(c.seconds), c.hms) << c.seconds;
    }
    CTimeControl time(*wxNORMAL_FONT, *wxWHITE, true);
    time.setTime(61.5);
    // With true as its last argument the control shows milliseconds. Its width depends on the
    // font, so just a lower bound is checked.
    EXPECT_EQ(time.getText(), "01:01.500");
    EXPECT_GT(time.getSize().x, 20);
}

TEST(OverlayTest, SliderClicksAtEitherEndGiveZeroAndTheMaximum) {
    CSliderControl::SPictures pictures;
    // Each bitmap from solid() is freed at the end of its statement. The copy in the struct stays
    // valid because wx bitmaps share their data by reference count.
    pictures.trackLeft = *std::unique_ptr<wxBitmap>(solid(10, 8, *wxWHITE));
    pictures.trackMiddle = *std::unique_ptr<wxBitmap>(solid(4, 8, *wxLIGHT_GREY));
    pictures.trackRight = *std::unique_ptr<wxBitmap>(solid(10, 8, *wxWHITE));
    pictures.thumb = *std::unique_ptr<wxBitmap>(solid(6, 8, *wxRED));
    vesk::P<CSliderControl> slider(vesk::adopt(new CSliderControl(4, pictures, 200, 30.0)));
    Recorder recorder;
    slider->setEventHandler(&recorder);
    const wxRect area(0, 0, 400, 100);
    const double position[2] = {0.0, 0.0};
    slider->setPosition(position);
    EXPECT_EQ(slider->getSize(), wxSize(200, 8));

    // The end pieces are 10 pixels wide, so the value runs over x 10 to 190, 180 pixels for a
    // maximum of 30. At 100 that gives 90 / 180 * 30 = 15, at 189 it gives 179 / 180 * 30 =
    // 29.8333. Points on the end pieces are clamped to 0 or 30.
    const struct {
        int x;
        double value;
    } cases[] = {{0, 0}, {5, 0}, {10, 0}, {100, 15}, {189, 29.8333}, {190, 30}, {199, 30}};
    for (const auto& c : cases) EXPECT_NEAR(slider->valueAt(area, wxPoint(c.x, 4)), c.value, 1e-3) << c.x;
    EXPECT_DOUBLE_EQ(slider->valueAt(area, wxPoint(250, 4)), -1);  // outside: the current value

    EXPECT_TRUE(slider->onLeftDown(area, wxPoint(2, 4)));
    EXPECT_TRUE(slider->isDragging());
    EXPECT_TRUE(slider->onMouseMove(area, wxPoint(195, 4)));
    // The release ends the drag even though it returns false.
    EXPECT_FALSE(slider->onLeftUp(area, wxPoint(195, 4)));
    EXPECT_FALSE(slider->isDragging());
    EXPECT_FALSE(slider->onLeftDown(area, wxPoint(250, 4)));
    // Queued control events are delivered here, so the recorder is read afterwards. Press, move
    // and release leave two of them: 0 from x 2 and 30 from x 195. The press at 250 misses the
    // slider and adds none.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(recorder.values.size(), 2u);
    EXPECT_EQ(recorder.ids, (std::vector<int>{4, 4}));
    EXPECT_DOUBLE_EQ(recorder.values[0], 0);
    EXPECT_DOUBLE_EQ(recorder.values[1], 30);

    // The volume control measures from its margins.
    vesk::P<CTwoImageVolumeControl> volume(
        vesk::adopt(new CTwoImageVolumeControl(9, *std::unique_ptr<wxBitmap>(solid(60, 10, *wxBLACK)),
                                               *std::unique_ptr<wxBitmap>(solid(60, 10, *wxGREEN)), 5, 5)));
    volume->setEventHandler(&recorder);
    // With margins of 5 the range is x 5 to 55 of the 60-wide picture: 3 lies before it and gives
    // 0, 58 lies beyond it and gives 1. The release adds no event of its own, so two presses bring
    // the recorder from two values to four.
    EXPECT_TRUE(volume->pressAt(wxSize(60, 10), wxPoint(3, 5)));
    volume->releaseAt(wxSize(60, 10));
    EXPECT_TRUE(volume->pressAt(wxSize(60, 10), wxPoint(58, 5)));
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(recorder.values.size(), 4u);
    EXPECT_DOUBLE_EQ(recorder.values[2], 0);
    EXPECT_DOUBLE_EQ(recorder.values[3], 1);
}

class OverlayPanelTest : public PanelFixture {
protected:
    // The dark grey picture lets the red channel tell whether a red mark is drawn: 0x20 is 32
    // where the picture shows, against 255 for the mark.
    void playFake() {
        animation = vesk::adopt(new CFakeAnimation(30, 64, 36, 0xff202020));
        audio = vesk::adopt(new CFakeAudio(30));
        const wxSize size(-1, -1);
        panel->open(nullptr, animation, audio, &size, "", "", "", "", 0, false);
    }
    vesk::P<CFakeAnimation> animation;
    vesk::P<CFakeAudio> audio;
};

TEST_F(OverlayPanelTest, ControlsFadeInWhilePlayingAndShowFullyWhileStopped) {
    vesk::P<CStaticImageControl> mark(vesk::adopt(new CStaticImageControl(solid(20, 20, *wxRED), true)));
    const double middle[2] = {0.5, 0.5};
    mark->setPosition(middle);
    panel->getOverlay()->add(mark);
    // Needed for the controls to fade; otherwise the alpha stays at 255 while playing.
    panel->setControlsAlwaysVisible(false);
    playFake();
    pump(200);
    const wxSize inner = panel->getInnerSize();
    // The mark is centred in the inner area, and adding the border turns that middle into window
    // coordinates.
    const int b = panel->getBorder(), cx = b + inner.x / 2, cy = b + inner.y / 2;
    EXPECT_EQ(panel->currentAlpha(), -1);  // playing, pointer outside: hidden
    EXPECT_LT(picture().GetRed(cx, cy), 100);

    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // Taken before the event, so the elapsed time is not measured shorter than the fade has run.
    const double entered = now();
    panel->onMouseEnterLeave(enter);
    EXPECT_TRUE(panel->isFading());
    EXPECT_LT(panel->currentAlpha(), 128);
    pump(100);
    const int halfway = panel->currentAlpha();
    // After 100 ms the alpha should be near 0.1 / 0.2 * 255 = 127.5. Close to 200 ms the fade may
    // already be over, so the comparison is left out from 0.19 s on.
    const double elapsed = now() - entered;
    // The alpha follows the time since the pointer came in, over 200 ms.
    if (elapsed < 0.19) { EXPECT_NEAR(halfway, elapsed / 0.2 * 255, 30) << elapsed; }
    // A loaded machine may hold the timer back: wait for the fade's end rather than a fixed time.
    EXPECT_TRUE(pumpUntil([&] { return panel->currentAlpha() == 255 && !panel->isFading(); }, 5000));
    EXPECT_GT(picture().GetRed(cx, cy), 200);
    // The X server shows the new paint once the loop has delivered it.
    Shot shot = screenshotOf(frame, panel);
    // A width of 0 means there is no screenshot; the wait then ends at once and the pixel checks
    // are passed over.
    pumpUntil([&] {
        shot = screenshotOf(frame, panel);
        return shot.shot.width == 0 || (shot.at(cx, cy) & 0xffffff) == 0xff0000u;
    }, 5000);
    if (shot.shot.width > 0) {
        EXPECT_EQ(shot.at(cx, cy) & 0xffffff, 0xff0000u);
        // The mark reaches 10 pixels from its centre, so 15 to the right lies outside it.
        EXPECT_EQ(shot.at(cx + 15, cy) & 0xffffff, 0x202020u);  // the picture beside the mark
    }

    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    panel->onMouseEnterLeave(leave);
    EXPECT_TRUE(pumpUntil([&] { return panel->currentAlpha() == -1; }, 5000));

    // Stopped, the controls show at full strength.
    panel->stop();
    // The pointer is outside and the controls were just hidden, so it is the stop that brings them
    // back.
    EXPECT_TRUE(pumpUntil([&] { return panel->currentAlpha() == 255; }, 5000));
    EXPECT_GT(picture().GetRed(cx, cy), 200);
    // And on the idle stopped panel's own paint.
    panel->stopAndReset(false);
    EXPECT_FALSE(panel->hasPlaybackThread());
    EXPECT_GT(picture().GetRed(cx, cy), 200);
}

TEST_F(OverlayPanelTest, AlwaysVisibleControlsShowWithoutFading) {
    vesk::P<CStaticImageControl> mark(vesk::adopt(new CStaticImageControl(solid(20, 20, *wxRED), true)));
    const double middle[2] = {0.5, 0.5};
    mark->setPosition(middle);
    panel->getOverlay()->add(mark);
    // No enter event is sent, so the full alpha below does not depend on the pointer.
    playFake();
    pump(200);
    EXPECT_EQ(panel->currentAlpha(), 255);
    const wxSize inner = panel->getInnerSize();
    EXPECT_GT(picture().GetRed(panel->getBorder() + inner.x / 2, panel->getBorder() + inner.y / 2), 200);
}

TEST_F(OverlayPanelTest, TheCloseButtonReachesTheCloseListener) {
    CloseListener listener;
    panel->setCloseListener(&listener);
    wxBitmap* close = vesk::getGlobal<CSkinManager>()->getBitmap("closetomin.png");
    // The skin manager keeps the loaded bitmap, so the button is given copies of its own.
    vesk::P<CButtonControl> button(vesk::adopt(new CButtonControl(
        CwxOverlayPreviewPanel::kCloseId, new wxBitmap(*close), new wxBitmap(*close), nullptr, true)));
    button->setEventHandler(panel);
    panel->getOverlay()->add(button);
    panel->setCloseButton(button);
    // Resizing makes the panel place the close button, in pixels, 20 short of the right and bottom
    // edges.
    panel->SetSize(0, 0, 300, 200);
    pump(100);
    double position[2];
    button->getPosition(position);
    EXPECT_DOUBLE_EQ(position[0], 300 - close->GetWidth() - 20);
    EXPECT_DOUBLE_EQ(position[1], 200 - close->GetHeight() - 20);

    // A click on the button, in window coordinates.
    const int b = panel->getBorder();
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    // The button's position is relative to the inner area, so the border is added; 5 more pixels
    // put the point inside the button.
    down.SetPosition(wxPoint(b + int(position[0]) + 5, b + int(position[1]) + 5));
    panel->GetEventHandler()->ProcessEvent(down);
    pump(100);
    ASSERT_EQ(listener.closed.size(), 1u);
    EXPECT_EQ(listener.closed[0], panel);

    // Other control events go on to wx's own processing.
    CwxControlEvent other(button, 3);
    // False means that nothing handled the event: its id is not the close button's, so the panel
    // does not swallow it.
    EXPECT_FALSE(panel->ProcessEvent(other));
    EXPECT_EQ(listener.closed.size(), 1u);
}

TEST_F(OverlayPanelTest, AStoppedPanelKeepsItsThreadWhileThePointerIsOverIt) {
    playFake();
    panel->setVolume(0.25);
    EXPECT_DOUBLE_EQ(panel->getVolume(), 0.25);
    panel->stop();
    ASSERT_TRUE(panel->isStopped());
    EXPECT_TRUE(panel->hasPlaybackThread());  // the stopped picture with its overlays
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    panel->onMouseEnterLeave(leave);
    // The thread must survive the first second after the pointer leaves and be gone within 2.5
    // more, so the delay lies between about 1 and 3.5 seconds.
    pump(1000);
    EXPECT_TRUE(panel->hasPlaybackThread());
    ASSERT_TRUE(pumpUntil([&] { return !panel->hasPlaybackThread(); }, 2500));
    EXPECT_TRUE(panel->isStopped());
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    // The pointer coming back starts a thread again, but playback stays stopped.
    panel->onMouseEnterLeave(enter);
    EXPECT_TRUE(panel->hasPlaybackThread());
    EXPECT_TRUE(panel->isStopped());
}

int main(int argc, char** argv) { return previewTestMain(argc, argv, "overlay_test"); }
