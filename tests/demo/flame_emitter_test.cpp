/*
 * Tests a flame emitter on the demo fixture. Setup(x, y, width, count) fills the particle array
 * between particles and end. Each Update, run inside Start3D/Stop3D with glow blending, draws and
 * ages the particles and rebirths any that fall below their speed. The tests read the array
 * directly to check ranges after setup, life bounds over many frames, colour changes by kind, that
 * SetPosition reaches only reborn particles, an empty emitter, and wrapping at 32-bit extremes.
 */
#include "demo/flame_emitter.h"

#include <gtest/gtest.h>

#include <vector>

#include "demo/glow_texture.h"
#include "tests/demo/demo_fixture.h"

namespace {

class FlameTest : public DemoObjectTest {
  protected:
    void SetUp() override {
        DemoObjectTest::SetUp();
        emitter = NewFlameEmitter();
        ASSERT_NE(emitter, nullptr);
        // A width of 100 gives a spread of 50 and 80 particles; the expectations below use the
        // offsets x-12 and y-32 from this base.
        ASSERT_EQ(emitter->methods->Setup(emitter, 100, 550, 100, 80), 1);
    }
    void Update() {
        Start3D();
        Sprite3DBlendingMode(kGlowSource, kGlowDestination);
        emitter->methods->Update(emitter);
        Stop3D();
    }
    // Copies the live range into a vector, so a before snapshot stays unchanged after later
    // updates.
    std::vector<FlameParticle> Particles() const { return {emitter->particles, emitter->end}; }

    FlameEmitter* emitter = nullptr;
};

}  // namespace

TEST_F(FlameTest, SetupMakesTheParticlesInTheirRanges) {
    EXPECT_EQ(emitter->spread, 50);
    ASSERT_EQ(emitter->end - emitter->particles, 80);
    for (const FlameParticle& p : Particles()) {
        // With x 100 and y 550: x lies in 88..113 and y in 468..518, up to one spread above the
        // offset base.
        EXPECT_GE(p.x, 100 - 12);
        EXPECT_LE(p.x, 100 - 12 + 25);
        EXPECT_GE(p.y, 550 - 32 - 50);
        EXPECT_LE(p.y, 550 - 32);
        // Size is three times the spread, 3 × 50; the extreme-width test checks the same rule
        // after wrapping.
        EXPECT_EQ(p.size, 150);
        EXPECT_GE(p.life, 0);
        EXPECT_LE(p.life, 50);
        EXPECT_GE(p.speed, 1);
        EXPECT_LE(p.speed, 3);
        EXPECT_GE(p.kind, 0);
        EXPECT_LE(p.kind, 2);
    }
}

TEST_F(FlameTest, EveryDrawnParticleHasAnAlphaFromOneTo150) {
    // Three hundred frames give every particle several rebirths. After each update, life stays in
    // 1..150 and is never below speed.
    for (int frame = 0; frame < 300; ++frame) {
        Update();
        for (const FlameParticle& p : Particles()) {
            ASSERT_GE(p.life, 1) << "frame " << frame;
            ASSERT_LE(p.life, 150) << "frame " << frame;
            ASSERT_GE(p.life, p.speed) << "a particle below its speed is reborn before it is drawn";
        }
    }
    // The pixel at (158, 548), near the offset base, must be lit once the frames are done.
    EXPECT_NE(BackPixel(100 - 12 + 70, 550 - 32 + 30), 0u) << "the fire lit the screen";
}

TEST_F(FlameTest, YellowTurnsGreyInOneUpdateWhenLifeFallsBelowThirty) {
    // With speed 21 a life of 70 drops to 49, 28 or 7: 28 is below 30 and not below the speed.
    for (FlameParticle* p = emitter->particles; p < emitter->end; ++p)
        *p = FlameParticle{100, 400, 150, 70, 21, 1};
    Update();
    int grey = 0;
    for (const FlameParticle& p : Particles()) {
        // Per these checks kind 1 is yellow, kind 2 grey and kind 0 red.
        if (p.life == 28) {
            EXPECT_EQ(p.kind, 2);
            ++grey;
        }
        if (p.life == 49) {
            EXPECT_EQ(p.kind, 0) << "yellow below 70 turns red";
        }
    }
    // At least one particle must reach 28, or the grey check above would prove nothing.
    EXPECT_GT(grey, 0);
}

TEST_F(FlameTest, SetPositionMovesOnlyRebornParticles) {
    std::vector<FlameParticle> before = Particles();
    emitter->methods->SetPosition(emitter, 500, 300);
    Update();
    std::vector<FlameParticle> after = Particles();
    int reborn = 0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        SCOPED_TRACE(k);
        // A particle counts as reborn when its y is exactly the new base, 300 - 32. The others
        // keep their x and climb by their own speed.
        if (after[k].y == 300 - 32) {
            ++reborn;
            EXPECT_GE(after[k].x, 500 - 12);
            EXPECT_LE(after[k].x, 500 - 12 + 25);
            EXPECT_GE(after[k].life, 100);
            EXPECT_NE(after[k].kind, 0) << "reborn yellow or grey";
        } else {
            EXPECT_EQ(after[k].x, before[k].x);
            EXPECT_EQ(after[k].y, before[k].y - before[k].speed);
        }
    }
    // Some but not all particles are reborn, so both branches above are exercised.
    EXPECT_GT(reborn, 0);
    EXPECT_LT(reborn, 80);
}

TEST_F(FlameTest, AnEmitterWithoutParticlesDrawsNothing) {
    FlameEmitter* empty = NewFlameEmitter();
    Start3D();
    // An emitter that was never set up returns 0 from Update and leaves the centre pixel black.
    EXPECT_EQ(empty->methods->Update(empty), 0);
    Stop3D();
    EXPECT_EQ(BackPixel(400, 300), 0u);
    empty->methods->Free(empty);
}

// Widths and base points at the ends of the 32-bit range: sizes and positions wrap as
// 32-bit values, and updating goes on without overflow.
TEST_F(FlameTest, ExtremeWidthsAndPositionsWrap) {
    struct Case {
        std::int32_t x, y, width;
    };
    const Case cases[] = {{100, 550, INT32_MAX},
                          {INT32_MIN, INT32_MIN, INT32_MIN},
                          {INT32_MAX, INT32_MAX, 100},
                          {0, INT32_MIN + 10, -7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << ", width " << c.width);
        FlameEmitter* e = NewFlameEmitter();
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->methods->Setup(e, c.x, c.y, c.width, 16), 1);
        // Integer division truncates toward zero: -7 gives -3. Size is spread × 3 in unsigned
        // arithmetic, cast back, so INT32_MAX / 2 = 1073741823 becomes 3221225469, which wraps to
        // -1073741827.
        const std::int32_t spread = c.width / 2;
        for (const FlameParticle& p : std::vector<FlameParticle>(e->particles, e->end)) {
            EXPECT_EQ(p.size, static_cast<std::int32_t>(std::uint32_t(spread) * 3u));
        }
        Start3D();
        // These updates have no expectations; they only have to complete.
        for (int k = 0; k < 40; ++k) e->methods->Update(e);
        Stop3D();
        e->methods->Free(e);
    }
}
