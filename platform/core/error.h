#pragma once
// The one last-error text of the system. A failing operation sets it in the same line
// as it returns: `return Fail("PNG: not a PNG stream");`.

namespace platform {

// Converts to the zero value of whatever the failing function returns (0, nullptr, false).
struct FailureResult {
    template <class T>
    constexpr operator T() const {
        return T{};
    }
};

FailureResult Fail(const char* text);
const char* LastError();  // "" when nothing failed since the last ClearError
void ClearError();

}  // namespace platform
