/*
 * Checks the demo's command-line parser against a table of argument lists, and checks that the
 * usage text names each option and key. Each case puts a program name in front of its arguments
 * and parses them. It then compares the chosen action, the window flag and the problem text, which
 * must be empty exactly when the action is not a refusal.
 */
#include "demo/command_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Action = DemoCommandLine::Action;

struct Case {
    std::vector<const char*> arguments;  // after the program name
    Action action;
    bool window;
    const char* problemMentions;
};

}  // namespace

TEST(DemoCommandLine, OptionsAndRefusals) {
    // Flags set before help or a refusal are kept: "--window --help" and "--window extra" both
    // leave window true. In "--help --bogus" the bogus option is never reported.
    const Case cases[] = {
        {{}, Action::kRun, false, ""},
        {{"--window"}, Action::kRun, true, ""},
        {{"--window", "--window"}, Action::kRun, true, ""},
        {{"--help"}, Action::kHelp, false, ""},
        {{"-h"}, Action::kHelp, false, ""},
        {{"--window", "--help"}, Action::kHelp, true, ""},
        {{"--fullscreen"}, Action::kRefuse, false, "--fullscreen"},
        {{"--window", "extra"}, Action::kRefuse, true, "extra"},
        {{"--help", "--bogus"}, Action::kHelp, false, ""},  // help wins when it comes first
        {{""}, Action::kRefuse, false, "''"},
    };
    for (const Case& c : cases) {
        // argv[0] is the program name, so the parser only judges what follows it.
        std::vector<const char*> argv{"quorvelt"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        DemoCommandLine line = ParseDemoCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.window, c.window);
        // An empty fragment is found at position 0 in any string, so only the refusing cases check
        // the text, and each must quote the offending argument.
        EXPECT_NE(line.problem.find(c.problemMentions), std::string::npos) << line.problem;
        EXPECT_EQ(line.problem.empty(), c.action != Action::kRefuse);
    }
}

TEST(DemoCommandLine, UsageNamesEveryOptionAndKey) {
    for (const char* word : {"--window", "--help", "Escape", "Alt+Enter", "800x600"}) {
        EXPECT_NE(std::string(kDemoUsage).find(word), std::string::npos) << word;
    }
}
