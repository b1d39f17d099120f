#include "tests/tools/test_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

std::string TestFolder(const std::string& area) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) c = (c == '/') ? '_' : c;  // parameterised names
    // The process id keeps a whole run of the binary and ctest's run of the same test apart.
    std::filesystem::path folder =
        std::filesystem::path(TEST_BUILD_DIR) / area / (name + "." + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}
