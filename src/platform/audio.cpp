/*
 * Plays decoded clips on a fixed set of mixer channels, while sources keep their own clock of what
 * is sounding. A source's Play or PlayOneShot asks Audio::Start for a channel, and OnFrame counts
 * the clip's length down, so playing ends on time even when the channel is -1. Audio remembers the
 * volume requested for a channel, which lets mutes and bus volumes be reapplied later. The stop
 * generation ties the two: once StopAll raises it, a source drops its old channel numbers instead
 * of using them.
 */
#include "platform/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "platform/log.h"
#include "platform/scene_object.h"

namespace engine {

namespace {
constexpr int kChannels = 32;
// Frame times summed in float drift; a clip this close to its end is over.
constexpr float kEndSlack = 1e-4f;
}

Audio::Audio(bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Info(std::string("No audio device (") + SDL_GetError() + "); sound is silent");
        return;
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::Info(std::string("No audio device (") + Mix_GetError() + "); sound is silent");
        // Undoes the subsystem start here, because the destructor does nothing while device_ is
        // false.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kChannels);
    // One entry per channel, so the mixer's channel number indexes its remembered volume and bus.
    channels_.resize(kChannels);
    device_ = true;
}

Audio::~Audio() {
    if (!device_) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int Audio::MixVolume(float volume, AudioBus bus) const {
    if (allMuted_ || muted_[Index(bus)]) return 0;
    // A volume of 0.5 on a bus at 0.5 gives 0.25 * 128 = 32.
    return static_cast<int>(std::lround(Clamp01(volume) * Clamp01(busVolume_[Index(bus)]) * MIX_MAX_VOLUME));
}

void Audio::RefreshVolumes() {
    if (!device_) return;
    // Works from the remembered request, not the mixer's current level, so unmuting brings back
    // the volume that a mute set to 0.
    for (size_t i = 0; i < channels_.size(); ++i)
        if (Mix_Playing(static_cast<int>(i))) Mix_Volume(static_cast<int>(i), MixVolume(channels_[i].volume, channels_[i].bus));
}

void Audio::SetMuted(AudioBus bus, bool muted) {
    muted_[Index(bus)] = muted;
    RefreshVolumes();
}

void Audio::SetAllMuted(bool muted) {
    allMuted_ = muted;
    RefreshVolumes();
}

void Audio::SetBusVolume(AudioBus bus, float volume) {
    busVolume_[Index(bus)] = Clamp01(volume);
    RefreshVolumes();
}

void Audio::StopAll() {
    ++stopGeneration_;
    if (device_) Mix_HaltChannel(-1);
}

int Audio::Start(AudioClip& clip, float volume, bool loop, AudioBus bus) {
    if (!device_) return -1;
    Mix_Chunk* chunk = clip.Chunk();
    if (!chunk) return -1;
    // -1 lets the mixer choose a free channel; the loop count is -1 for endless, 0 for a single
    // pass.
    const int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return -1;  // all busy: this one is lost
    channels_[static_cast<size_t>(channel)] = {volume, bus};
    Mix_Volume(channel, MixVolume(volume, bus));
    return channel;
}

void Audio::StopChannel(int channel) {
    if (device_ && channel >= 0) Mix_HaltChannel(channel);
}

void Audio::SetChannelVolume(int channel, float volume, AudioBus bus) {
    if (!device_ || channel < 0 || static_cast<size_t>(channel) >= channels_.size()) return;
    channels_[static_cast<size_t>(channel)] = {volume, bus};
    Mix_Volume(channel, MixVolume(volume, bus));
}

int Audio::PlayOneShot(AudioClip& clip, float volume, AudioBus bus) { return Start(clip, volume, false, bus); }

// ---------------------------------------------------------------- sources

Audio* AudioSource::Service() const { return GetScene().GetSystem<Audio>(); }

// StopAll was called since this source started.
bool AudioSource::Stale() const {
    const Audio* a = Service();
    return a && a->StopGeneration() != generation_;
}

void AudioSource::Play() {
    // Restarts the main clip; one-shots already sounding go on.
    Audio* a = Service();
    // After a StopAll the old channel may carry another source's sound, so it is forgotten, not
    // halted.
    if (a && Stale()) oneShots_.clear();
    else if (a) a->StopChannel(main_.channel);
    main_ = {};
    playing_ = false;
    AudioClip* c = clip.Get();
    if (!c) return;
    generation_ = a ? a->StopGeneration() : 0;
    main_ = {a ? a->Start(*c, volume, loop, bus) : -1, c->Length(), loop};
    appliedVolume_ = volume;
    // A clip of zero length counts as playing only when it loops.
    playing_ = loop || c->Length() > 0.0f;
    RefreshIdle();
}

void AudioSource::PlayOneShot(AudioClip& other, float volumeScale) {
    Audio* a = Service();
    if (a && Stale()) {  // everything this source started was stopped
        oneShots_.clear();
        main_ = {};
        playing_ = false;
        // Taken over only together with dropping the old voices; otherwise they would count as
        // playing again.
        generation_ = a->StopGeneration();
    }
    const int channel = a ? a->Start(other, volume * volumeScale, false, bus) : -1;
    if (other.Length() > 0.0f) oneShots_.push_back({channel, other.Length(), false});
    RefreshIdle();
}

void AudioSource::Stop() {
    Audio* a = Service();
    // Stale channel numbers are skipped, since they may have been handed to other sounds.
    if (a && !Stale()) {
        a->StopChannel(main_.channel);
        for (const Voice& v : oneShots_) a->StopChannel(v.channel);
    }
    main_ = {};
    oneShots_.clear();
    playing_ = false;
    RefreshIdle();
}

bool AudioSource::IsPlaying() const {
    if (Stale()) return false;
    return playing_ || !oneShots_.empty();
}

void AudioSource::OnEnable() {
    if (playOnEnable) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnFrame() {
    if (Stale()) {
        main_ = {};
        oneShots_.clear();
        playing_ = false;
        RefreshIdle();
        return;
    }
    // Sound runs on in real time, even when the game is paused.
    const float dt = GetScene().Time().unscaledDelta;
    if (playing_ && !main_.loop) {
        main_.remaining -= dt;
        if (main_.remaining <= kEndSlack) {
            playing_ = false;
            // The mixer may reuse the channel once the clip is over, so a later Stop or Play must
            // not halt it.
            main_.channel = -1;
        }
    }
    for (Voice& v : oneShots_) v.remaining -= dt;
    std::erase_if(oneShots_, [](const Voice& v) { return v.remaining <= kEndSlack; });
    // Sends a volume changed during play to the mixer once, not every frame.
    if (playing_ && volume != appliedVolume_) {
        if (Audio* a = Service()) a->SetChannelVolume(main_.channel, volume, bus);
        appliedVolume_ = volume;
    }
    RefreshIdle();
}

}  // namespace engine
