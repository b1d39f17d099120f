/*
 * Checks that each of four demo object kinds is built as one heap record, that all its instances
 * share one method table, and that Free returns exactly what construction took. Kind hides the
 * concrete type behind function pointers made by KindOf, so both tests can loop over kKinds. Heap
 * use is measured against whatever the fixture already holds. The second test uses HeapSetLimit to
 * give construction exactly enough room, or one byte less.
 */
#include "demo/demo_object.h"

#include <gtest/gtest.h>

#include "demo/colour_band.h"
#include "demo/flame_emitter.h"
#include "demo/interval_ticker.h"
#include "demo/picture.h"
#include "tests/demo/demo_fixture.h"

namespace {

using DemoObjects = DemoObjectTest;

// The kinds with a Free method, reached without knowing their types.
struct Kind {
    const char* name;
    // sizeof the concrete record; the second test sizes the heap limit from it.
    std::size_t recordSize;
    void* (*make)();
    // Gives the object's methods pointer, so two instances can be compared to show the table
    // belongs to the kind.
    const void* (*table)(void* object);
    void (*free)(void* object);
};

template <class Object>
const void* TableOf(void* object) {
    return static_cast<Object*>(object)->methods;
}

template <class Object>
void FreeObject(void* object) {
    auto* self = static_cast<Object*>(object);
    // Every kind's Free is expected to report 0 when it succeeds.
    EXPECT_EQ(self->methods->Free(self), 0);
}

template <class Object, Object* (*construct)()>
Kind KindOf(const char* name) {
    // The lambda captures nothing, since construct is a template argument, so it converts to the
    // plain function pointer the make field needs.
    return {name, sizeof(Object), [] { return static_cast<void*>(construct()); }, TableOf<Object>,
            FreeObject<Object>};
}

const Kind kKinds[] = {
    KindOf<Picture, NewPicture>("Picture"),
    KindOf<FlameEmitter, NewFlameEmitter>("FlameEmitter"),
    KindOf<ColourBand, NewColourBand>("ColourBand"),
    KindOf<IntervalTicker, NewIntervalTicker>("IntervalTicker"),
};

}  // namespace

TEST_F(DemoObjects, EachObjectTakesOneRecordAndSharesItsKindsTable) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        // A baseline taken before making, so the counts below are relative to what the fixture
        // allocated.
        const std::size_t blocks = HeapLiveBlocks(MemoryHeap);
        void* first = kind.make();
        void* second = kind.make();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks + 2);
        EXPECT_NE(kind.table(first), nullptr);
        EXPECT_EQ(kind.table(first), kind.table(second));
        kind.free(first);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks + 1);
        kind.free(second);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks) << "Free gives back all that construction took";
    }
}

// The record is all an object takes from memory: its table is its kind's, not its own.
TEST_F(DemoObjects, ConstructionNeedsRoomForTheRecordAloneAndKeepsNothingWithoutIt) {
    for (const Kind& kind : kKinds) {
        SCOPED_TRACE(kind.name);
        const std::size_t blocks = HeapLiveBlocks(MemoryHeap), bytes = HeapLiveBytes(MemoryHeap);
        // One byte short of the record. For example, with 1000 live bytes and a 40-byte record, a
        // limit of 1039 must refuse and leave no block behind, while 1040 must succeed.
        HeapSetLimit(MemoryHeap, bytes + kind.recordSize - 1);
        EXPECT_EQ(kind.make(), nullptr);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks);
        HeapSetLimit(MemoryHeap, bytes + kind.recordSize);
        void* object = kind.make();
        // The cap is set to 0 before ASSERT_NE, which can return from the test, so it is reset on
        // both paths.
        HeapSetLimit(MemoryHeap, 0);
        ASSERT_NE(object, nullptr);
        kind.free(object);
        EXPECT_EQ(HeapLiveBlocks(MemoryHeap), blocks);
    }
}
