// Durations from the music's length: spread over pictures and transitions, less reserved credits time
// and the cross-fades, and automatic length off without music.
#include <gtest/gtest.h>

#include "med/project/AutoLength.h"
#include "med_test_support.h"

namespace {

vesk::P<med::CMusicManager> musicOf(std::initializer_list<const char*> names, bool crossfade = false) {
    // Music lasts as many seconds as its name says.
    med::CMusicItem::setDurationSource([](const wxFileName& file) {
        double seconds = 0;
        file.GetName().ToCDouble(&seconds);
        return seconds;
    });
    auto music = vesk::create<med::CMusicManager>();
    for (const char* name : names) music->addMusicItem(vesk::create<med::CMusicItem>(wxFileName(name), 0.0, 1.0));
    music->setCrossfade(crossfade);
    med::CMusicItem::setDurationSource(nullptr);
    return music;
}

TEST(AutoLength, SpreadsTheMusicOverPicturesAndTransitions) {
    const struct {
        std::initializer_list<const char*> music;
        bool crossfade;
        int repetitions, pictures;
        double proportion, reserved, picture, transition;
    } cases[] = {
        {{"20.mp3"}, false, 1, 2, 0.5, 0, 5, 10},
        {{"20.mp3"}, false, 1, 1, 0.5, 0, 20, 0},  // one picture takes it all
        {{"20.mp3"}, false, 1, 0, 0.5, 0, 0, 0},
        {{"20.mp3"}, false, 2, 2, 0.5, 0, 10, 20},  // repeated music counts as often
        // Three pieces cross-fading lose two seconds for each of the two fades.
        {{"10.mp3", "10.mp3", "14.mp3"}, true, 1, 2, 0.5, 0, 7.5, 15},
        // Reserved credits time comes off every item; a picture never drops below 1 s.
        {{"20.mp3"}, false, 1, 2, 0.5, 3, 4, 9},
        {{"20.mp3"}, false, 1, 2, 0.5, 30, 1, 0},
    };
    for (const auto& c : cases) {
        const auto music = musicOf(c.music, c.crossfade);
        const med::SAutoLength got = med::computeAutoLength(*music, c.repetitions, c.pictures, c.proportion, c.reserved);
        EXPECT_DOUBLE_EQ(got.pictureDuration, c.picture) << c.pictures << " " << c.reserved;
        EXPECT_DOUBLE_EQ(got.transitionDuration, c.transition) << c.pictures << " " << c.reserved;
    }
}

TEST(AutoLength, NoMusicSwitchesItOffAndKeepsTheDurations) {
    med::CSlideDuration settings;
    settings.setAutoLength(true);
    settings.setPictureDuration(4);
    settings.setTransitionDuration(2);
    EXPECT_FALSE(med::applyAutoLength(settings, *musicOf({}), 3, 0));
    EXPECT_FALSE(settings.autoLength());
    EXPECT_DOUBLE_EQ(settings.pictureDuration(), 4);
    EXPECT_DOUBLE_EQ(settings.transitionDuration(), 2);

    settings.setAutoLength(true);
    settings.setTransitionProportion(0.5);
    EXPECT_TRUE(med::applyAutoLength(settings, *musicOf({"20.mp3"}), 2, 0));
    EXPECT_DOUBLE_EQ(settings.pictureDuration(), 5);
    EXPECT_DOUBLE_EQ(settings.transitionDuration(), 10);
    // Off stays off, and nothing is derived.
    settings.setAutoLength(false);
    EXPECT_FALSE(med::applyAutoLength(settings, *musicOf({"40.mp3"}), 2, 0));
    EXPECT_DOUBLE_EQ(settings.pictureDuration(), 5);
}

}  // namespace
MED_TEST_MAIN("med_autolength_test")
