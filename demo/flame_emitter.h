#pragma once
// FlameEmitter: one small fire. A fixed set of glow particles rise from a base point, turn
// from yellow to red to grey as they age, and are reborn at the base.
#include <cstdint>

#include "video/sprite.h"

struct FlameParticle {
    std::int32_t x;
    std::int32_t y;
    std::int32_t size;
    std::int32_t life;  // also the particle's alpha
    std::int32_t speed;
    std::int32_t kind;  // 0 red, 1 yellow, 2 grey
};

struct FlameEmitter;

struct FlameEmitterMethods {
    // 1 on success; 0 when a sprite, its drawing or a 3D sprite could not be made.
    std::int32_t (*Setup)(FlameEmitter* self, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t count);
    std::int32_t (*Update)(FlameEmitter* self);
    std::int32_t (*SetPosition)(FlameEmitter* self, std::int32_t x, std::int32_t y);  // for later rebirths
    // The particles and the record; the sprites stay until the run-time frees them.
    std::int32_t (*Free)(FlameEmitter* self);
};

struct FlameEmitter {
    const FlameEmitterMethods* methods;
    std::int32_t x;
    std::int32_t y;
    std::int32_t spread;       // half the width
    FlameParticle* end;        // just past the particles
    FlameParticle* particles;  // null until Setup makes them
    SpriteHandle sprite[3];    // by kind
    std::intptr_t sprite3D[3];
};

FlameEmitter* NewFlameEmitter();  // null when memory is short
