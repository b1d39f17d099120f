/*
 * NewParticleBurst makes a yellow glow sprite with its 3D sprite and binds the record to a list it
 * doesn't own. Spawn appends Random(100) + count + 100 particles around a point. Update walks the
 * whole list with additive blending: it draws each particle, pushes it away from its centre, grows
 * it by 5 until it passes 100, then shrinks it by 10, and deletes it once its size is below 10.
 * Since all bursts share the list, one Update animates every live burst.
 */
#include "demo/particle_burst.h"

#include "demo/demo_object.h"
#include "demo/glow_texture.h"
#include "demo/wrap32.h"
#include "runtime/memory.h"
#include "runtime/random.h"
#include "video/sprite3d.h"

namespace {

constexpr std::int32_t kGrowing = 0, kShrinking = 1;

// Centre pixel RGB(112, 112, 7).
Colour YellowGlow(float i) { return RGB(GlowLevel(16 * i), GlowLevel(16 * i), GlowLevel(i)); }

std::int32_t Spawn(ParticleBurst* self, const Point* point, std::int32_t count) {
    const std::int32_t n = Wrap32(std::int64_t{Random(100)} + count + 100);
    for (std::int32_t k = 0; k < n; ++k) {
        ListElement* element = AddElement(self->particles);
        // When the list can't grow, the particles already added stay and the burst is simply
        // smaller.
        if (!element) break;
        auto* p = ElementData<BurstParticle>(element);
        // With count 40, x is point.x - 20 + Random(40), so count also sets the cloud's starting
        // width.
        p->x = Wrap32(std::int64_t{point->x} - count / 2 + Random(count));
        p->y = Wrap32(std::int64_t{point->y} - count / 2 + Random(count));
        p->centreX = point->x;
        p->centreY = point->y;
        p->size = Random(80) + 20;
        p->state = kGrowing;
    }
    return 0;
}

// Moves a coordinate 1 to 6 pixels away from the centre; on the centre it stays.
std::int32_t AwayFrom(std::int32_t value, std::int32_t centre) {
    if (value < centre) value = Wrap32(std::int64_t{value} - (Random(5) + 1));
    if (value > centre) value = Wrap32(std::int64_t{value} + (Random(5) + 1));
    return value;
}

// Draws a particle where it is, then moves and resizes it; false when it has faded out.
bool Animate(const ParticleBurst* self, BurstParticle& p) {
    ZoomSprite3D(self->sprite3D, p.size, p.size);
    DisplaySprite3D(self->sprite3D, p.x, p.y, p.size);
    p.x = AwayFrom(p.x, p.centreX);
    p.y = AwayFrom(p.y, p.centreY);
    // A particle starting at size 20 reaches 105 on its 17th update and turns to shrinking. It
    // falls to 5 on its 27th update and is deleted.
    p.size += p.state == kGrowing ? 5 : -10;
    if (p.size > 100) p.state = kShrinking;
    // Size 10 still survives one more update, because the draw happens first.
    return p.size >= 10;
}

std::int32_t Update(ParticleBurst* self) {
    Sprite3DBlendingMode(kGlowSource, kGlowDestination);
    // Rewinds the cursor so every Update visits each element from the first.
    ResetList(self->particles);
    while (ListElement* element = NextElement(self->particles)) {
        if (!Animate(self, *ElementData<BurstParticle>(element))) DeleteElement(self->particles);
    }
    Sprite3DBlendingMode(kGlowSource, kAfterBurstDestination);
    return 0;
}

constexpr ParticleBurstMethods kMethods = {
    .Spawn = Spawn,
    .Update = Update,
};

}  // namespace

ParticleBurst* NewParticleBurst(ListVariable* particles) {
    ParticleBurst* self = NewDemoObject<ParticleBurst>(kMethods);
    if (!self) return nullptr;
    self->particles = particles;
    self->sprite = MakeGlowSprite(YellowGlow);
    if (self->sprite) self->sprite3D = CreateSprite3D(DynamicNumber, self->sprite);
    // sprite3D starts zero-filled, so this one test also covers a failed glow sprite.
    if (!self->sprite3D) {
        FreeMemory(self);  // nothing half-made is kept
        return nullptr;
    }
    return self;
}
