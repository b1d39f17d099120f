#pragma once
// Gives each test fresh run-time heaps, as the program's start-up makes them, and takes all four
// away afterwards: the next test in the same process starts empty and without limits.
#include <gtest/gtest.h>

#include "runtime/runtime_heaps.h"

class RuntimeHeaps : public ::testing::Test {
  protected:
    void SetUp() override { StartRuntimeHeaps(); }
    void TearDown() override { EndRuntimeHeaps(); }
};
