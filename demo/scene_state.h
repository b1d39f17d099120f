#pragma once
// The main program's process-wide variables, zeroed once at entry.
#include <cstdint>

#include "runtime/cursor_list.h"

struct Heap;
struct ColourBand;
struct Picture;
struct ParticleBurst;
struct IntervalTicker;
struct FlameEmitter;

struct Point {
    std::int32_t x;
    std::int32_t y;
};

struct SceneState {
    Heap* mainHeap;
    void* instance;
    ColourBand* band;
    Picture* background;
    ParticleBurst* burst;
    Picture* logo;
    IntervalTicker* ticker;
    float fallSpeed;            // pixels per tick
    std::intptr_t music;        // sound handle
    std::int32_t pictureIndex;  // 0, 1 or 2
    std::int32_t emitterX;      // placement accumulator, +35 per emitter
    std::int32_t pictureAngle;  // degrees
    std::int32_t pictureX;
    std::int32_t pictureY;
    std::int32_t pictureSize;
    std::int32_t tickFlag;
    Point burstPoint;
    Picture** pictures;       // upper bound 4; slots 0-2 used
    FlameEmitter** emitters;  // upper bound 24; slots 0-23 used
    ListVariable burstParticles;
};
