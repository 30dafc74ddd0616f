// A translucent rectangle blended straight onto software output, with the
// pixels SDL's software renderer gives a blended fill, eight pixels at a time
// where the processor can. A full-screen flash drawn on every frame of a big
// battle costs SDL one division per channel and pixel.
#pragma once

#include <SDL.h>

namespace engine {

// Whether BlendFill can draw onto pixels of this format.
bool CanBlendFillOnto(const SDL_PixelFormat& format);
// What SDL_RenderFillRectF draws with SDL_BLENDMODE_BLEND and `color` on a
// software renderer of `dst` with `clip` as its clip rectangle (`rect` in
// the renderer's pixels, no scaling). False, and nothing drawn, when
// CanBlendFillOnto says no.
bool BlendFill(SDL_Surface& dst, const SDL_FRect& rect, SDL_Color color, const SDL_Rect& clip);

// Tests turn the eight-at-a-time path off to check the other one too.
void SetWideBlendFill(bool wide);

}  // namespace engine
