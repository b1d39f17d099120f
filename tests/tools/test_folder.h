#pragma once
// Each end-to-end test writes in its own fresh folder under the build tree.
#include <string>

// TEST_BUILD_DIR/<area>/<suite>.<test>/, emptied; ends with '/'.
std::string TestFolder(const std::string& area);
