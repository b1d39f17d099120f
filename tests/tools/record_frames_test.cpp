// End to end: what the recorder's frames and sound hold, against the pictures and the tune
// decoded independently (libpng's simplified API, oggdec).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/tools/png_file.h"
#include "tests/tools/test_folder.h"
#include "tests/tools/trace_file.h"

namespace {

struct Recording {
    std::string dir;
    std::vector<TracePass> trace;
    Image Frame(int pass) const {
        char name[32];
        std::snprintf(name, sizeof name, "/frame-%05d.png", pass);
        return ReadPngFile(dir + name);
    }
};

// A run of the recorder into a fresh folder of the test's own.
Recording Record(const std::string& name, const std::string& arguments) {
    Recording run{TestFolder("record_runs") + name, {}};
    std::string command = std::string(RECORDER_PATH) + " " + arguments + " --out " + run.dir + " --trace " +
                          run.dir + ".jsonl 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    run.trace = ReadTrace(run.dir + ".jsonl");
    return run;
}

const Image& Logo() {
    static const Image logo = ReadPngFile(ASSETS_DIR "/logo.png");
    return logo;
}

const Image& Background() {
    static const Image background = ReadPngFile(ASSETS_DIR "/background.png");
    return background;
}

// Counts the pixels of a rectangle where the frame differs from the picture.
int Differences(const Image& frame, const Image& picture, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) count += frame.At(x, y) != picture.At(x, y);
    }
    return count;
}

int Red(std::uint32_t p) { return int(p >> 16); }

}  // namespace

TEST(RecordedFrames, LogoOnTopAndTheBackgroundBelowAreExact) {
    Recording run = Record("logo", "--frames 2");
    Image frame = run.Frame(0);
    ASSERT_EQ(frame.width, 800);
    ASSERT_EQ(Logo().width, 800);
    EXPECT_EQ(Differences(frame, Logo(), 0, 0, 800, 90), 0) << "the logo's opaque top rows";
    // Left of the stage picture and above the fires nothing but the background is drawn.
    EXPECT_EQ(Differences(frame, Background(), 0, 131, 80, 360), 0);
}

TEST(RecordedFrames, StagePictureIsWhereTheTraceSaysItLandsAndBursts) {
    // At 10 passes a second the physics step runs in every pass: step k in pass k - 1.
    Recording run = Record("stage", "--frames 95 --fps 10");
    ASSERT_EQ(run.trace.size(), 95u);
    EXPECT_EQ(run.trace[71].at("y"), 263);
    EXPECT_EQ(run.trace[72].at("y"), 270) << "lands on step 73";
    EXPECT_EQ(run.trace[90].at("burst") > 0, true) << "bursts on step 91";
    for (int pass = 80; pass <= 90; ++pass) {
        SCOPED_TRACE(pass);
        // A frame shows the picture as the previous pass left it: drawn before this pass's step.
        const TracePass& drawn = run.trace[pass - 1];
        long long size = drawn.at("size"), x = drawn.at("x"), y = drawn.at("y");
        Image frame = run.Frame(pass);
        int centreX = int(x + size / 2), centreY = int(y + size / 2);
        EXPECT_NE(frame.At(centreX, centreY), Background().At(centreX, centreY)) << "the picture adds light";
        int reach = int(size * 3 / 4 + 3);  // beyond the corners of the rotated square
        for (int outside : {centreX - reach, centreX + reach}) {
            if (outside >= 0 && outside < 800 && pass < 90) {  // pass 90 bursts over the picture
                EXPECT_EQ(frame.At(outside, centreY), Background().At(outside, centreY)) << outside;
            }
        }
        EXPECT_EQ(Differences(frame, Logo(), 0, 0, 800, 90), 0) << "the logo's top rows stay intact";
    }
    // The burst's cloud lights up the square of side 200 around its point (361, 270).
    Image burst = run.Frame(92);
    int lit = Differences(burst, Background(), 261, 170, 461, 370);
    EXPECT_GT(lit, 200 * 200 / 4);
    EXPECT_EQ(Differences(burst, Background(), 0, 131, 80, 360), 0) << "nothing far from the burst";
}

TEST(RecordedFrames, FiresBurnAlongTheBottomEdge) {
    Recording run = Record("fires", "--frames 31 --every 30");
    Image frame = run.Frame(30);
    for (int band = 0; band < 8; ++band) {
        SCOPED_TRACE(band);
        long long frameRed = 0, backgroundRed = 0;
        for (int y = 560; y < 600; ++y) {
            for (int x = band * 100; x < band * 100 + 100; ++x) {
                frameRed += Red(frame.At(x, y));
                backgroundRed += Red(Background().At(x, y));
            }
        }
        EXPECT_GT(frameRed, backgroundRed + 100 * 40 * 60) << "each stretch of the bottom edge glows";
    }
}

TEST(RecordedFrames, ThirdPictureFollowsTheSecond) {
    Recording run = Record("cycle", "--frames 183 --fps 10 --every 91");
    ASSERT_EQ(run.trace.size(), 183u);
    EXPECT_EQ(run.trace[90].at("picture"), 1);
    EXPECT_EQ(run.trace[181].at("picture"), 2);
    // Each picture first shows at (80, -320), full size: same place, different pictures.
    Image first = run.Frame(0), second = run.Frame(91), third = run.Frame(182);
    EXPECT_GT(Differences(second, first, 80, 131, 720, 319), 10000);
    EXPECT_GT(Differences(third, second, 80, 131, 720, 319), 10000);
    EXPECT_GT(Differences(third, first, 80, 131, 720, 319), 10000);
    EXPECT_EQ(Differences(third, Background(), 0, 131, 80, 360), 0);
}

TEST(RecordedSound, IsTheTuneSampleForSampleAcrossTheLoopPoint) {
    std::string folder = TestFolder("record_runs"), wav = folder + "tune.wav", raw = folder + "tune.raw";
    std::string record = std::string(RECORDER_PATH) + " --frames 70 --fps 1 --wav " + wav + " 2>/dev/null";
    ASSERT_EQ(std::system(record.c_str()), 0);
    std::string decode = "oggdec -Q -R -o " + raw + " " ASSETS_DIR "/music.ogg";
    ASSERT_EQ(std::system(decode.c_str()), 0) << "oggdec (vorbis-tools) decodes the tune independently";
    std::ifstream wavIn(wav, std::ios::binary), rawIn(raw, std::ios::binary);
    std::vector<char> wavBytes((std::istreambuf_iterator<char>(wavIn)), {});
    std::vector<char> tune((std::istreambuf_iterator<char>(rawIn)), {});
    ASSERT_EQ(tune.size(), 2919914u * 4);
    ASSERT_EQ(wavBytes.size(), 44u + 70u * 44100 * 4) << "70 passes at 1 per second, in whole frames";
    std::size_t mismatches = 0, first = 0;
    for (std::size_t k = 0; k < wavBytes.size() - 44; ++k) {
        if (wavBytes[44 + k] != tune[k % tune.size()] && mismatches++ == 0) first = k;
    }
    EXPECT_EQ(mismatches, 0u) << "first differing byte " << first;
}
