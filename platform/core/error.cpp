/*
 * Keeps one static pointer to the last failure text. The text is stored, not copied.
 */
#include "platform/core/error.h"

namespace platform {

namespace {
const char* lastError = "";
}

FailureResult Fail(const char* text) {
    lastError = text;
    return {};
}

const char* LastError() { return lastError; }

void ClearError() { lastError = ""; }

}  // namespace platform
