/*
 * Builds and animates a colour band. Setup makes two bar sprites, each filled with a squeezed
 * gradient, and one solid cover sprite. Update moves both bars up a pixel once the delay has
 * passed, then draws the bars and the covers above and below the window. A step is armed on the
 * first moving call after the previous step, so Update must run every frame for the bars to keep
 * moving. DrawColourGradient writes into whatever drawing output is current.
 */
#include "demo/colour_band.h"

#include <algorithm>

#include "demo/demo_object.h"
#include "demo/wrap32.h"
#include "runtime/memory.h"
#include "runtime/timing.h"
#include "video/drawing.h"
#include "video/image.h"

namespace {

constexpr std::int32_t kScratchHeight = 500;

// The line count grows even when a row is skipped, so DrawColourGradient returns the whole
// gradient's length rather than the rows drawn.
void GradientLine(std::int32_t& line, Colour colour, std::int32_t width, std::int32_t rows) {
    if (line < rows) Line(0, line, width, 0, colour);
    ++line;
}

// Squeezes the colour's gradient into the bar: drawn in a scratch image, grabbed, stretched.
void FillBar(SpriteHandle bar, Colour colour, std::int32_t width, std::int32_t height) {
    if (!bar) return;
    ImageHandle scratch = CreateImage(DynamicNumber, width, kScratchHeight);
    std::int32_t lines = 0;
    if (scratch && StartDrawing(ImageOutput(scratch))) {
        lines = DrawColourGradient(colour, width, kScratchHeight);
        StopDrawing();
    }
    // A gradient longer than the scratch image is grabbed whole: the rows past it come out black.
    ImageHandle grab = scratch ? GrabImage(scratch, DynamicNumber, 0, 0, width, lines) : 0;
    if (scratch) FreeImage(scratch);
    if (grab && StartDrawing(SpriteOutput(bar))) {
        DrawImage(ImageID(grab), 0, 0, width, height);
        StopDrawing();
    }
    if (grab) FreeImage(grab);
}

std::int32_t Free(ColourBand* self) {
    for (SpriteHandle sprite : {self->bar1, self->bar2, self->cover}) {
        if (sprite) FreeSprite(sprite);  // 0 would name sprite number 0
    }
    FreeMemory(self);
    return 0;
}

std::int32_t Setup(ColourBand* self, Colour colour1, Colour colour2, std::int32_t delay, std::int32_t x,
                   std::int32_t y, std::int32_t width, std::int32_t height, Colour coverColour) {
    self->bar1 = CreateSprite(DynamicNumber, width, height, 0);
    self->bar2 = CreateSprite(DynamicNumber, width, height, 0);
    FillBar(self->bar1, colour1, width, height);
    FillBar(self->bar2, colour2, width, height);
    self->cover = CreateSprite(DynamicNumber, width, height);
    if (self->cover && StartDrawing(SpriteOutput(self->cover))) {
        Box(0, 0, width, height, coverColour);
        StopDrawing();
    }
    // bar1 starts in the window at y and bar2 one bar lower at bottom, so the two take turns in
    // the window as they climb.
    self->x1 = x;
    self->y1 = y;
    self->x2 = x;
    self->y2 = Wrap32(std::int64_t{y} + height);
    self->bottom = self->y2;
    self->top = Wrap32(std::int64_t{y} - height);
    self->delay = delay;
    return 1;
}

void Show(SpriteHandle sprite, std::int32_t x, std::int32_t y) {
    if (sprite) DisplaySprite(sprite, x, y);
}

std::int32_t Update(ColourBand* self, std::uint8_t move) {
    if (move != 0) {
        if (!self->armed) {
            self->due =
                static_cast<std::int32_t>(ElapsedMilliseconds() + static_cast<std::uint32_t>(self->delay));
            self->armed = 1;
        }
        // The signed difference of the two readings survives the clock's wrap.
        if (static_cast<std::int32_t>(ElapsedMilliseconds() - static_cast<std::uint32_t>(self->due)) > 0) {
            self->y1 = Wrap32(std::int64_t{self->y1} - 1);
            self->y2 = Wrap32(std::int64_t{self->y2} - 1);
            // A bar that climbs above top jumps back to bottom. With the demo's y 570 and height
            // 30, top is 540 and bottom 600, so a bar visits 600 down to 540, 61 positions, then
            // restarts.
            if (self->y1 < self->top) self->y1 = self->bottom;
            if (self->y2 < self->top) self->y2 = self->bottom;
            self->armed = 0;
        }
    }
    // The covers are drawn after the bars so they hide whatever part of a bar lies above or below
    // the window.
    Show(self->bar1, self->x1, self->y1);
    Show(self->bar2, self->x2, self->y2);
    Show(self->cover, self->x2, self->bottom);
    Show(self->cover, self->x2, self->top);
    return 0;
}

constexpr ColourBandMethods kMethods = {
    .Free = Free,
    .Setup = Setup,
    .Update = Update,
};

}  // namespace

// For colour (3,1,0) the rise gives (1,1,0), (2,1,0), (3,1,0) and the fall gives (2,0,0), (1,0,0),
// (0,0,0): 6 lines. Black gives one line in each loop, 2 in all.
std::int32_t DrawColourGradient(Colour colour, std::int32_t width, std::int32_t rows) {
    const std::int32_t r = Red(colour), g = Green(colour), b = Blue(colour);
    std::int32_t line = 0;
    Colour c = 0;
    do {  // rise: each component climbs until it reaches its own value
        c = RGB(std::min(Red(c) + 1, r), std::min(Green(c) + 1, g), std::min(Blue(c) + 1, b));
        GradientLine(line, c, width, rows);
    } while (c != RGB(r, g, b));
    do {  // fall: all of them back to black
        c = RGB(std::max(Red(c) - 1, 0), std::max(Green(c) - 1, 0), std::max(Blue(c) - 1, 0));
        GradientLine(line, c, width, rows);
    } while (c != 0);
    return line;
}

ColourBand* NewColourBand() { return NewDemoObject<ColourBand>(kMethods); }
