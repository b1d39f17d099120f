#pragma once
// Gives each test fresh run-time heaps, as the program's start-up makes them.
#include <gtest/gtest.h>

#include "runtime/runtime_heaps.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"

class RuntimeHeaps : public ::testing::Test {
protected:
    void SetUp() override {
        MainHeap = HeapCreate(true, 4096);
        InitStrings();
        InitNodeLists();
        InitMemory();
    }
    void TearDown() override {
        HeapDestroy(MainHeap);
        MainHeap = nullptr;
    }
};
