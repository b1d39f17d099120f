#pragma once
// A folder of the build tree for the files of one test, named after the test and the process:
// runs side by side (ctest -j, a whole test binary beside it, another checkout with its own build
// tree) never share a file, and nothing goes into the shared temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

// <suite>.<test> of the running test, fit for a file name (parameterised names carry '/').
inline std::string CurrentTestName() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "outside-a-test";
    for (char& c : name) c = c == '/' ? '_' : c;
    return name;
}

// TEST_BUILD_DIR/test-runs/<suite>.<test>.<process id>, made on first use.
inline std::filesystem::path CurrentTestFolder() {
    const std::string name = CurrentTestName();
    std::filesystem::path folder =
        std::filesystem::path(TEST_BUILD_DIR) / "test-runs" / (name + "." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    return folder;
}

// The current test's folder, emptied first; removed afterwards unless the test failed, so that
// a failure's files stay to be looked at.
class RunFolder {
  public:
    RunFolder() : path_(CurrentTestFolder()) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~RunFolder() {
        std::error_code ignored;
        if (!::testing::Test::HasFailure()) std::filesystem::remove_all(path_, ignored);
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};
