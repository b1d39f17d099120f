/*
 * Setup stores the interval, the parameter and the callback. Each Update compares the millisecond
 * clock with the last firing, and once more than the interval has passed, it records the clock and
 * calls the callback. Until Setup succeeds, callback stays null and Update does nothing.
 */
#include "demo/interval_ticker.h"

#include "demo/demo_object.h"
#include "runtime/memory.h"
#include "runtime/timing.h"

namespace {

std::int32_t Setup(IntervalTicker* self, std::int32_t interval, std::int32_t parameter, TickProc callback) {
    // On rejection the record is left unchanged.
    if (interval == 0 || !callback) return 0;
    self->interval = interval;
    self->parameter = parameter;
    self->callback = callback;
    return 1;
}

std::int32_t Update(IntervalTicker* self) {
    if (!self->callback) return 0;
    // The time since the last firing, in unsigned 32 bits, survives the clock's wrap.
    if (ElapsedMilliseconds() - self->last > static_cast<std::uint32_t>(self->interval)) {
        // The comparison is strict. With interval 20 and last 0, the callback first fires at clock
        // 21, not 20.
        self->last = ElapsedMilliseconds();
        self->callback(self->parameter);
    }
    return 0;
}

std::int32_t Free(IntervalTicker* self) {
    FreeMemory(self);
    return 0;
}

constexpr IntervalTickerMethods kMethods = {
    .Setup = Setup,
    .Update = Update,
    .Free = Free,
};

}  // namespace

IntervalTicker* NewIntervalTicker() { return NewDemoObject<IntervalTicker>(kMethods); }
