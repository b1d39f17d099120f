// End to end on an X server without direct rendering (Xvfb), where GL could only run in
// software: the demo presents through the window surface with our own scaler, so the
// picture on the screen is the scaler's picture to the byte, between black bars.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/display/scaler.h"
#include "tests/tools/deadline.h"
#include "tests/tools/png_file.h"
#include "tests/tools/test_folder.h"
#include "tests/tools/x_session.h"

namespace {

constexpr int kStartMs = 60000;  // a sanitized build on a busy machine starts slowly
constexpr int kLogoRows = 90;    // the logo's opaque top rows: the same in every frame

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Expected {
    platform::ScaleRect rect;
    std::vector<std::uint32_t> pixels;  // the whole screen as the scaler makes it
    std::int32_t rows;                  // screen rows drawn from the logo's rows alone
};

// The logo's rows scaled to the screen; the rows below them vary from frame to frame.
Expected ScaledLogo(int width, int height) {
    Image logo = ReadPngFile(ASSETS_DIR "/logo.png");
    Expected expected{platform::FitKeepingAspect(800, 600, width, height), {}, 0};
    if (logo.width != 800 || logo.height < kLogoRows) return expected;
    std::vector<std::uint32_t> frame(800 * 600, 0);
    std::copy(logo.pixels.begin(), logo.pixels.begin() + 800 * kLogoRows, frame.begin());
    expected.pixels.resize(std::size_t(width) * std::size_t(height));
    platform::ScaleReference({frame.data(), 800, 600, 800 * 4},
                             {expected.pixels.data(), width, height, width * 4});
    while (expected.rows < expected.rect.height &&
           platform::SampleAt(expected.rows, 600, expected.rect.height).next < kLogoRows) {
        ++expected.rows;
    }
    return expected;
}

// Differences in the logo's rows across the whole screen width: bars and picture.
int Differences(const Screenshot& shot, const Expected& expected, int width, int height) {
    if (shot.width != width || shot.height != height) return -1;
    int count = 0;
    for (int y = expected.rect.y; y < expected.rect.y + expected.rows; ++y) {
        for (int x = 0; x < width; ++x) {
            count += (shot.At(x, y) & 0xFFFFFF) != (expected.pixels[std::size_t(y) * width + x] & 0xFFFFFF);
        }
    }
    return count;
}

struct ScreenSize {
    int width, height;
};

class DemoPresent : public ::testing::TestWithParam<ScreenSize> {};

TEST_P(DemoPresent, ShowsTheScalersPictureBetweenBlackBars) {
    auto [width, height] = GetParam();
    Expected expected = ScaledLogo(width, height);
    ASSERT_GT(expected.rows, 0) << "no logo to compare";
    XSession x(width, height);
    ASSERT_TRUE(x.Ok()) << "Xvfb did not start";
    std::string folder = TestFolder("demo_present"), log = folder + "stderr.log";
    pid_t demo =
        x.Start(std::string("env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 ") + DEMO_PATH, log);
    std::string window = x.FindWindow("Quorvelt", kStartMs);
    ASSERT_FALSE(window.empty()) << ReadFile(log);
    int last = -1;
    EXPECT_TRUE(
        WaitUntil([&] { return (last = Differences(x.Shoot(), expected, width, height)) == 0; }, kStartMs))
        << last << " pixels differ in the scaled logo rows";
    ASSERT_TRUE(x.Key(window, "Escape"));
    EXPECT_EQ(x.Wait(demo, kStartMs), 0) << ReadFile(log);
}

// Bars left and right, above and below, and none at twice the size.
INSTANTIATE_TEST_SUITE_P(Screens, DemoPresent,
                         ::testing::Values(ScreenSize{1280, 720}, ScreenSize{640, 720},
                                           ScreenSize{1600, 1200}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
