// The mixer's objects behind a clip, for the engine's own mixer and for
// white-box tests. Game code and public headers never include this: they see
// a clip's AssetState instead.
#pragma once

#include "platform/audio/audio_clip.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

struct ClipMedia {
    // The mixer's samples, decoded on first use; null without a device or for
    // a streamed clip. `variant` (0..kVariants-1) picks a pitch variant.
    static Mix_Chunk* Chunk(AudioClip& clip, int variant = AudioClip::kVariants / 2) {
        return clip.Chunk(variant);
    }
    // The stream of a music clip, opened on first use; null without a device.
    static _Mix_Music* Music(AudioClip& clip) { return clip.Music(); }
};

}  // namespace engine
