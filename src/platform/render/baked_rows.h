// One row of a baked tinted copy (tinted_copies.h) blended onto software
// output: SDL's integer arithmetic for a tinted blend, eight pixels at a
// time where the processor can. The faint art that fades in behind a menu
// (a quarter million pixels at low alpha) is drawn on every redraw of it.
#pragma once

#include <cstdint>

namespace engine {

// Blends `n` pixels of premultiplied colour (0x00RRGGBB) and alpha over
// `row`: each channel becomes colour + (255 - alpha) * channel / 255, and
// the alpha byte alpha + (255 - alpha) * alpha byte / 255 on output with
// alpha (0 without); a pixel of alpha 0 is left as it is, as SDL leaves it.
void BlendBakedRow(uint32_t* row, const uint32_t* colour, const uint8_t* alpha, int n, bool alphaOut);

// Tests turn the eight-at-a-time path off to check the other one too.
void SetWideBakedRows(bool wide);

}  // namespace engine
