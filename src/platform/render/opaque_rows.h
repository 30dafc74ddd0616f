// An opaque copy drawn 1:1 onto software output (a menu's background, a
// map's ground) as plain row copies. SDL converts such a copy pixel by
// pixel, which costs a whole-screen redraw several times what copying the
// rows does.
#pragma once

#include <SDL.h>

namespace engine {

// The pixels of an opaque ARGB8888 image, as the renderer keeps them.
struct OpaquePixels {
    const void* pixels = nullptr;
    int pitch = 0;
    int width = 0, height = 0;
};

// Whether CopyOpaqueRows can draw onto pixels of this format.
bool CanCopyOpaqueRowsOnto(const SDL_PixelFormat& format);
// What SDL_RenderCopy draws for the part `src` of `from` (inside the image;
// with no blending, no colour or alpha change, unscaled) with its top-left
// corner at (x, y) of `dst`, inside `clip`: the pixels themselves on a surface with alpha,
// their colour alone (alpha bits clear) on one without. False, and nothing
// drawn, when CanCopyOpaqueRowsOnto says no.
bool CopyOpaqueRows(const OpaquePixels& from, const SDL_Rect& src, SDL_Surface& dst, int x, int y,
                    const SDL_Rect& clip);

// Tests turn the row copies off to compare them with SDL's own copies.
void SetOpaqueRowCopies(bool on);
bool OpaqueRowCopies();

}  // namespace engine
