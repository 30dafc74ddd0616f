// The SDL objects behind textures, fonts and clips, for the engine's own
// renderer and mixer and for white-box tests. Game code and public headers
// never include this: they see an asset's AssetState and sizes instead.
#pragma once

#include "platform/assets.h"
#include "platform/audio_clip.h"

struct SDL_Surface;
struct _TTF_Font;
struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

struct AssetMedia {
    // The pixels (RGBA8888); null or at an older raster scale while the texture is Loading.
    static SDL_Surface* Pixels(const Texture& texture) { return texture.surface_; }
    // The face at a pixel size (opened once, then kept); null for a placeholder font.
    static _TTF_Font* Face(const Font& font, int pixelSize, bool bold) { return font.Face(pixelSize, bold); }
    // The mixer's samples, decoded on first use; null without a device or for
    // a streamed clip. `variant` (0..kVariants-1) picks a pitch variant.
    static Mix_Chunk* Chunk(AudioClip& clip, int variant = AudioClip::kVariants / 2) { return clip.Chunk(variant); }
    // The stream of a music clip, opened on first use; null without a device.
    static _Mix_Music* Music(AudioClip& clip) { return clip.Music(); }
};

}  // namespace engine
