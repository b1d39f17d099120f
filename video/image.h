#pragma once
// Images: off-screen bitmaps kept as numbered objects. They are created black, cut out of
// other images, lent out one at a time as a drawing output, and drawn with DrawImage.
#include <cstdint>

#include "platform/gdi/gdi.h"
#include "runtime/object_registry.h"
#include "video/drawing_output.h"

constexpr std::uint8_t kImageDisplayCompatible = 0x80;  // made like the display, not as a DIB section
constexpr std::int32_t kDisplayDepth = 128;             // asks CreateImage for the display's format

struct ImageRecord {
    platform::HBITMAP handle;  // nonzero while the image lives
    std::int16_t width;
    std::int16_t height;
    std::int8_t depth;  // bits per pixel
    std::uint8_t flags;
};

using ImageHandle = std::intptr_t;  // the record's address for DynamicNumber, else the bitmap; 0 = failure

extern ObjectRegistry* ImageRegistry;

void InitImages();     // the registry and the state block holding the lent output; at start-up
void FreeAllImages();  // at shutdown; also ends the lending of an output

ImageHandle CreateImage(ObjectNumber number, std::int32_t width, std::int32_t height,
                        std::int32_t depth = kDisplayDepth);
void FreeImage(ObjectNumber image);  // -1 and missing images are ignored
// A copy of the source's rectangle at (x, y); parts outside the source are black.
ImageHandle GrabImage(ObjectNumber source, ObjectNumber number, std::int32_t x, std::int32_t y,
                      std::int32_t width, std::int32_t height);
// The image as a drawing output; null for a missing image. Ends the previous image's lending.
DrawingOutput* ImageOutput(ObjectNumber image);

ImageHandle ImageID(ObjectNumber image);  // the bitmap, which DrawImage takes; 0 when missing
std::int32_t ImageWidth(ObjectNumber image);
std::int32_t ImageHeight(ObjectNumber image);
std::int32_t ImageDepth(ObjectNumber image);
