// The sixteen colours of the colour display: red, green and blue intensities 0-15 of palette
// numbers 0-15 (an intensity i shows as 17 i of 255). The screens draw in palette numbers; the
// exported files that carry colours (KML styles) name the same colours.
#pragma once

#include <array>
#include <cstdint>

namespace saku {

// One palette number's colour: red, green and blue intensities, each 0-15 (shown as 17 i of
// 255: 8 is 136, 15 is 255).
struct PaletteEntry { uint8_t r, g, b; };

// Indexed by palette number 0-15.

inline constexpr std::array<PaletteEntry, 16> kPalette = {{
    {0, 0, 0},     // 0 black
    {0, 0, 15},    // 1 blue
    {15, 0, 0},    // 2 red
    {15, 0, 15},   // 3 magenta
    {0, 15, 0},    // 4 green
    {0, 15, 15},   // 5 cyan
    {15, 15, 0},   // 6 yellow
    {15, 15, 15},  // 7 white
    {8, 8, 8},     // 8 grey
    {0, 0, 8},     // 9 dark blue
    {8, 0, 0},     // 10 dark red
    {8, 0, 8},     // 11 dark magenta
    {0, 8, 0},     // 12 dark green
    {0, 8, 8},     // 13 dark cyan
    {8, 8, 0},     // 14 dark yellow
    {12, 12, 12},  // 15 light grey
}};

}  // namespace saku
