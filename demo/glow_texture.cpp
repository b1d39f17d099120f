/*
 * Paints the glow disc pixel by pixel. Each pixel closer than 7 to the centre gets colour(7 - d),
 * so intensity runs from 7 at (32, 32) down to near 0 at the rim.
 */
#include "demo/glow_texture.h"

#include <cmath>

#include "video/drawing.h"

std::int32_t GlowLevel(float value) { return static_cast<std::int32_t>(std::nearbyint(value)); }

SpriteHandle MakeGlowSprite(GlowColour colour) {
    SpriteHandle sprite = CreateSprite(DynamicNumber, 64, 64, kSpriteTexture);
    if (!sprite) return 0;
    // If drawing can't start, the sprite is freed, so a failure leaves nothing behind.
    if (!StartDrawing(SpriteOutput(sprite))) {
        FreeSprite(sprite);
        return 0;
    }
    for (std::int32_t yy = -32; yy <= 32; ++yy) {
        for (std::int32_t xx = -32; xx <= 32; ++xx) {
            float d = std::sqrt(static_cast<float>(xx * xx + yy * yy));
            if (d < 7.0f) Plot(xx + 32, yy + 32, colour(7.0f - d));
        }
    }
    StopDrawing();
    return sprite;
}
