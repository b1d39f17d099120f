#pragma once
// Picture: the demo's wrapper around one sprite and the 3D sprite made from it. Every
// drawing method quietly does nothing while the picture holds no image.
#include <cstddef>
#include <cstdint>

struct Picture;

struct PictureMethods {
    // Create, Catch and Load answer with the new sprite's handle (pointer-sized), 0 on failure.
    std::intptr_t (*Create)(Picture* self, std::int32_t width, std::int32_t height, std::int32_t flags);
    // length 0: the data's length is not known.
    std::intptr_t (*Catch)(Picture* self, const void* address, std::size_t length, std::int32_t flags);
    std::intptr_t (*Load)(Picture* self, const char* fileName, std::int32_t flags);
    std::int32_t (*Free)(Picture* self);
    std::int32_t (*SetColorKey)(Picture* self, std::uint32_t colour);
    std::int32_t (*Display)(Picture* self, std::int32_t x, std::int32_t y);
    std::int32_t (*DisplayTransparent)(Picture* self, std::int32_t x, std::int32_t y);
    std::int32_t (*Clip)(Picture* self, std::int32_t x, std::int32_t y, std::int32_t width,
                         std::int32_t height);
    std::intptr_t (*Make3D)(Picture* self);
    std::int32_t (*Display3D)(Picture* self, std::int32_t x, std::int32_t y, std::int32_t alpha);
    std::int32_t (*Zoom3D)(Picture* self, std::int32_t width, std::int32_t height);
    std::int32_t (*Rotate3D)(Picture* self, std::int32_t angle, std::int32_t mode);
};

struct Picture {
    const PictureMethods* methods;
    std::intptr_t sprite;    // 0 while the picture holds no sprite
    std::intptr_t sprite3D;  // 0 until Make3D succeeds
};

Picture* NewPicture();  // null when memory is short
