// End to end: the recorder runs the demo's own loop on the headless host.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/trace_file.h"

namespace {

using Pass = TracePass;

std::vector<Pass> Record(const std::string& arguments, int* status = nullptr) {
    // Tests run in parallel: one trace file per test.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string trace = ::testing::TempDir() + test->name() + ".jsonl";
    std::remove(trace.c_str());
    std::string command = std::string(RECORDER_PATH) + " " + arguments + " --trace " + trace + " 2>/dev/null";
    int result = std::system(command.c_str());
    if (status) *status = WEXITSTATUS(result);
    return ReadTrace(trace);
}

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
    std::ifstream in(std::string(TEST_SOURCE_DIR) + "/demo/choreography_steps.csv");
    std::vector<std::vector<long long>> rows;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::vector<long long> row;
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
    EXPECT_EQ(passes[399].at("clock"), 1000000 + 399 * 1000 / 60);

    std::vector<Pass> steps = Steps(passes);
    auto reference = ReferenceSteps();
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
    // Step 91 bursts at (361, 270) with size 13 (reference row 91), and the next picture starts over.
    EXPECT_EQ(reference[90], (std::vector<long long>{91, 393, 270, 13, 95}));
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
    for (std::size_t k = 1; k < steps.size(); ++k) {
        long long a = steps[k - 1].at("angle"), b = steps[k].at("angle");
        maxAngle = std::max(maxAngle, b);
        EXPECT_TRUE(b == a || b == a + 5 || b == 0) << a << " -> " << b;
        if (pictures.empty() || pictures.back() != steps[k].at("picture")) pictures.push_back(steps[k].at("picture"));
    }
    EXPECT_EQ(maxAngle, 90);  // the 19th floor step reaches 95, bursts and resets in one step
    EXPECT_EQ(pictures, (std::vector<long long>{0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1}));
}

TEST(Recorder, EscapeBeforeTheFirstPassEndsWithoutAFrame) {
    int status = -1;
    EXPECT_TRUE(Record("--frames 10 --escape-at 0", &status).empty());
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Record("--frames 10 --escape-at 3").size(), 3u);
}

TEST(Recorder, TicksKeepTheirPaceAcrossTheClockWrap) {
    std::vector<Pass> passes = Record("--frames 60 --clock-start 4294967000");
    ASSERT_EQ(passes.size(), 60u);
    EXPECT_LT(passes.back().at("clock"), 1000);  // wrapped
    std::vector<Pass> steps = Steps(passes);
    EXPECT_EQ(steps.size(), 15u);  // every fourth pass at 60 fps, before and after the wrap
}

TEST(Recorder, RefusesBadOptions) {
    for (const char* arguments : {"", "--frames", "--frames 0 --trace x", "--frames -5 --trace x",
                                  "--frames 10 --fps 0 --trace x", "--frames 10 --bogus 1 --trace x"}) {
        std::string command = std::string(RECORDER_PATH) + " " + arguments + " 2>/dev/null";
        EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 2) << arguments;
    }
}
