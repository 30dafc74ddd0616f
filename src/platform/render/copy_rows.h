// A 1:1 copy of art the renderer holds the pixels of, drawn row by row
// straight onto software output, with the pixels SDL's software renderer
// gives it. SDL converts an opaque copy (a menu's background, a map's
// ground) pixel by pixel and blends a translucent one (an icon, a diamond)
// a pixel at a time; these go several pixels at a time.
#pragma once

#include <SDL.h>

namespace engine {

// The pixels of an ARGB8888 image, as the renderer keeps them.
struct RowPixels {
    const void* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

// Whether the copies below can draw onto pixels of this format.
bool CanCopyRowsOnto(const SDL_PixelFormat& format);
// What SDL_RenderCopy draws for the part `src` of `from` (inside the image,
// unscaled, with no colour or alpha change) with its top-left corner at
// (x, y) of `dst`, inside `clip`. False, and nothing drawn, when
// CanCopyRowsOnto says no.
// With no blending (every pixel of `from` opaque): the pixels themselves on
// a surface with alpha, their colour alone (alpha bits clear) on one without.
bool CopyOpaqueRows(const RowPixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
                    const SDL_Rect& clip);
// Blended: each byte of a pixel of alpha a becomes s * a / 256 + d * (255 - a)
// / 256 (each rounded down; the alpha byte's s is 255), a clear pixel
// leaves it and an opaque one is copied, as SDL's blitter does.
bool BlendRows(const RowPixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
               const SDL_Rect& clip);

// Tests turn the row copies off to compare them with SDL's own copies, and
// the eight-at-a-time blend off to check the other one too.
void SetRowCopies(bool on);
bool RowCopies();
void SetWideRowBlending(bool wide);

}  // namespace engine
