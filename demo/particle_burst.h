#pragma once
// ParticleBurst: the explosion that ends each stage picture. A cloud of glowing particles
// flies outward from a point, swells and fades. New bursts add to the same list, so bursts
// can overlap.
#include <cstdint>

#include "demo/scene_state.h"
#include "runtime/cursor_list.h"
#include "video/sprite.h"

struct BurstParticle {     // the data of each list element
    std::int32_t centreX;  // the point the particle flies away from
    std::int32_t centreY;
    std::int32_t x;  // top-left corner of the drawn glow
    std::int32_t y;
    std::int32_t size;   // drawn width and height, and alpha
    std::int32_t state;  // 0 growing, 1 shrinking
};

struct ParticleBurst;

struct ParticleBurstMethods {
    std::int32_t (*Spawn)(ParticleBurst* self, const Point* point, std::int32_t count);
    std::int32_t (*Update)(ParticleBurst* self);
};

struct ParticleBurst {
    const ParticleBurstMethods* methods;
    std::intptr_t sprite3D;
    SpriteHandle sprite;
    ListVariable* particles;  // the main program's list of BurstParticle
};

// Null when the record, the glow sprite or its 3D sprite can't be made.
ParticleBurst* NewParticleBurst(ListVariable* particles);
