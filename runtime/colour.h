#pragma once
// Colours packed as red + 256 * green + 65536 * blue. RGB does not mask: a component above
// 255 carries into the next one.
#include <cstdint>

using Colour = std::uint32_t;

constexpr Colour RGB(std::int32_t red, std::int32_t green, std::int32_t blue) {
    return static_cast<std::uint32_t>(red) + static_cast<std::uint32_t>(green) * 256u +
           static_cast<std::uint32_t>(blue) * 65536u;
}
constexpr std::int32_t Red(Colour colour) { return static_cast<std::int32_t>(colour & 255); }
constexpr std::int32_t Green(Colour colour) { return static_cast<std::int32_t>((colour >> 8) & 255); }
constexpr std::int32_t Blue(Colour colour) { return static_cast<std::int32_t>((colour >> 16) & 255); }
