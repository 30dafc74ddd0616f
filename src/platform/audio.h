// Sound through SDL2_mixer, on two buses (sound effects and music) that can
// be muted separately. Without an audio device (CI, --headless) everything
// still runs and keeps its state: a source "plays" for its clip's length,
// silently.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/assets.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/scene.h"

namespace engine {

enum class AudioBus { Sound, Music };

// The audio service; register it with the scene so sources find it.
class Audio : public System {
public:
    // openDevice false: no device is even tried (headless, tests).
    explicit Audio(bool openDevice);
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
    void SetBusVolume(AudioBus bus, float volume);
    float BusVolume(AudioBus bus) const { return busVolume_[Index(bus)]; }
    // Stops every sound: sources report not playing from now on.
    void StopAll();
    // Bumped by StopAll; sources compare it with the value at their start.
    uint32_t StopGeneration() const { return stopGeneration_; }

    // A sound with no source (buttons, pickups). Returns the mixer channel, or -1.
    int PlayOneShot(AudioClip& clip, float volume = 1.0f, AudioBus bus = AudioBus::Sound);

    // Used by AudioSource: starts `clip` on a free channel (-1 when silent).
    int Start(AudioClip& clip, float volume, bool loop, AudioBus bus);
    void StopChannel(int channel);
    void SetChannelVolume(int channel, float volume, AudioBus bus);

private:
    static constexpr size_t Index(AudioBus b) { return b == AudioBus::Music ? 1 : 0; }
    int MixVolume(float volume, AudioBus bus) const;
    void RefreshVolumes();

    bool device_ = false;
    bool muted_[2] = {false, false};
    bool allMuted_ = false;
    float busVolume_[2] = {1.0f, 1.0f};
    uint32_t stopGeneration_ = 0;
    struct ChannelState {
        float volume = 0.0f;
        AudioBus bus = AudioBus::Sound;
    };
    std::vector<ChannelState> channels_;
};

// Plays a clip at its object (no positional sound: the game is 2D and small).
class AudioSource : public Component {
    HF_COMPONENT(AudioSource)
public:
    AudioSource() { SetFrameHooksIdle(true); }  // silent until it plays
    Ref<AudioClip> clip;
    float volume = 1.0f;  // 0..1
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
        int channel = -1;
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
