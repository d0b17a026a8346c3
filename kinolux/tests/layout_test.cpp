#include <gtest/gtest.h>

#include "kinolux/tests/kinolux_rig.h"
#include "kinolux/video_layout.h"

namespace qb::kinolux {
namespace {

TEST(VideoLayout, AspectFromTheFileName) {
    const struct {
        const char* path;
        double aspect;
        bool named;  // the name names it (else the extension's default)
    } cases[] = {
        {"/v/Party_16x9.mp4", 16.0 / 9, true},
        {"/v/Show 4x3.mpg", 4.0 / 3, true},
        {"/v/Clip_21x9.mkv", 21.0 / 9, true},
        {"/v/Intro.mpg", 4.0 / 3, false},
        {"/v/Intro.MPG", 4.0 / 3, false},
        {"/v/Intro.avi", 16.0 / 9, false},
        {"/v/Film_4x3.mp4", 4.0 / 3, true},     // the name wins over the extension
        {"/v/Film_16x0.mp4", 16.0 / 9, false},  // no height: the extension's default
        {"/v/Box_ax3.mpg", 4.0 / 3, false},     // no width number
        {"/v/Mix_x3.avi", 16.0 / 9, false},     // "x" too near the start of the name
        {"/v/Fox.avi", 16.0 / 9, false},        // an "x" that is no aspect
        {"/4x3/Clip.avi", 16.0 / 9, false},     // folders do not count
        {"/v/Clip_5X4.avi", 16.0 / 9, false},   // only a lower-case "x"
        {"/v/x", 16.0 / 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_DOUBLE_EQ(videoAspect(c.path), c.aspect);
        EXPECT_DOUBLE_EQ(namedAspect(c.path), c.named ? c.aspect : 0.0);
    }
}

TEST(VideoLayout, PanelKeepsThePicturesShape) {
    const struct {
        int w, h;
        double aspect;
        Rect panel;
    } cases[] = {
        {800, 800, 16.0 / 9, {0, 0, 800, 450}},     // bar only at the bottom
        {1280, 720, 4.0 / 3, {160, 0, 1120, 720}},  // bars left and right
        {1280, 720, 16.0 / 9, {0, 0, 1280, 720}},   // the same shape fills the window
        {640, 360, 21.0 / 9, {0, 0, 640, 274}},    {1920, 1080, 4.0 / 3, {240, 0, 1680, 1080}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(fitPanel(c.w, c.h, c.aspect), c.panel);
    }
}

TEST(VideoLayout, WindowGoesToTheMonitorBesideThePrimary) {
    EXPECT_EQ(windowOrigin(testing::oneScreen()), (Point{0, 0}));
    EXPECT_EQ(windowOrigin(testing::twoScreens()), (Point{1920, 0}));
    // The primary need not come first in the list, nor be the one at 0,0.
    const ScreenList secondFirst{ScreenInfo{Rect{0, 0, 1920, 1080}, false},
                                 ScreenInfo{Rect{1920, 0, 3840, 1080}, true}};
    EXPECT_EQ(windowOrigin(secondFirst), (Point{0, 0}));
    const ScreenList below{ScreenInfo{Rect{0, 0, 1920, 1080}, true}, ScreenInfo{Rect{0, 1080, 1280, 1800}, false}};
    EXPECT_EQ(windowOrigin(below), (Point{0, 1080}));
    EXPECT_EQ(windowOrigin({}), (Point{0, 0}));
}

TEST(VideoLayout, SoundFilesByExtension) {
    for (const char* p : {"a.mp3", "b.WAV", "c.Wma", "/x.y/d.MP3"}) EXPECT_TRUE(isAudioFile(p)) << p;
    for (const char* p : {"a.mp4", "b.mpg", "mp3", "c.mp3.avi", "d.ogg"}) EXPECT_FALSE(isAudioFile(p)) << p;
}

}  // namespace
}  // namespace qb::kinolux
