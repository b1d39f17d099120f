/*
 * Runs one small fire. Setup records the base point, makes a red, a yellow and a grey glow sprite
 * with a 3D sprite for each, and fills a particle array above the base. Each Update ages every
 * particle, rebirths the exhausted ones at the base and draws each one as its kind's 3D sprite,
 * with a slightly jittered zoom and its life as alpha. SetPosition only moves the base, so it
 * affects nothing until particles are reborn. Free releases the array and the record.
 */
#include "demo/flame_emitter.h"

#include "demo/demo_object.h"
#include "demo/glow_texture.h"
#include "demo/wrap32.h"
#include "runtime/memory.h"
#include "runtime/random.h"
#include "video/sprite3d.h"

namespace {

constexpr std::int32_t kRed = 0, kYellow = 1, kGrey = 2;

// Intensity i runs up to 7, so the centre pixel is RGB(224, 7, 7): a strong red with a faint tint.
Colour RedGlow(float i) { return RGB(GlowLevel(32 * i), GlowLevel(i), GlowLevel(i)); }
Colour YellowGlow(float i) { return RGB(GlowLevel(32 * i), GlowLevel(32 * i), GlowLevel(i)); }
Colour GreyGlow(float i) { return RGB(GlowLevel(16 * i), GlowLevel(16 * i), GlowLevel(16 * i)); }
// Indexed by kind, so kRed, kYellow and kGrey pick the same slot here and in sprite[] and
// sprite3D[].
constexpr GlowColour kGlows[3] = {RedGlow, YellowGlow, GreyGlow};

void Reborn(FlameEmitter* self, FlameParticle& p) {
    // Offsets start a quarter spread left of the base. With a width of 40 the spread is 20, and x
    // is base - 5 + Random(10).
    p.x = Wrap32(std::int64_t{self->x} - self->spread / 4 + Random(self->spread / 2));
    p.y = Wrap32(std::int64_t{self->y} - 32);
    p.kind = Random(1) + 1;  // yellow or grey
    p.size = Wrap32(std::int64_t{self->spread} * 3);
    // Life starts at 100 or more, so a reborn yellow particle turns red only after it has aged
    // below 70.
    p.life = Random(50) + 100;
    p.speed = Random(2) + 1;
}

void Age(FlameParticle& p) {
    p.y = Wrap32(std::int64_t{p.y} - p.speed);
    // Life falls faster than the particle rises: speed times a random factor of Random(2) + 1.
    p.life -= p.speed * (Random(2) + 1);
    if (p.life < 70 && p.kind == kYellow) p.kind = kRed;
    if (p.life < 30 && p.kind == kRed) p.kind = kGrey;  // both changes can happen in one update
}

// An early 0 return leaves particles null, because the record was zero-filled, so Update then
// draws nothing.
std::int32_t Setup(FlameEmitter* self, std::int32_t x, std::int32_t y, std::int32_t width,
                   std::int32_t count) {
    self->x = x;
    self->y = y;
    self->spread = width / 2;
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        self->sprite[kind] = MakeGlowSprite(kGlows[kind]);
        if (!self->sprite[kind]) return 0;
        self->sprite3D[kind] = CreateSprite3D(DynamicNumber, self->sprite[kind]);
        if (!self->sprite3D[kind]) return 0;
    }
    // The product is taken in 64 bits, so a large count can't overflow int before AllocateMemory
    // sees it.
    self->particles = static_cast<FlameParticle*>(
        AllocateMemory(std::int64_t{count} * std::int64_t(sizeof(FlameParticle))));
    if (!self->particles) return 0;
    self->end = self->particles + count;
    for (FlameParticle* p = self->particles; p < self->end; ++p) {
        p->x = Wrap32(std::int64_t{x} - self->spread / 4 + Random(self->spread / 2));
        // The first particles are scattered up to a full spread above the flame base and given
        // short lives, so the fire looks lit at once and soon settles into rebirths.
        p->y = Wrap32(std::int64_t{y} - 32 - Random(self->spread));
        p->size = Wrap32(std::int64_t{self->spread} * 3);
        p->life = Random(50);
        p->speed = Random(2) + 1;
        p->kind = Random(2);
    }
    return 1;
}

std::int32_t Update(FlameEmitter* self) {
    if (!self->particles) return 0;
    for (FlameParticle* p = self->particles; p < self->end; ++p) {
        Age(*p);
        // The rebirth happens before drawing, so an exhausted particle appears at the base in this
        // same update.
        if (p->life < p->speed || p->size < p->speed) Reborn(self, *p);
        const std::int32_t height =
            Wrap32(std::int64_t{p->size} + Random(3));  // drawn before the width's number
        const std::int32_t width = Wrap32(std::int64_t{p->size} + Random(4));
        ZoomSprite3D(self->sprite3D[p->kind], width, height);
        // Life doubles as alpha, so particles fade as they age.
        DisplaySprite3D(self->sprite3D[p->kind], p->x, p->y, p->life);
    }
    return 0;
}

std::int32_t SetPosition(FlameEmitter* self, std::int32_t x, std::int32_t y) {
    self->x = x;
    self->y = y;
    return 0;
}

std::int32_t Free(FlameEmitter* self) {
    FreeMemory(self->particles);
    FreeMemory(self);
    return 0;
}

constexpr FlameEmitterMethods kMethods = {
    .Setup = Setup,
    .Update = Update,
    .SetPosition = SetPosition,
    .Free = Free,
};

}  // namespace

FlameEmitter* NewFlameEmitter() { return NewDemoObject<FlameEmitter>(kMethods); }
