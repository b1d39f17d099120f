#include "tests/tools/test_folder.h"

#include <filesystem>

#include "tests/run_folder.h"

std::string TestFolder(const std::string& area) {
    const std::string name = CurrentTestName();
    // One folder per test, emptied first: ctest runs each test alone and a whole run one at a
    // time, and what a run leaves stays to be looked at without piling up.
    std::filesystem::path folder = std::filesystem::path(TEST_BUILD_DIR) / area / name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string() + "/";
}
