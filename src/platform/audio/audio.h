// Module audio (floor 2): the mixer and its buses, sound sources, clips, the
// voice policy and the limiter. It includes core only.
// Who may include whom: CONVENTIONS.md; tools/check_includes.py checks it.
//
// Sound through SDL2_mixer, on two buses (sound effects and music) that can
// be muted separately. Without an audio device (CI, --headless) everything
// still runs and keeps its state: a source "plays" for its clip's length,
// silently.
//
// The mix: effects share 32 channels through a VoicePool (one start per clip
// and frame, a cap of voices per clip, a channel for every new kind of
// sound); music is streamed from its file, one piece at a time (the latest
// started plays; when it stops, the one before comes back). A limiter on the
// output keeps every sample at or under kCeiling, so a horde never clips.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/peak_limiter.h"
#include "platform/audio/voice_pool.h"
#include "platform/core/component.h"
#include "platform/core/random.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"

namespace engine {

enum class AudioBus { Sound, Music };

/// What the output limiter saw (for the mix tools and tests).
struct MixStats {
    uint64_t frames = 0;          ///< sample frames mixed
    uint64_t clippedSamples = 0;  ///< samples the mixer had already cut at full scale, before the limiter
    float peak = 0.0f;            ///< largest sample after the limiter, 0..1 of full scale
    float lowestGain = 1.0f;      ///< the limiter's deepest gain, 0..1
};

// The audio service; register it with the scene so sources find it.
class Audio : public System {
public:
    SystemPhase Phase() const override { return SystemPhase::Media; }
    /// Mixer channels for effects.
    static constexpr int kChannels = 32;
    /// The output's ceiling: -1.2 dBFS, as a fraction of full scale.
    static constexpr float kCeiling = 0.871f;
    /// Effects are mixed at this share of their volume (-8 dB): a horde sounds
    /// dozens of voices at once, and their sum must stay under the ceiling
    /// without the limiter working all the time.
    static constexpr float kEffectsHeadroom = 0.4f;

    struct Options {
        bool openDevice = false;        ///< false: no device is even tried (headless, tests)
        std::filesystem::path capture;  ///< non-empty: write the mixed output to this WAV file
        uint64_t seed = 0x5eed;  ///< the variation of pitch and volume (never the game's random source)
    };
    explicit Audio(bool openDevice);
    explicit Audio(const Options& options);
    ~Audio() override;
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    bool HasDevice() const { return device_; }

    void SetMuted(AudioBus bus, bool muted);
    bool IsMuted(AudioBus bus) const { return muted_[Index(bus)]; }
    // Silences both buses on top of their own mutes (a player's "quiet now").
    void SetAllMuted(bool muted);
    bool AllMuted() const { return allMuted_; }
    // Whether sounds on `bus` are heard (neither it nor everything is muted).
    bool Audible(AudioBus bus) const { return !allMuted_ && !muted_[Index(bus)]; }
    void SetBusVolume(AudioBus bus, float volume);                          ///< 0..1
    float BusVolume(AudioBus bus) const { return busVolume_[Index(bus)]; }  ///< 0..1
    // Stops every sound: sources report not playing from now on.
    void StopAll();

    /// A sound with no source (buttons, pickups); an invalid voice when silent.
    VoiceHandle PlayOneShot(AudioClip& clip, float volume = 1.0f, AudioBus bus = AudioBus::Sound);

    /// Used by AudioSource: starts `clip` (an invalid voice when silent).
    /// `volume` 0..1 before the bus and the clip's variation.
    VoiceHandle Start(AudioClip& clip, float volume, bool loop, AudioBus bus);
    /// Stops a voice; one that has already given its channel to another sound is left alone.
    void Stop(VoiceHandle voice);
    void SetVolume(VoiceHandle voice, float volume, AudioBus bus);

    /// The effect voices (for tests: which channel holds what).
    const VoicePool& Voices() const { return voices_; }
    /// The music piece sounding now, or null.
    const AudioClip* CurrentMusic() const;
    MixStats Stats() const;

    void BeginFrame(Scene& scene) override;
    void EndFrame(Scene& scene) override;

private:
    friend class AudioSource;
    // Bumped by StopAll; sources compare it with the value at their start.
    uint32_t StopGeneration() const { return stopGeneration_; }

    struct Piece {
        VoiceHandle voice;
        AudioClip* clip = nullptr;
        float volume = 0.0f;
        AudioBus bus = AudioBus::Music;
        bool loop = true;
    };
    struct ChannelState {
        float volume = 0.0f;
        AudioBus bus = AudioBus::Sound;
    };
    static constexpr size_t Index(AudioBus b) { return b == AudioBus::Music ? 1 : 0; }
    int MixVolume(float volume, AudioBus bus) const;
    void RefreshVolumes();
    VoiceHandle StartMusic(AudioClip& clip, float volume, bool loop, AudioBus bus);
    void PlayTopPiece(bool fadeIn);
    static void PostMix(void* self, uint8_t* stream, int bytes);

    bool device_ = false;
    bool muted_[2] = {false, false};
    bool allMuted_ = false;
    float busVolume_[2] = {1.0f, 1.0f};
    uint32_t stopGeneration_ = 0;
    std::vector<ChannelState> channels_;
    VoicePool voices_{kChannels};
    std::vector<Piece> pieces_;  // music, oldest first; the last one plays
    uint32_t musicSerial_ = 0;
    Random variation_;
    uint64_t frame_ = 0;
    double now_ = 0.0;  // unscaled seconds: sound runs on while the game is paused

    // The output stage runs on the mixer's thread; it publishes what it saw after each block.
    int outChannels_ = 2;
    int outRate_ = 44100;
    std::unique_ptr<PeakLimiter> limiter_;
    std::atomic<uint64_t> mixedFrames_{0};
    std::atomic<uint64_t> clipped_{0};
    std::atomic<float> peak_{0.0f};
    std::atomic<float> lowestGain_{1.0f};
    std::FILE* capture_ = nullptr;
    uint64_t captureBytes_ = 0;
    std::chrono::steady_clock::time_point started_{};
};

// Plays a clip at its object (no positional sound: the game is 2D and small).
class AudioSource : public Component {
    HF_COMPONENT(AudioSource)
public:
    AudioSource() { SetFrameHooksIdle(true); }  // silent until it plays
    Ref<AudioClip> clip;
    float volume = 1.0f;  ///< 0..1
    bool loop = false;
    bool playOnEnable = false;
    AudioBus bus = AudioBus::Sound;

    void Fields(FieldVisitor& f) override {
        f("clip", clip);
        f("volume", volume);
        f("loop", loop);
        f("playOnEnable", playOnEnable);
        f("bus", bus);
    }

    // Plays `clip` from the start (restarting it if it plays).
    void Play();
    // `other` over whatever plays, without stopping it.
    void PlayOneShot(AudioClip& other, float volumeScale = 1.0f);
    void Stop();
    // The clip (or a one-shot) is still sounding: until its length has passed
    // in unscaled time, forever when looping, or until Stop / StopAll.
    bool IsPlaying() const;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

private:
    struct Voice {
        VoiceHandle voice;
        float remaining = 0.0f;
        bool loop = false;
    };
    Audio* Service() const;
    bool Stale() const;
    // A silent source has nothing to count down: the frame loop passes it by.
    void RefreshIdle() { SetFrameHooksIdle(!playing_ && oneShots_.empty()); }

    Voice main_;
    bool playing_ = false;
    std::vector<Voice> oneShots_;
    uint32_t generation_ = 0;
    float appliedVolume_ = -1.0f;
};

}  // namespace engine
