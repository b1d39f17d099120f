/*
 * Tests the particle burst. Its particles live in a list that the fixture creates with
 * BurstParticle-sized elements and frees in TearDown, not in the burst itself. Spawn adds
 * particles around a point. Update, run between Start3D and Stop3D, draws each particle, moves it
 * away from its centre, grows and then shrinks it, and deletes it once it is small. All() copies
 * the elements in list order, so tests can compare before and after snapshots by index.
 */
#include "demo/particle_burst.h"

#include <gtest/gtest.h>

#include "tests/demo/demo_fixture.h"

namespace {

class BurstTest : public DemoObjectTest {
  protected:
    void SetUp() override {
        DemoObjectTest::SetUp();
        CreateList(&particles, sizeof(BurstParticle), nullptr, 7);
        burst = NewParticleBurst(&particles);
        ASSERT_NE(burst, nullptr);
    }
    void TearDown() override {
        FreeList(&particles);
        DemoObjectTest::TearDown();
    }
    void Update() {
        Start3D();
        burst->methods->Update(burst);
        Stop3D();
    }
    std::vector<BurstParticle> All() {
        std::vector<BurstParticle> all;
        // Restarts iteration, so NextElement walks from the first element.
        ResetList(&particles);
        while (ListElement* e = NextElement(&particles)) all.push_back(*ElementData<BurstParticle>(e));
        return all;
    }

    ListVariable particles{};
    ParticleBurst* burst = nullptr;
};

}  // namespace

TEST_F(BurstTest, SpawnAddsThreeToFourHundredParticlesAroundThePoint) {
    const Point point{361, 270};
    burst->methods->Spawn(burst, &point, 200);
    std::vector<BurstParticle> all = All();
    EXPECT_GE(all.size(), 300u);
    EXPECT_LE(all.size(), 400u);
    for (const BurstParticle& p : all) {
        EXPECT_EQ(p.centreX, 361);
        EXPECT_EQ(p.centreY, 270);
        // Every particle starts within 100 of the point on each axis, in state 0.
        EXPECT_GE(p.x, 261);
        EXPECT_LE(p.x, 461);
        EXPECT_GE(p.y, 170);
        EXPECT_LE(p.y, 370);
        EXPECT_GE(p.size, 20);
        EXPECT_LE(p.size, 100);  // Random(80) + 20, and Random's maximum is inclusive
        EXPECT_EQ(p.state, 0);
    }
}

TEST_F(BurstTest, AParticleIsDrawnInTheUpdateThatDeletesIt) {
    ListElement* e = AddElement(&particles);
    *ElementData<BurstParticle>(e) = BurstParticle{100, 100, 300, 200, 15, 1};  // shrinks to 5 in this update
    Update();
    EXPECT_EQ(ListSize(&particles), 0);
    // The pixel at (307, 207) lies inside the 15-pixel quad at the particle's last place.
    EXPECT_NE(BackPixel(300 + 7, 200 + 7), 0u) << "drawn at its old place before it went";
}

TEST_F(BurstTest, ParticlesFlyOutGrowThenShrinkAway) {
    ListElement* e = AddElement(&particles);
    *ElementData<BurstParticle>(e) = BurstParticle{100, 100, 90, 100, 20, 0};
    int updates = 0;
    // The update that removes the particle breaks out before ++updates runs, hence updates + 1
    // below.
    for (BurstParticle last = All()[0]; ListSize(&particles) > 0; ++updates) {
        Update();
        if (ListSize(&particles) == 0) break;
        BurstParticle now = All()[0];
        // The centre lies to the right, so each update moves the particle 1 to 6 pixels further
        // left.
        EXPECT_LE(now.x, last.x - 1);
        EXPECT_GE(now.x, last.x - 6);
        EXPECT_EQ(now.y, 100) << "on the centre's row it does not move vertically";
        last = now;
    }
    EXPECT_EQ(updates + 1, 27) << "seventeen growing updates and ten shrinking ones";
}

TEST_F(BurstTest, OverlappingBurstsShareTheListAndBothAnimate) {
    const Point a{200, 200}, b{500, 300};
    burst->methods->Spawn(burst, &a, 200);
    int first = ListSize(&particles);
    burst->methods->Spawn(burst, &b, 200);
    int both = ListSize(&particles);
    // The second spawn appends at least 300 more particles to the same list.
    EXPECT_GE(both - first, 300);
    std::vector<BurstParticle> before = All();
    Update();
    std::vector<BurstParticle> after = All();
    ASSERT_EQ(after.size(), before.size()) << "none is small enough to go in one update";
    int moved[2] = {0, 0};
    for (std::size_t k = 0; k < after.size(); ++k) {
        // The two bursts are told apart by centreX. Index k is the same particle before and after,
        // since nothing was deleted and All keeps list order.
        bool fromB = after[k].centreX == 500;
        moved[fromB] += after[k].x != before[k].x || after[k].y != before[k].y;
        // In the growing state every particle gains exactly 5 per update.
        EXPECT_EQ(after[k].size, before[k].size + 5);
    }
    EXPECT_GT(moved[0], 250);
    EXPECT_GT(moved[1], 250);
}

TEST_F(BurstTest, UpdateOnAnEmptyListStillSetsBothBlendingModes) {
    Start3D();
    burst->methods->Update(burst);
    std::uint32_t source = 0, destination = 0;
    // Read while the 3D layer is still started, before Stop3D, even though nothing was drawn.
    Sprite3DDevice()->GetRenderState(19, &source);
    Sprite3DDevice()->GetRenderState(20, &destination);
    Stop3D();
    EXPECT_EQ(source, 5u);
    EXPECT_EQ(destination, 8u);
}

// Extreme counts and points give defined, wrapped coordinates and a count that is never
// more than the sum asks for; particles animate from there without overflow.
TEST_F(BurstTest, ExtremeCountsAndPointsWrap) {
    struct Case {
        Point point;
        std::int32_t count;
    };
    const Case cases[] = {
        {{0, 0}, INT32_MAX},           {{0, 0}, INT32_MIN},           {{5, 5}, -150},
        {{INT32_MAX, INT32_MIN}, 200}, {{INT32_MIN, INT32_MAX}, 200}, {{INT32_MAX, 0}, INT32_MAX - 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << ", " << c.point.y << ", count " << c.count);
        // Emptied between cases, so each case's checks see only its own particles.
        ClearList(&particles);
        burst->methods->Spawn(burst, &c.point, c.count);
        for (const BurstParticle& p : All()) {
            EXPECT_EQ(p.centreX, c.point.x);
            EXPECT_EQ(p.centreY, c.point.y);
        }
        // The cap of 400 holds for every count, including negative ones and INT32_MAX.
        EXPECT_LE(All().size(), 400u);
        // These thirty updates only have to complete.
        for (int k = 0; k < 30; ++k) Update();
    }
}
