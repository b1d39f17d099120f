/*
 * These tests cover image records, seen through handles that point at ImageRecord. They create
 * display-compatible and fixed-depth images, reuse numbers, and make sure failed creations and
 * grabs leave no trace. They also test grabbing rectangles, drawing images at their own size,
 * stretched and inverted, and lending one image at a time as a drawing output. Most of them build
 * images with Plot inside StartDrawing and StopDrawing, then read them back with ImageColour or
 * SpriteMap.
 */
#include "video/image.h"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.h"
#include "runtime/runtime_heaps.h"
#include "tests/video/drawing_fixture.h"

using namespace platform;

namespace {

// What a failed call must not leave behind: dynamic records, nodes, bitmaps or contexts.
struct Footprint {
    // A Footprint is three counters taken together: the head of the dynamic-image list, the live
    // blocks in the node heap and the live GDI objects. Any record, node, bitmap or context left
    // behind changes at least one of them.
    ListNode* dynamicHead;
    std::size_t nodes;
    int gdiObjects;
    static Footprint Now() {
        return {ImageRegistry->dynamicHead, HeapLiveBlocks(NodeHeap), LiveGdiObjectCount()};
    }
    bool operator==(const Footprint&) const = default;
};

// A 2x2 image of four reds: 0x10, 0x20 on top, 0x30, 0x44 below.
ImageHandle FourColourImage() {
    // Only the low (red) byte of each Colour is set, so on a sprite 0x10 reads back as 0x100000.
    // If drawing cannot start, 0 is returned.
    ImageHandle image = CreateImage(DynamicNumber, 2, 2);
    if (!StartDrawing(ImageOutput(image))) return 0;
    Plot(0, 0, 0x10);
    Plot(1, 0, 0x20);
    Plot(0, 1, 0x30);
    Plot(1, 1, 0x44);
    StopDrawing();
    return image;
}

}  // namespace

TEST_F(DrawingTest, ANewImageTakesTheDisplaysFormatAndIsBlack) {
    struct Case {
        const char* name;
        std::int32_t depth;
    };
    constexpr Case kCases[] = {{"32-bit display", 32}, {"16-bit display", 16}};
    ASSERT_NE(InitSprite(), nullptr);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(OpenScreen(64, 48, c.depth, "t"), 1);
        auto* record = reinterpret_cast<ImageRecord*>(CreateImage(DynamicNumber, 100, 50));
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(GetObjectType(record->handle), OBJ_BITMAP);
        EXPECT_EQ(record->width, 100);
        EXPECT_EQ(record->height, 50);
        EXPECT_EQ(record->depth, c.depth);
        // With no depth given, an image takes the screen's depth and gets the display-compatible
        // flag.
        EXPECT_EQ(record->flags, kImageDisplayCompatible);
        ObjectNumber image = reinterpret_cast<ObjectNumber>(record);
        EXPECT_EQ(ImageWidth(image), 100);
        EXPECT_EQ(ImageHeight(image), 50);
        EXPECT_EQ(ImageDepth(image), c.depth);
        for (auto [x, y] : {std::pair{0, 0}, std::pair{99, 49}, std::pair{50, 25}}) {
            EXPECT_EQ(ImageColour(image, x, y), 0u);
        }
        FreeImage(image);
    }
}

TEST_F(DrawingTest, AnImageOfAGivenDepthIsADeviceIndependentSection) {
    Open(64, 48, 32);
    auto* record = reinterpret_cast<ImageRecord*>(CreateImage(DynamicNumber, 5, 3, 24));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->depth, 24);
    EXPECT_EQ(record->flags, 0);
    Bitmap bitmap{};
    GetObject(record->handle, sizeof bitmap, &bitmap);
    // Five 24-bit pixels make 15 bytes per row, and the row is rounded up to a multiple of 4,
    // which gives 16.
    EXPECT_EQ(bitmap.widthBytes, 16);  // 15 bytes of pixels padded to 4
}

// Creating number 3 again deletes the old bitmap, so the GDI count stays at before + 1. Freeing -1
// or the unused 7 leaves number 3 alone.
TEST_F(DrawingTest, NumberedImagesAreNamedByNumberAndReplacedOnReuse) {
    Open(64, 48, 32);
    const int before = LiveGdiObjectCount();
    ImageHandle first = CreateImage(3, 8, 8);
    ASSERT_NE(first, 0);
    EXPECT_EQ(ImageID(3), first);
    EXPECT_EQ(LiveGdiObjectCount(), before + 1);
    ASSERT_NE(CreateImage(3, 4, 2), 0);
    EXPECT_EQ(LiveGdiObjectCount(), before + 1) << "the old bitmap was not deleted";
    EXPECT_EQ(ImageWidth(3), 4);
    FreeImage(DynamicNumber);
    FreeImage(7);
    EXPECT_NE(ImageID(3), 0);
    FreeImage(3);
    EXPECT_EQ(ImageID(3), 0);
    EXPECT_EQ(LiveGdiObjectCount(), before);
}

TEST_F(DrawingTest, FailedCreationsAndGrabsLeaveNothingBehind) {
    Open(64, 48, 32);
    ImageHandle source = CreateImage(DynamicNumber, 4, 4);
    ImageHandle freed = CreateImage(DynamicNumber, 4, 4);
    FreeImage(freed);
    const Footprint before = Footprint::Now();
    struct Case {
        const char* name;
        ImageHandle (*call)(ImageHandle source, ImageHandle freed);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    const Case kCases[] = {
        {"create of width 0", [](ImageHandle, ImageHandle) { return CreateImage(DynamicNumber, 0, 10); }},
        {"create too large", [](ImageHandle, ImageHandle) { return CreateImage(DynamicNumber, 100000, 10); }},
        {"grab from a missing number",
         [](ImageHandle, ImageHandle) { return GrabImage(5, DynamicNumber, 0, 0, 2, 2); }},
        {"grab from -1",
         [](ImageHandle, ImageHandle) { return GrabImage(DynamicNumber, DynamicNumber, 0, 0, 2, 2); }},
        {"grab from a freed image",
         [](ImageHandle, ImageHandle f) { return GrabImage(f, DynamicNumber, 0, 0, 2, 2); }},
        {"grab of height 0",
         [](ImageHandle s, ImageHandle) { return GrabImage(s, DynamicNumber, 0, 0, 2, 0); }},
        {"numbered grab from a missing number",
         [](ImageHandle, ImageHandle) { return GrabImage(5, 2, 0, 0, 2, 2); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(source, freed), 0);
        EXPECT_TRUE(Footprint::Now() == before);
    }
    // The failed numbered grab must not claim number 2.
    EXPECT_EQ(ImageID(2), 0);
}

TEST_F(DrawingTest, GrabImageCopiesTheRectangleAndBlacksOutWhatLiesPastTheSource) {
    Open(64, 48, 32);
    ImageHandle source = CreateImage(DynamicNumber, 4, 3);
    ASSERT_NE(StartDrawing(ImageOutput(source)), nullptr);
    // In 0xBBGGRR, x + 1 goes into blue and y + 1 into red, so (2,1) is 0x300020.
    auto unique = [](std::int32_t x, std::int32_t y) { return Colour(0x100000 * (x + 1) + 0x10 * (y + 1)); };
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 4; ++x) Plot(x, y, unique(x, y));
    }
    StopDrawing();
    // A 4x3 rectangle at (1,1) on a 4x3 source overlaps only u < 3 and v < 2. The rest of the grab
    // must be black.
    auto* grab = reinterpret_cast<ImageRecord*>(GrabImage(source, DynamicNumber, 1, 1, 4, 3));
    ASSERT_NE(grab, nullptr);
    EXPECT_EQ(grab->width, 4);
    EXPECT_EQ(grab->height, 3);
    EXPECT_EQ(grab->depth, 32);
    EXPECT_EQ(grab->flags, kImageDisplayCompatible);
    for (std::int32_t v = 0; v < 3; ++v) {
        for (std::int32_t u = 0; u < 4; ++u) {
            bool inside = 1 + u < 4 && 1 + v < 3;
            EXPECT_EQ(ImageColour(reinterpret_cast<ImageHandle>(grab), u, v),
                      inside ? unique(1 + u, 1 + v) : 0u)
                << u << "," << v;
        }
    }
}

TEST_F(DrawingTest, DrawImageCopiesAtItsOwnSizeAndStretchesWithHalftone) {
    struct Case {
        const char* name;
        std::int32_t x, y, width, height, mode;
        std::vector<std::string> map;
    };
    // a..d: the image's four pixels; m: their average (0x10 + 0x20 + 0x30 + 0x44) / 4 = 0x29.
    const std::vector<Case> kCases = {
        {"own size", 1, 1, 0, 0, 0, {"....", ".ab.", ".cd.", "...."}},
        {"twice the size", 0, 0, 4, 4, 0, {"aabb", "aabb", "ccdd", "ccdd"}},
        {"half the size averages", 2, 2, 1, 1, 0, {"....", "....", "..m.", "...."}},
        {"inverting: not (source or destination)",
         0,
         0,
         0,
         0,
         kDrawInverting,
         {"AB..", "CD..", "....", "...."}},
    };
    // Width and height 0 mean the image's own size. In the inverting case the destination is
    // black, so each pixel comes out as the complement of the source, for example 0x100000 becomes
    // 0xEFFFFF.
    Open(64, 48, 32);
    ImageHandle image = FourColourImage();
    ASSERT_NE(image, 0);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SpriteHandle sprite = CreateSprite(DynamicNumber, 4, 4);
        ASSERT_NE(StartDrawing(SpriteOutput(sprite)), nullptr);
        if (c.mode) DrawingMode(c.mode);
        EXPECT_EQ(DrawImage(ImageID(image), c.x, c.y, c.width, c.height), 1);
        StopDrawing();
        EXPECT_EQ(SpriteMap(sprite, {{'.', 0},
                                     {'a', 0x100000},
                                     {'b', 0x200000},
                                     {'c', 0x300000},
                                     {'d', 0x440000},
                                     {'m', 0x290000},
                                     {'A', 0xEFFFFF},
                                     {'B', 0xDFFFFF},
                                     {'C', 0xCFFFFF},
                                     {'D', 0xBBFFFF}}),
                  c.map);
        FreeSprite(sprite);
    }
}

// ImageOutput lends a context that holds one image. Lending another image, or asking for a missing
// one, releases the first.
TEST_F(DrawingTest, OneImageIsLentAtATime) {
    Open(64, 48, 32);
    ImageHandle a = CreateImage(DynamicNumber, 2, 2), b = CreateImage(DynamicNumber, 2, 2);
    const int before = LiveGdiObjectCount();
    DrawingOutput* first = ImageOutput(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->kind, kOutputImage);
    EXPECT_FALSE(ImageBitmapIsFree(a));
    const int lending = LiveGdiObjectCount() - before;
    EXPECT_GT(lending, 0);
    ASSERT_NE(ImageOutput(b), nullptr);
    EXPECT_TRUE(ImageBitmapIsFree(a)) << "the first lent context still holds its image";
    EXPECT_FALSE(ImageBitmapIsFree(b));
    EXPECT_EQ(LiveGdiObjectCount(), before + lending) << "one image lent at a time";
    EXPECT_EQ(ImageOutput(12), nullptr);
    EXPECT_TRUE(ImageBitmapIsFree(b));
    EXPECT_EQ(LiveGdiObjectCount(), before) << "a missing image still ends the lending";

    // Drawing on one image and starting on another: the second output stays usable.
    ASSERT_NE(StartDrawing(ImageOutput(a)), nullptr);
    ASSERT_NE(StartDrawing(ImageOutput(b)), nullptr);
    EXPECT_EQ(Box(0, 0, 2, 2, 0x0000FF), 1);
    StopDrawing();
    EXPECT_EQ(ImageColour(b, 1, 1), 0x0000FFu);

    // Freeing the lent image ends the lending and deletes its bitmap.
    ASSERT_NE(StartDrawing(ImageOutput(a)), nullptr);
    FreeImage(a);
    EXPECT_EQ(CurrentDrawing().dc, nullptr);
    // The count drops below before because a's own bitmap is deleted along with the lent context.
    EXPECT_EQ(LiveGdiObjectCount(), before - 1);
}

TEST_F(DrawingTest, FreeAllImagesFreesNumberedAndDynamicImages) {
    Open(64, 48, 32);
    const int before = LiveGdiObjectCount();
    CreateImage(0, 2, 2);
    CreateImage(20, 2, 2);
    ImageHandle dynamic = CreateImage(DynamicNumber, 2, 2);
    ASSERT_NE(ImageOutput(dynamic), nullptr);
    // This also ends the lending of the dynamic image, so the GDI count returns to where it was.
    FreeAllImages();
    EXPECT_EQ(LiveGdiObjectCount(), before);
    EXPECT_EQ(ImageID(0), 0);
    EXPECT_EQ(ImageID(20), 0);
    EXPECT_EQ(ImageRegistry->dynamicHead, nullptr);
}
