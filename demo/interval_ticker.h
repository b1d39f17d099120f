#pragma once
// IntervalTicker: calls a callback with a fixed parameter when its interval has passed since
// it last fired. Turns the frame loop's irregular pace into a steady one.
#include <cstdint>

using TickProc = std::int32_t (*)(std::int32_t parameter);

struct IntervalTicker;

struct IntervalTickerMethods {
    std::int32_t (*Setup)(IntervalTicker* self, std::int32_t interval, std::int32_t parameter,
                          TickProc callback);
    std::int32_t (*Update)(IntervalTicker* self);
    std::int32_t (*Free)(IntervalTicker* self);
};

struct IntervalTicker {
    const IntervalTickerMethods* methods;
    std::uint32_t last;  // clock reading at the last firing; 0 at first, so the first update fires
    std::int32_t interval;
    std::int32_t parameter;
    TickProc callback;
};

IntervalTicker* NewIntervalTicker();  // null when memory is short
