# The presenting scaler against its reference.
list(APPEND PLATFORM_TEST_SOURCES platform/scaler_test.cpp)
