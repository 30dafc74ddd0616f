// The SDL objects behind textures and fonts, for the engine's own renderer
// and for white-box tests (a clip's are in clip_media.h). Game code and public headers
// never include this: they see an asset's AssetState and sizes instead.
#pragma once

#include "platform/render/assets.h"

struct SDL_Surface;
struct _TTF_Font;

namespace engine {

struct AssetMedia {
    // The pixels (RGBA8888); null or at an older raster scale while the texture is Loading.
    static SDL_Surface* Pixels(const Texture& texture) { return texture.surface_; }
    // The face at a pixel size (opened once, then kept); null for a placeholder font.
    static _TTF_Font* Face(const Font& font, int pixelSize, bool bold) { return font.Face(pixelSize, bold); }
};

}  // namespace engine
