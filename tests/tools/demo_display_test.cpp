// End to end on a real X server: the demo with its SDL2 host under a private Xvfb.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/tools/png_file.h"
#include "tests/tools/x_session.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The parts of the picture that are the same in every frame: the logo's opaque top rows and,
// left of the stage picture and above the fires, the background (both exact at 800x600).
int StaticDifferences(const Screenshot& shot) {
    static const Image logo = ReadPngFile(ASSETS_DIR "/logo.png");
    static const Image background = ReadPngFile(ASSETS_DIR "/background.png");
    if (shot.width != 800 || shot.height != 600 || logo.width != 800) return -1;
    int count = 0;
    for (int y = 0; y < 90; ++y) {
        for (int x = 0; x < 800; ++x) count += shot.At(x, y) != logo.At(x, y);
    }
    for (int y = 131; y < 360; ++y) {
        for (int x = 0; x < 80; ++x) count += shot.At(x, y) != background.At(x, y);
    }
    return count;
}

std::string LogPath(const char* name) { return ::testing::TempDir() + name; }

// SDL loads its X11 and D-Bus libraries at run time and unloads them before the exit-time
// leak check, which then can't tell their leftovers from ours: leaks are checked in the
// recorder's runs of the same code instead.
const std::string kDemo = std::string("env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") + DEMO_PATH;

}  // namespace

TEST(DemoOnX, RunsFullScreenSurvivesLosingFocusAndEndsOnEscape) {
    XSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string log = LogPath("demo-run.log");
    pid_t demo = x.Start(kDemo, log);
    std::string window = x.FindWindow("Quorvelt", 15000);
    ASSERT_FALSE(window.empty()) << ReadFile(log);
    EXPECT_EQ(x.Geometry(window), "800x600") << "desktop full screen";
    Pause(1000);
    EXPECT_EQ(StaticDifferences(x.Shoot()), 0) << "logo and background as the recorder draws them";

    unsigned long decoy = x.OpenDecoy();
    Pause(500);
    EXPECT_TRUE(x.Running(demo)) << ReadFile(log);
    EXPECT_GT(StaticDifferences(x.Shoot()), 0) << "the decoy covers the demo";
    x.CloseDecoy(decoy);
    EXPECT_TRUE(x.Focus(window));
    Pause(500);
    EXPECT_TRUE(x.Running(demo)) << ReadFile(log);
    EXPECT_EQ(StaticDifferences(x.Shoot()), 0) << "presenting again after the display came back";

    ASSERT_TRUE(x.Key(window, "Escape"));
    EXPECT_EQ(x.Wait(demo, 15000), 0) << ReadFile(log);
    EXPECT_TRUE(x.FindWindow("Quorvelt", 0).empty()) << "the desktop is back";
}

TEST(DemoOnX, WithoutADisplayPrintsTheMessageAndExitsWithOne) {
    std::string log = LogPath("demo-nodisplay.log");
    std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy ") +
                          DEMO_PATH + " 2>" + log;
    int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(ReadFile(log).find("DirectX 7 or later can't be initialized correctly"), std::string::npos)
        << ReadFile(log);
}
