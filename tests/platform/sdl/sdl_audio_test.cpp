// The SDL host's sound output: about 100 ms queued on every back end, and SDL keeps the
// period asked for (run with SDL's dummy driver, which pulls like a real device).
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

using namespace platform;

namespace {

TEST(SdlAudio, QueuesAboutATenthOfASecondOnEveryBackEnd) {
    for (const char* driver :
         {"pulseaudio", "pipewire", "alsa", "jack", "sndio", "dummy", "disk", (const char*)nullptr}) {
        std::uint32_t period = sdl::PeriodFrames(driver);
        EXPECT_EQ(period & (period - 1), 0u) << (driver ? driver : "none") << ": a power of two";
        double queuedMs = 1000.0 * period * sdl::QueuedPeriods(driver) / kOutputRate;
        EXPECT_GE(queuedMs, 80.0) << (driver ? driver : "none");
        EXPECT_LE(queuedMs, 120.0) << (driver ? driver : "none");
    }
}

std::atomic<std::uint32_t> pulledFrames{0};
std::atomic<int> pulls{0};

void Pull(std::int16_t* frames, std::uint32_t count, void*) {
    for (std::uint32_t i = 0; i < count * 2; ++i) frames[i] = 0;
    pulledFrames = count;
    ++pulls;
}

// SDL's dummy driver for the test's span, whatever the environment says.
class SdlDummyAudio : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* was = std::getenv("SDL_AUDIODRIVER");
        had_ = was != nullptr;
        if (had_) previous_ = was;
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        pulls = 0;
        pulledFrames = 0;
    }
    void TearDown() override {
        sdl::CloseAudio();
        if (had_) {
            setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
        } else {
            unsetenv("SDL_AUDIODRIVER");
        }
    }

  private:
    bool had_ = false;
    std::string previous_;
};

TEST_F(SdlDummyAudio, TheDevicePullsWholePeriodsOfTheChosenSize) {
    ASSERT_TRUE(sdl::OpenAudio(Pull, nullptr));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pulls < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sdl::CloseAudio();
    ASSERT_GE(pulls.load(), 2) << "no pull within 10 s";
    EXPECT_EQ(pulledFrames.load(), sdl::PeriodFrames("dummy"));
}

}  // namespace
