#pragma once
// Gives each test fresh run-time heaps, as the program's start-up makes them, and takes all four
// away afterwards: the next test in the same process starts empty and without limits.
#include <gtest/gtest.h>

#include "runtime/runtime_heaps.h"
#include "runtime/memory.h"
#include "runtime/node_list.h"
#include "runtime/strings.h"

inline void StartRuntimeHeaps() {
    MainHeap = HeapCreate(true, 4096);
    InitStrings();
    InitNodeLists();
    InitMemory();
}

inline void EndRuntimeHeaps() {
    for (Heap** heap : {&MainHeap, &StringHeap, &NodeHeap, &MemoryHeap}) {
        HeapDestroy(*heap);
        *heap = nullptr;
    }
}

class RuntimeHeaps : public ::testing::Test {
protected:
    void SetUp() override { StartRuntimeHeaps(); }
    void TearDown() override { EndRuntimeHeaps(); }
};
