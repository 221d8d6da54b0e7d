// The preview panel playing renderer movies on the null sound device: pacing, position notices,
// seek, pause, loop, the stopped picture, buffering and the failures that must not freeze it.
#include <dirent.h>

#include "../../../vesk/test/xwd_support.h"
#include "preview_support.h"

using namespace preview_test;

namespace {

// Plays the track lists when the panel asks, as the editor frame does.
class Player : public RecordingListener {
public:
    Player(CwxPreviewPanel* panel, std::string video, std::string audio, double start = 0)
        : m_panel(panel), m_video(std::move(video)), m_audio(std::move(audio)), m_start(start) {}
    void onPlayRequest(CwxPreviewPanel* panel) override {
        RecordingListener::onPlayRequest(panel);
        m_panel->playTracklists(wxString::FromUTF8(m_video), wxString::FromUTF8(m_audio), wxSize(320, 180),
                                "file:///C:/", "", "", "", m_start);
    }

private:
    CwxPreviewPanel* m_panel;
    std::string m_video, m_audio;
    double m_start;
};

int threadCount() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') ++count;
        closedir(dir);
    }
    return count;
}

}  // namespace

class PanelTest : public PanelFixture {};

TEST_F(PanelTest, PlaysTwentySecondsInStepWithTheSoundClockThenSeeksAndStops) {
    Player player(panel, videoList(20), audioList(20));
    panel->setListener(&player);
    panel->playTracklistsFromStart(wxString::FromUTF8(videoList(20)), wxString::FromUTF8(audioList(20)),
                                   wxSize(320, 180), "file:///C:/", "", "", "");
    ASSERT_TRUE(panel->isPlaying());
    EXPECT_DOUBLE_EQ(panel->getDuration(), 20.0);
    const double started = now();
    pumpUntil([&] { return now() - started >= 10.0; }, 11000);
    const double position = player.last();
    EXPECT_NEAR(position, 10.0, 0.5);
    const auto notices = player.copy();
    ASSERT_GT(notices.size(), 10u);
    for (size_t i = 1; i < notices.size(); ++i) EXPECT_GE(notices[i].wall - notices[i - 1].wall, 0.499) << i;
    // The picture fills the area by its own proportions: 16:9 in 384 x 284.
    const wxSize inner = panel->getInnerSize();
    const int height = inner.x * 9 / 16;
    EXPECT_EQ(panel->getPictureRect(), wxRect(0, (inner.y - height) / 2, inner.x, height));

    panel->seek(12);
    pump(1000);
    EXPECT_NEAR(panel->getPosition(), 13.0, 0.5);
    panel->seek(30);
    EXPECT_DOUBLE_EQ(panel->getPosition(), 18.0);
    pump(500);
    EXPECT_NEAR(panel->getPosition(), 18.5, 0.5);
    ASSERT_TRUE(pumpUntil([&] { return panel->isStopped(); }, 4000))
        << panel->getPosition() << " buffering " << panel->isBuffering() << " queued "
        << panel->getAudioDevice()->getBufferedBytes() << " open " << panel->getAudioDevice()->isOpen();
    EXPECT_EQ(player.playRequests, 1);
}

int main(int argc, char** argv) { return previewTestMain(argc, argv, "panel_test"); }
