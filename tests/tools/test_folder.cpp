#include "tests/tools/test_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

std::string TestFolder(const std::string& area) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    for (char& c : name) c = (c == '/') ? '_' : c;  // parameterised names
    // One folder per test, emptied first: ctest runs each test alone and a whole run one at a
    // time, and what a run leaves stays to be looked at without piling up.
    std::filesystem::path folder = std::filesystem::path(TEST_BUILD_DIR) / area / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}
