// A sound: an effect decoded for the mixer (content/sounds/<name>.wav or
// .ogg) or a piece of music streamed from its file (content/music/<name>.ogg).
// Without an audio device a clip still has its length and plays silently.
//
// content/sounds/<name>.json holds optional settings for an effect:
//   {"pitch": 0.05, "volume": 0.1, "voices": 4}
// pitch and volume: how far each play may stray from the clip (a fraction:
// 0.05 is ±5 %), so a burst of the same shot does not sound mechanical;
// voices: how many copies may sound at once (the oldest gives way).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/asset_state.h"
#include "platform/core/ref.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

/// How each play of an effect varies, and how many may sound at once.
struct ClipSettings {
    float pitch = 0.0f;   ///< largest change of pitch and speed, a fraction (0.05: ±5 %)
    float volume = 0.0f;  ///< largest change of volume, a fraction of the source's volume
    int voices = 4;       ///< copies sounding at once; 0: no cap
};

class AudioClip final : public Object {
public:
    /// Pitch variants made of an effect with a pitch setting.
    static constexpr int kVariants = 5;

    ~AudioClip() override;
    std::string RefName() const override { return "clip:" + name_; }
    const std::string& Name() const { return name_; }
    float Length() const { return length_; }  ///< seconds
    bool IsPlaceholder() const { return placeholder_; }
    const std::filesystem::path& File() const { return file_; }
    /// Music: played as a stream from its file, one piece at a time.
    bool Streamed() const { return streamed_; }
    const ClipSettings& Settings() const { return settings_; }
    /// Loading until its samples are decoded (or its stream opened), which
    /// happens on first play with an audio device; Failed for a placeholder
    /// or a file the mixer cannot read.
    AssetState State() const;
    /// The pitch factor of a variant (1 for the middle one, or without a pitch setting).
    float VariantPitch(int variant) const;

private:
    friend class Assets;
    friend struct ClipMedia;
    // The mixer's samples, loaded on first use; null when there is no device
    // or the clip is streamed. `variant` (0..kVariants-1) picks a pitch
    // variant of an effect with a pitch setting (made on first use).
    Mix_Chunk* Chunk(int variant = kVariants / 2);
    // The stream of a music clip, opened on first use; null without a device.
    _Mix_Music* Music();
    void MakeVariants();

    std::string name_;
    std::filesystem::path file_;
    float length_ = 0.0f;
    bool placeholder_ = false;
    bool streamed_ = false;
    ClipSettings settings_;
    bool chunkTried_ = false;
    Mix_Chunk* chunk_ = nullptr;
    _Mix_Music* music_ = nullptr;
    bool variantsTried_ = false;
    std::vector<Mix_Chunk*> variants_;  // owned; their samples live in variantSamples_
    std::vector<std::vector<uint8_t>> variantSamples_;
};

/// The length in seconds of an Ogg Vorbis file, read from its headers and its
/// last page (no decoding); negative when the file is not Ogg Vorbis.
double OggVorbisLength(const std::filesystem::path& file);

}  // namespace engine
