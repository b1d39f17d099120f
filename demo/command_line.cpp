/*
 * Turns the arguments after the program name into a DemoCommandLine. --window sets the window
 * flag, --help or -h asks for the usage text, and any other argument is refused, with its text
 * kept in problem. Parsing stops at the first help or refusal, so later arguments are never looked
 * at.
 */
#include "demo/command_line.h"

#include <cstring>

const char kDemoUsage[] =
    "usage: quorvelt [--window] [--help]\n"
    "  --window    open an 800x600 window (resizable) instead of taking over the screen\n"
    "  --help      print this and exit\n"
    "keys: Escape ends the demo; Alt+Enter switches between full screen and the window.\n"
    "In the window, its close button ends the demo too; Ctrl+C in the terminal always does.\n";

DemoCommandLine ParseDemoCommandLine(int argc, const char* const* argv) {
    DemoCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--window") == 0) {
            line.window = true;
        } else if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            line.action = DemoCommandLine::Action::kHelp;
            return line;
        } else {
            line.action = DemoCommandLine::Action::kRefuse;
            line.problem = std::string("unknown option '") + argument + "'";
            return line;
        }
    }
    return line;
}
