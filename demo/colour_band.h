#pragma once
// ColourBand: a window one bar high through which two gradient bars (black -> colour -> black)
// scroll upward one pixel per step on their own clock, with a cover bar just above and just
// below the window hiding what lies outside it.
#include <cstdint>

#include "runtime/colour.h"
#include "video/sprite.h"

struct ColourBand;

struct ColourBandMethods {
    std::int32_t (*Free)(ColourBand* self);  // the sprites and the record
    std::int32_t (*Setup)(ColourBand* self, Colour colour1, Colour colour2, std::int32_t delay,
                          std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                          Colour coverColour);
    std::int32_t (*Update)(ColourBand* self, std::uint8_t move);  // moves if move is set, then draws
};

struct ColourBand {
    const ColourBandMethods* methods;
    SpriteHandle bar1;
    SpriteHandle bar2;
    SpriteHandle cover;
    std::int32_t x1;
    std::int32_t y1;
    std::int32_t x2;  // also the x of both cover bars
    std::int32_t y2;
    std::int32_t bottom;  // y + height: where a bar restarts and the lower cover is drawn
    std::int32_t top;     // y - height: the lowest y a bar reaches, where the upper cover is drawn
    std::uint8_t armed;   // 1 while a step is scheduled
    std::int32_t delay;   // milliseconds between steps
    std::int32_t due;     // clock reading after which the scheduled step happens
};

ColourBand* NewColourBand();  // null when memory is short

// Draws the gradient black -> colour -> black into the current drawing output as full-width
// lines from row 0, one step of every unfinished component per line, skipping rows from
// rows on. Returns the gradient's line count: twice the largest component (2 for black).
std::int32_t DrawColourGradient(Colour colour, std::int32_t width, std::int32_t rows);
