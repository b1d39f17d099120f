// End to end: the recorder runs the demo's own loop on the headless host.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/test_folder.h"
#include "tests/tools/trace_file.h"

namespace {

using Pass = TracePass;

// The whole file as text; a file that can't be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// One recorder run: its status and everything it wrote to stdout and stderr.
struct RecorderRun {
    int status;  // the exit status, or 128 + the signal that ended it
    std::string out, err;
};

// The recorder as a user starts it, in this test's own folder.
RecorderRun RunRecorder(const std::string& folder, const std::string& arguments) {
    // Running inside the folder puts out.log and err.log there, and resolves relative output names
    // in the arguments against it.
    std::string command = "cd " + folder + " && " + RECORDER_PATH + " " + arguments + " >out.log 2>err.log";
    int result = std::system(command.c_str());
    // A normal exit gives its code; a run ended by a signal gives 128 plus the signal's number, so
    // SIGPIPE (13) shows as 141.
    int status = WIFEXITED(result) ? WEXITSTATUS(result) : 128 + WTERMSIG(result);
    return RecorderRun{status, ReadFile(folder + "out.log"), ReadFile(folder + "err.log")};
}

// Adds a trace file to the arguments and returns one entry per recorded pass; status is filled
// only when a pointer is given.
std::vector<Pass> Record(const std::string& arguments, int* status = nullptr) {
    std::string folder = TestFolder("record_runs");
    RecorderRun run = RunRecorder(folder, arguments + " --trace trace.jsonl");
    if (status) *status = run.status;
    return ReadTrace(folder + "trace.jsonl");
}

// Keeps only the passes with a nonzero tick, the ones in which a physics step ran.
std::vector<Pass> Steps(const std::vector<Pass>& passes) {
    std::vector<Pass> steps;
    for (const Pass& p : passes) {
        if (p.at("tick")) steps.push_back(p);
    }
    return steps;
}

// (x, y, size, angle) after each physics step of the first picture, from
// tests/demo/choreography_reference.py (float32 speed, round half to even).
std::vector<std::vector<long long>> ReferenceSteps() {
    // Each row holds the step number followed by x, y, size and angle, read below as indices 1 to
    // 4.
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/demo/choreography_steps.csv");
    std::vector<std::vector<long long>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::vector<long long> row;
        // std::stoll throws on a field that isn't a number, which fails the test instead of
        // producing a wrong row.
        for (std::string f; std::getline(fields, f, ',');) row.push_back(std::stoll(f));
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(Recorder, ChoreographyLandsOnStep73AndBurstsOnStep91) {
    int status = -1;
    std::vector<Pass> passes = Record("--frames 400", &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(passes.size(), 400u);
    EXPECT_EQ(passes[0].at("tick"), 1) << "the first physics step runs in pass 0";
    EXPECT_EQ(passes[0].at("clock"), 1000000);
    // At the default 60 passes a second, the clock moves 1000/60 per pass: pass 399 reads 1000000
    // + 399000/60 = 1000000 + 6650.
    EXPECT_EQ(passes[399].at("clock"), 1000000 + 399 * 1000 / 60);

    std::vector<Pass> steps = Steps(passes);
    auto reference = ReferenceSteps();
    // The 91 reference rows cover steps 1 to 91; only the first 90 are compared field by field,
    // and step 91 is checked for the burst.
    ASSERT_EQ(reference.size(), 91u);
    ASSERT_GE(steps.size(), 95u);
    for (std::size_t k = 0; k < 90; ++k) {
        SCOPED_TRACE("step " + std::to_string(k + 1));
        EXPECT_EQ(steps[k].at("x"), reference[k][1]);
        EXPECT_EQ(steps[k].at("y"), reference[k][2]);
        EXPECT_EQ(steps[k].at("size"), reference[k][3]);
        EXPECT_EQ(steps[k].at("angle"), reference[k][4]);
    }
    EXPECT_LT(steps[71].at("y"), 270);  // still falling at step 72
    EXPECT_EQ(steps[72].at("y"), 270);  // lands on step 73
    EXPECT_EQ(steps[72].at("angle"), 5);
    // Step 91 bursts (the reference's last row reaches angle 95), and the next picture starts over.
    EXPECT_EQ(steps[89].at("burst"), 0);
    // steps[90] is step 91: the burst and the next picture's restart at its starting place and
    // size come in the same step.
    EXPECT_GT(steps[90].at("burst"), 0);
    EXPECT_EQ(steps[90].at("picture"), 1);
    EXPECT_EQ(steps[90].at("x"), 80);
    EXPECT_EQ(steps[90].at("y"), -320);
    EXPECT_EQ(steps[90].at("size"), 640);
    EXPECT_EQ(steps[89].at("picture"), 0);
}

TEST(Recorder, AngleStepsByFiveUntilTheBurstAndPicturesCycle) {
    std::vector<Pass> steps = Steps(Record("--frames 1200 --fps 10"));
    std::vector<long long> pictures;
    long long maxAngle = 0;
    // Starting at 1 lets each step compare with the one before it; pictures records each change of
    // picture in order.
    for (std::size_t k = 1; k < steps.size(); ++k) {
        long long a = steps[k - 1].at("angle"), b = steps[k].at("angle");
        maxAngle = std::max(maxAngle, b);
        // An angle either holds, grows by 5, or drops to 0 after a burst.
        EXPECT_TRUE(b == a || b == a + 5 || b == 0) << a << " -> " << b;
        if (pictures.empty() || pictures.back() != steps[k].at("picture"))
            pictures.push_back(steps[k].at("picture"));
    }
    EXPECT_EQ(maxAngle, 90);  // the 19th floor step reaches 95, bursts and resets in one step
    // The three pictures repeat in the order 0, 1, 2 for as long as the run lasts.
    EXPECT_EQ(pictures, (std::vector<long long>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}));
}

TEST(Recorder, EscapeBeforeTheFirstPassEndsWithoutAFrame) {
    int status = -1;
    // --escape-at 0 stops before any pass, leaving an empty trace and status 0; at 3, only passes
    // 0 to 2 are recorded.
    EXPECT_TRUE(Record("--frames 10 --escape-at 0", &status).empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Record("--frames 10 --escape-at 3").size(), 3u);
}

TEST(Recorder, TicksKeepTheirPaceAcrossTheClockWrap) {
    // 4294967000 is 296 below 2^32, so the 32-bit clock wraps during the 60 passes.
    std::vector<Pass> passes = Record("--frames 60 --clock-start 4294967000");
    ASSERT_EQ(passes.size(), 60u);
    EXPECT_LT(passes.back().at("clock"), 1000);  // wrapped
    std::vector<Pass> steps = Steps(passes);
    // 60 passes with a step in every fourth pass give 15 steps, and this holds only if elapsed
    // time is measured correctly across the wrap.
    EXPECT_EQ(steps.size(), 15u);  // every fourth pass at 60 fps, before and after the wrap
}

TEST(Recorder, RefusesBadArgumentsSayingWhichAndWhy) {
    struct Case {
        const char* arguments;
        const char* reason;
    };
    // Most cases name --trace x or --out x, so the check for a missing output does not fire before
    // the reason under test.
    const Case cases[] = {
        {"", "--frames: how many passes to record is required"},
        {"--frames", "--frames: needs a number"},
        {"--frames abc --trace x", "--frames: 'abc' is not a whole number"},
        {"--frames 0 --trace x", "--frames: must be at least 1"},
        {"--frames -5 --trace x", "--frames: '-5' is not a whole number"},
        {"--frames 4294967296 --trace x", "--frames: '4294967296' is not a whole number"},
        {"--frames 10 --fps 0 --trace x", "--fps: must be at least 1"},
        {"--frames 10 --every 0 --out x", "--every: must be at least 1"},
        {"--frames 10 --bogus 1 --trace x", "unknown option '--bogus'"},
        {"--frames 10 --trace", "--trace: needs a file name"},
        {"--frames 10", "nothing to write: give --trace, --out, --wav or --mp4"},
    };
    std::string folder = TestFolder("record_runs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        RecorderRun run = RunRecorder(folder, c.arguments);
        // Status 2 marks a usage error, separate from status 1 for a failure during the run.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.rfind(std::string("quorvelt-record: ") + c.reason, 0), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: quorvelt-record"), std::string::npos)
            << "the usage follows the reason";
        EXPECT_EQ(run.out, "");
    }
    // No case may create x, even those that name it as an output.
    EXPECT_FALSE(std::filesystem::exists(folder + "x")) << "nothing written";
}

TEST(Recorder, HelpPrintsTheUsageOnStandardOutput) {
    RecorderRun run = RunRecorder(TestFolder("record_runs"), "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("usage: quorvelt-record --frames N", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

// A run this long would take many minutes: a refusal has to come before the first pass.
TEST(Recorder, AnOutputThatCannotBeWrittenFailsBeforeTheFirstPass) {
    std::string folder = TestFolder("record_runs");
    for (const char* output :
         {"--wav missing/tune.wav", "--mp4 missing/clip.mp4", "--out trace.jsonl/frames"}) {
        SCOPED_TRACE(output);
        // The pass count is so large that the test ends quickly only if the refusal comes before
        // recording starts.
        RecorderRun run = RunRecorder(folder, std::string("--frames 1000000 --trace trace.jsonl ") + output);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot "), std::string::npos) << run.err;
        // No line mentioning passes may appear, and the trace stays empty, because no pass ran.
        EXPECT_EQ(run.err.find("passes"), std::string::npos) << run.err;
        EXPECT_TRUE(ReadTrace(folder + "trace.jsonl").empty());
    }
}

TEST(Recorder, WritesAnMp4WithPictureAndSound) {
    std::string folder = TestFolder("record_runs");
    RecorderRun run = RunRecorder(folder, "--frames 30 --mp4 clip.mp4");
    ASSERT_EQ(run.status, 0) << run.err;
    std::string probe = "ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 " +
                        folder + "clip.mp4 >" + folder + "streams.txt";
    ASSERT_EQ(std::system(probe.c_str()), 0);
    // One H.264 picture stream at 800x600, then one AAC sound stream.
    EXPECT_EQ(ReadFile(folder + "streams.txt"), "h264,800,600\naac\n");
    // The side files written next to the clip must be gone once the clip is complete.
    EXPECT_FALSE(std::filesystem::exists(folder + "clip.mp4.video.mp4")) << "no leftovers";
    EXPECT_FALSE(std::filesystem::exists(folder + "clip.mp4.sound.wav")) << "no leftovers";
}

TEST(Recorder, ReportsAFailingFfmpegAndEndsTheRunWithStatusOne) {
    // ffmpeg writes the picture first beside the clip; a folder in its way makes it give up
    // while frames are still coming.
    std::string folder = TestFolder("record_runs");
    // A folder at the side picture file's path keeps ffmpeg from writing it.
    std::filesystem::create_directory(folder + "clip.mp4.video.mp4");
    RecorderRun run = RunRecorder(folder, "--frames 1000000 --mp4 clip.mp4 --trace trace.jsonl");
    // The recorder must notice that ffmpeg has ended and finish with status 1, not die when it
    // writes to the closed pipe.
    EXPECT_EQ(run.status, 1) << "not ended by SIGPIPE (141)";
    EXPECT_NE(run.err.find(
                  "quorvelt-record: ffmpeg exited with status 1 while taking the frames; no MP4 in clip.mp4"),
              std::string::npos)
        << run.err;
    // Fewer than 100 traced passes, out of a million asked for, shows that the run stopped soon
    // after ffmpeg failed.
    EXPECT_LT(ReadTrace(folder + "trace.jsonl").size(), 100u) << "the run ends soon after";
    // No clip is left at the requested path.
    EXPECT_FALSE(std::filesystem::exists(folder + "clip.mp4"));
}
