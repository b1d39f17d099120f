// End to end on a real X server: the demo with its SDL2 host under a private Xvfb, started as a
// user starts it. The host's log (QUORVELT_HOST_LOG) tells what it did and in which order.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "tests/tools/deadline.h"
#include "tests/tools/png_file.h"
#include "tests/tools/test_folder.h"
#include "tests/tools/x_session.h"

namespace {

constexpr int kStartMs = 60000;  // a sanitized build on a busy machine starts slowly
constexpr int kChangeMs = 20000;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

// SDL loads its X11 and D-Bus libraries at run time and unloads them before the exit-time
// leak check, which then can't tell their leftovers from ours: leaks are checked in the
// recorder's runs of the same code instead.
std::string Demo(const std::string& hostLog, const std::string& arguments = "") {
    return "env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 QUORVELT_HOST_LOG=" + hostLog + " " +
           DEMO_PATH + (arguments.empty() ? "" : " " + arguments);
}

bool Logged(const std::string& hostLog, const std::string& line) {
    return ReadFile(hostLog).find(line + "\n") != std::string::npos;
}

// The lines of the host's log that say how the run ended, in order.
std::vector<std::string> Ending(const std::string& hostLog) {
    std::vector<std::string> lines;
    std::stringstream text(ReadFile(hostLog));
    for (std::string line; std::getline(text, line);) {
        if (line.rfind("signal", 0) == 0 || line == "display restored" || line == "sound closed" ||
            line.rfind("exit", 0) == 0) {
            lines.push_back(line.substr(0, line.find(" after")));
        }
    }
    return lines;
}

// Runs a shell line to its end; its exit status, with stdout and stderr kept in files.
int RunToEnd(const std::string& command, const std::string& out, const std::string& err) {
    int status = std::system((command + " >" + out + " 2>" + err).c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool AllBlack(const Screenshot& shot, int x, int top, int bottom) {
    for (int y = top; y < bottom; ++y) {
        if (shot.At(x, y) != 0) return false;
    }
    return true;
}

}  // namespace

TEST(DemoOnX, RunsFullScreenSurvivesLosingFocusAndEndsOnEscape) {
    XSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string folder = TestFolder("demo_runs"), log = folder + "stderr.log", hostLog = folder + "host.log";
    pid_t demo = x.Start(Demo(hostLog), log);
    std::string window = x.FindWindow("Quorvelt", kStartMs);
    ASSERT_FALSE(window.empty()) << ReadFile(log);
    EXPECT_EQ(x.Geometry(window), "800x600") << "desktop full screen";
    EXPECT_TRUE(WaitUntil([&] { return StaticDifferences(x.Shoot()) == 0; }, kStartMs))
        << "logo and background as the recorder draws them";

    unsigned long decoy = x.OpenDecoy();
    EXPECT_TRUE(WaitUntil([&] { return StaticDifferences(x.Shoot()) > 0; }, kChangeMs))
        << "the decoy covers the demo";
    EXPECT_TRUE(x.Running(demo)) << ReadFile(log);
    x.CloseDecoy(decoy);
    EXPECT_TRUE(x.Focus(window));
    EXPECT_TRUE(WaitUntil([&] { return StaticDifferences(x.Shoot()) == 0; }, kChangeMs))
        << "presenting again after the display came back";

    // In full screen a close request (Alt+F4) does not end the demo: it goes on presenting.
    x.RequestClose(window);
    ASSERT_TRUE(WaitUntil([&] { return Logged(hostLog, "close request"); }, kChangeMs)) << ReadFile(hostLog);
    Screenshot after = x.Shoot();
    EXPECT_TRUE(WaitUntil([&] { return x.Shoot().pixels != after.pixels; }, kChangeMs)) << "frames go on";
    EXPECT_TRUE(x.Running(demo)) << ReadFile(log);

    ASSERT_TRUE(x.Key(window, "Escape"));
    EXPECT_EQ(x.Wait(demo, kChangeMs), 0) << ReadFile(log);
    EXPECT_TRUE(x.FindWindow("Quorvelt", 0).empty()) << "the desktop is back";
    EXPECT_EQ(Ending(hostLog), (std::vector<std::string>{"display restored", "sound closed", "exit 0"}));
}

TEST(DemoOnX, EscapeDuringSetUpEndsTheRunWithoutAFrame) {
    XSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string folder = TestFolder("demo_runs"), log = folder + "stderr.log", hostLog = folder + "host.log";
    pid_t demo = x.Start(Demo(hostLog), log);
    // The window is shown when the screen opens, before the scene is set up: hold the demo
    // there, press Escape into its queue, and let it go on.
    std::string window = x.FindWindow("Quorvelt", kStartMs);
    ASSERT_FALSE(window.empty()) << ReadFile(log);
    kill(demo, SIGSTOP);
    bool early = !Logged(hostLog, "first frame presented");
    EXPECT_TRUE(x.Key(window, "Escape"));
    kill(demo, SIGCONT);
    ASSERT_TRUE(early) << "set-up ended before the window was seen; nothing to test";
    EXPECT_EQ(x.Wait(demo, kStartMs), 0) << ReadFile(log);
    EXPECT_TRUE(Logged(hostLog, "exit 0 after 0 frames presented")) << ReadFile(hostLog);
}

class DemoStopSignal : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(DemoStopSignal, EndsTheDemoTheOrderlyWayWithTheShellsStatus) {
    auto [signal, status] = GetParam();
    XSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string folder = TestFolder("demo_runs"), log = folder + "stderr.log", hostLog = folder + "host.log";
    pid_t demo = x.Start(Demo(hostLog), log);
    ASSERT_TRUE(WaitUntil([&] { return Logged(hostLog, "first frame presented"); }, kStartMs))
        << ReadFile(log);
    kill(demo, signal);
    EXPECT_EQ(x.Wait(demo, kChangeMs), status) << ReadFile(log);
    EXPECT_TRUE(x.FindWindow("Quorvelt", 0).empty()) << "the desktop is back";
    EXPECT_EQ(Ending(hostLog),
              (std::vector<std::string>{"signal " + std::to_string(signal), "display restored",
                                        "sound closed", "exit " + std::to_string(status)}));
}

INSTANTIATE_TEST_SUITE_P(InterruptAndTerminate, DemoStopSignal,
                         ::testing::Values(std::make_pair(SIGINT, 130), std::make_pair(SIGTERM, 143)));

TEST(DemoOnX, WindowModeScalesSwitchesWithAltEnterAndClosesLikeEscape) {
    XSession x(1024, 768);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string folder = TestFolder("demo_runs"), log = folder + "stderr.log", hostLog = folder + "host.log";
    pid_t demo = x.Start(Demo(hostLog, "--window"), log);
    std::string window = x.FindWindow("Quorvelt", kStartMs);
    ASSERT_FALSE(window.empty()) << ReadFile(log);
    EXPECT_EQ(x.Geometry(window), "800x600");
    ASSERT_TRUE(WaitUntil([&] { return Logged(hostLog, "first frame presented"); }, kStartMs))
        << ReadFile(log);

    // Wider than 4:3: black bars left and right, the picture in the middle.
    x.Resize(window, 1000, 500);
    XSession::Place place = x.Where(window);
    ASSERT_EQ(place.width, 1000);
    auto barsAndPicture = [&] {
        Screenshot shot = x.Shoot();
        int top = place.y, bottom = place.y + place.height;
        return AllBlack(shot, place.x + 80, top, bottom) && AllBlack(shot, place.x + 920, top, bottom) &&
               !AllBlack(shot, place.x + 500, top, bottom);
    };
    EXPECT_TRUE(WaitUntil(barsAndPicture, kChangeMs)) << "aspect kept in the resized window";

    auto at = [&](const char* size) { return [&x, &window, size] { return x.Geometry(window) == size; }; };
    ASSERT_TRUE(x.Key(window, "alt+Return"));
    EXPECT_TRUE(WaitUntil(at("1024x768"), kChangeMs)) << "full screen";
    ASSERT_TRUE(x.Key(window, "alt+Return"));
    EXPECT_TRUE(WaitUntil(at("800x600"), kChangeMs)) << "back in the window";
    Screenshot before = x.Shoot();
    EXPECT_TRUE(WaitUntil([&] { return x.Shoot().pixels != before.pixels; }, kChangeMs)) << "frames go on";
    EXPECT_TRUE(x.Running(demo)) << ReadFile(log);

    x.RequestClose(window);
    EXPECT_EQ(x.Wait(demo, kChangeMs), 0) << ReadFile(log);
    EXPECT_EQ(Ending(hostLog), (std::vector<std::string>{"display restored", "sound closed", "exit 0"}));
    EXPECT_TRUE(Logged(hostLog, "full screen") && Logged(hostLog, "window")) << ReadFile(hostLog);
}

TEST(DemoWithoutX, WithoutADisplayPrintsTheMessageAndExitsWithOneAtOnce) {
    std::string folder = TestFolder("demo_runs");
    // As a user in a terminal without a desktop runs it: no display variables at all.
    std::string command =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
        "ASAN_OPTIONS=detect_leaks=0 " DEMO_PATH;
    EXPECT_EQ(RunToEnd("timeout 60 " + command, folder + "out.log", folder + "err.log"), 1);
    std::string err = ReadFile(folder + "err.log");
    EXPECT_NE(err.find("quorvelt: DirectX 7 or later can't be initialized correctly (no display)"),
              std::string::npos)
        << err;
}

TEST(DemoWithoutX, AVideoDriverTheUserNamesIsTaken) {
    std::string folder = TestFolder("demo_runs"), hostLog = folder + "host.log";
    std::string command = "exec env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen " + Demo(hostLog);
    pid_t demo = fork();
    if (demo == 0) {
        execl("/bin/sh", "sh", "-c", (command + " 2>" + folder + "err.log").c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(demo, 0);
    bool presented = WaitUntil([&] { return Logged(hostLog, "first frame presented"); }, kStartMs);
    kill(demo, SIGTERM);
    int status = 0;
    waitpid(demo, &status, 0);
    EXPECT_TRUE(presented) << ReadFile(folder + "err.log");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << status;
}

TEST(DemoCommand, HelpAndUnknownOptions) {
    std::string folder = TestFolder("demo_runs"), out = folder + "out.log", err = folder + "err.log";
    EXPECT_EQ(RunToEnd(DEMO_PATH " --help", out, err), 0);
    EXPECT_NE(ReadFile(out).find("usage: quorvelt [--window]"), std::string::npos) << ReadFile(out);
    EXPECT_EQ(ReadFile(err), "");
    EXPECT_EQ(RunToEnd(DEMO_PATH " --windowed", out, err), 2);
    EXPECT_EQ(ReadFile(out), "");
    EXPECT_NE(ReadFile(err).find("unknown option '--windowed'"), std::string::npos) << ReadFile(err);
    EXPECT_NE(ReadFile(err).find("usage: quorvelt"), std::string::npos) << ReadFile(err);
}
