/*
 * Opens the mixer, hands out voices for effects and music, and keeps the sources' state running
 * with or without a device. Effects go through a voice pool that decides the channel; streamed
 * clips form a stack whose last piece is the one heard, and the one below returns when it ends or
 * is stopped. BeginFrame advances the clock by which the pool's voices are timed. The finished mix
 * passes through PostMix on the mixer's thread, which limits it and can write it to a capture
 * file. Sources hold voice handles and a stop generation, by which they notice a StopAll.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/audio/clip_media.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace engine {

namespace {
// Frame times summed in float drift; a clip this close to its end is over.
constexpr float kEndSlack = 1e-4f;

// While the device is opened, the sound libraries below SDL (ALSA, JACK)
// write their own complaints straight to the terminal: a machine without a
// sound card gets a screenful. The player sees the game's one line instead.
class QuietStderr {
public:
    // Flushes first, so text already buffered reaches the real stderr before the descriptor is
    // swapped; if dup or open fails, stderr is left as it was.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        // What was buffered while quiet is flushed into /dev/null before the saved descriptor
        // comes back.
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Opens SDL's audio and the mixer; on failure, the reason.
bool OpenDevice(int rate, bool capturing, std::string& error) {
    const QuietStderr quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    // The disk driver announces its file at SDL's loudest level; a capture has nothing to say.
    SDL_LogOutputFunction sdlLog = nullptr;
    void* sdlLogData = nullptr;
    SDL_LogGetOutputFunction(&sdlLog, &sdlLogData);
    if (capturing) SDL_LogSetOutputFunction([](void*, int, SDL_LogPriority, const char*) {}, nullptr);
    const int opened = Mix_OpenAudio(rate, AUDIO_S16SYS, 2, 1024);
    SDL_LogSetOutputFunction(sdlLog, sdlLogData);
    if (opened != 0) {
        error = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Music is a pseudo channel after the effects'.
constexpr int32_t kMusicChannel = Audio::kChannels;
constexpr int kRate = 44100;
// How fast the limiter lets go after a peak, in seconds.
constexpr double kRelease = 0.08;
// A piece of music coming back after another fades in over this, in ms.
constexpr int kMusicFadeMs = 600;

// Writes the low byte first whatever the machine's byte order: 44100 (0xAC44) in 4 bytes goes out
// as 44 AC 00 00.
void PutLe(std::FILE* f, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

// A 16-bit PCM WAV header; the sizes are patched when the file is closed.
void WriteWavHeader(std::FILE* f, int rate, int channels, uint32_t dataBytes) {
    std::fwrite("RIFF", 1, 4, f);
    // 36 is what follows this field before the samples: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's head.
    PutLe(f, 36 + dataBytes, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutLe(f, 16, 4);
    PutLe(f, 1, 2);  // PCM
    PutLe(f, static_cast<uint32_t>(channels), 2);
    PutLe(f, static_cast<uint32_t>(rate), 4);
    PutLe(f, static_cast<uint32_t>(rate * channels * 2), 4);
    PutLe(f, static_cast<uint32_t>(channels * 2), 2);
    PutLe(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLe(f, dataBytes, 4);
}
}  // namespace

Audio::Audio(bool openDevice) : Audio(Options{openDevice, {}, 0x5eed}) {}

Audio::Audio(const Options& o) : variation_(o.seed) {
    // A capture needs the mixer running, so it opens a device even when openDevice is false.
    if (!o.openDevice && o.capture.empty()) return;
    if (!o.capture.empty()) {
        // A device nobody hears: SDL's disk driver consumes the output in
        // real time, and the mix is taken from the limiter into the file.
        if (!SDL_getenv("SDL_AUDIODRIVER")) SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
        SDL_setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    }
    if (std::string error; !OpenDevice(kRate, !o.capture.empty(), error)) {
        Log::Info("No audio device (" + error + "); sound is silent");
        return;
    }
    Mix_Init(MIX_INIT_OGG);
    Uint16 format = 0;
    // The device may have settled on another rate or channel count than asked for; the limiter and
    // the WAV header must use the real ones.
    Mix_QuerySpec(&outRate_, &format, &outChannels_);
    Mix_AllocateChannels(kChannels);
    channels_.resize(kChannels);
    device_ = true;
    if (format == AUDIO_S16SYS) {
        // The limiter and the capture's header come before PostMix is registered, because the
        // callback dereferences limiter_ without a check and appends samples to the file.
        limiter_ = std::make_unique<PeakLimiter>(kCeiling, kRelease, outRate_, outChannels_);
        if (!o.capture.empty()) {
            capture_ = std::fopen(o.capture.string().c_str(), "wb");
            if (capture_)
                WriteWavHeader(capture_, outRate_, outChannels_, 0);
            else
                Log::Error("Cannot write the sound capture " + o.capture.string());
        }
        Mix_SetPostMix(&Audio::PostMix, this);
    } else {
        Log::Warning("The audio device took no 16-bit samples; the output limiter is off");
    }
}

Audio::~Audio() {
    if (!device_) return;
    // Unhooked first, so the mixer thread no longer touches the limiter or the file while they are
    // torn down.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (capture_) {
        std::fflush(capture_);
        // This header is as long as the one written at the start, so putting the real byte count
        // in leaves the samples untouched.
        std::fseek(capture_, 0, SEEK_SET);
        WriteWavHeader(capture_, outRate_, outChannels_, static_cast<uint32_t>(captureBytes_));
        std::fclose(capture_);
    }
}

int Audio::MixVolume(float volume, AudioBus bus) const {
    if (allMuted_ || muted_[Index(bus)]) return 0;
    // With both volumes at 1, music gets the full 128 while effects get kEffectsHeadroom times
    // that.
    const float headroom = bus == AudioBus::Sound ? kEffectsHeadroom : 1.0f;
    return static_cast<int>(
        std::lround(Clamp01(volume) * Clamp01(busVolume_[Index(bus)]) * headroom * MIX_MAX_VOLUME));
}

void Audio::RefreshVolumes() {
    if (!device_) return;
    for (size_t i = 0; i < channels_.size(); ++i)
        if (Mix_Playing(static_cast<int>(i)))
            Mix_Volume(static_cast<int>(i), MixVolume(channels_[i].volume, channels_[i].bus));
    if (!pieces_.empty()) Mix_VolumeMusic(MixVolume(pieces_.back().volume, pieces_.back().bus));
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
    // Bookkeeping is cleared before the device check, so a silent run forgets its voices and music
    // too.
    voices_.Clear();
    pieces_.clear();
    if (!device_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

VoiceHandle Audio::Start(AudioClip& clip, float volume, bool loop, AudioBus bus) {
    // Streamed clips branch off before the device check, so the music stack is kept even in a
    // silent run.
    if (clip.Streamed()) return StartMusic(clip, volume, loop, bus);
    if (!device_ || clip.IsPlaceholder()) return {};
    const ClipSettings& s = clip.Settings();
    const int variant = s.pitch > 0.0f ? variation_.Range(0, AudioClip::kVariants) : AudioClip::kVariants / 2;
    // A setting of 0.2 and a draw of 0.5 give volume * (1 - 0.1), or 0.9 of the request.
    const float level = s.volume > 0.0f ? volume * (1.0f - s.volume * variation_.Value()) : volume;
    Mix_Chunk* chunk = ClipMedia::Chunk(clip, variant);
    if (!chunk) return {};
    // A higher pitch ends sooner: 1 s at a pitch of 1.25 takes 0.8 s, and the pool must be told
    // that time.
    const double length = clip.Length() / clip.VariantPitch(variant);
    const VoicePool::Grant grant = voices_.Acquire(&clip, frame_, now_, length, loop, s.voices);
    if (!grant.voice.Valid()) return {};
    const auto channel = static_cast<size_t>(grant.voice.channel);
    if (grant.merged) {  // started already this frame: one sound, as loud as the loudest request
        if (level > channels_[channel].volume) SetVolume(grant.voice, level, bus);
        return grant.voice;
    }
    // The pool's channel is passed rather than -1, so the handle and the mixer name the same one;
    // a refused start gives the voice back, or the pool would count a sound that did not begin.
    if (Mix_PlayChannel(grant.voice.channel, chunk, loop ? -1 : 0) < 0) {
        voices_.Release(grant.voice);
        return {};
    }
    channels_[channel] = {level, bus};
    Mix_Volume(grant.voice.channel, MixVolume(level, bus));
    return grant.voice;
}

// Pushes the clip onto the stack and plays it in place of the current piece, which stays below.
// The new serial tells apart two starts on the same pseudo channel, and a handle is returned even
// without a device.
VoiceHandle Audio::StartMusic(AudioClip& clip, float volume, bool loop, AudioBus bus) {
    if (clip.IsPlaceholder()) return {};
    const bool replacing = !pieces_.empty();
    pieces_.push_back({{kMusicChannel, ++musicSerial_}, &clip, volume, bus, loop});
    PlayTopPiece(replacing);
    return pieces_.back().voice;
}

void Audio::PlayTopPiece(bool fadeIn) {
    if (!device_) return;
    if (pieces_.empty()) {
        Mix_HaltMusic();
        return;
    }
    const Piece& top = pieces_.back();
    Mix_Music* music = ClipMedia::Music(*top.clip);
    if (!music) return;
    // The music call takes the number of plays, so a single pass is 1 here, not the 0 that
    // Mix_PlayChannel takes.
    const int loops = top.loop ? -1 : 1;
    if ((fadeIn ? Mix_FadeInMusic(music, loops, kMusicFadeMs) : Mix_PlayMusic(music, loops)) != 0)
        Log::Warning("Music " + top.clip->Name() + " cannot be played: " + Mix_GetError());
    Mix_VolumeMusic(MixVolume(top.volume, top.bus));
}

void Audio::Stop(VoiceHandle voice) {
    if (voice.channel == kMusicChannel) {
        auto it =
            std::find_if(pieces_.begin(), pieces_.end(), [&](const Piece& p) { return p.voice == voice; });
        if (it == pieces_.end()) return;
        // Asked before the erase, which invalidates the iterator. With A below B, stopping A
        // leaves B sounding; stopping B fades A in.
        const bool wasPlaying = std::next(it) == pieces_.end();
        pieces_.erase(it);
        if (wasPlaying) PlayTopPiece(true);
        return;
    }
    // Halts only if the pool accepts the handle; an outdated one must not cut off a newer sound on
    // that channel.
    if (voices_.Release(voice) && device_) Mix_HaltChannel(voice.channel);
}

void Audio::SetVolume(VoiceHandle voice, float volume, AudioBus bus) {
    if (voice.channel == kMusicChannel) {
        auto it =
            std::find_if(pieces_.begin(), pieces_.end(), [&](const Piece& p) { return p.voice == voice; });
        if (it == pieces_.end()) return;
        // A covered piece keeps the new values for its return; the mixer is told of them only for
        // the top one.
        it->volume = volume;
        it->bus = bus;
        if (device_ && std::next(it) == pieces_.end()) Mix_VolumeMusic(MixVolume(volume, bus));
        return;
    }
    if (!device_ || !voices_.Sounding(voice, now_)) return;
    channels_[static_cast<size_t>(voice.channel)] = {volume, bus};
    Mix_Volume(voice.channel, MixVolume(volume, bus));
}

VoiceHandle Audio::PlayOneShot(AudioClip& clip, float volume, AudioBus bus) {
    return Start(clip, volume, false, bus);
}

const AudioClip* Audio::CurrentMusic() const {
    return pieces_.empty() ? nullptr : pieces_.back().clip;
}

MixStats Audio::Stats() const {
    // Each value is loaded on its own, so the set can straddle two mixer buffers.
    return {mixedFrames_.load(), clipped_.load(), peak_.load(), lowestGain_.load()};
}

void Audio::BeginFrame(Scene& scene) {
    if (frame_ == 0) started_ = std::chrono::steady_clock::now();
    frame_ = scene.Time().frame;
    now_ += scene.Time().unscaledDelta;
    // A piece that was not looping and has ended gives the stream back.
    if (device_ && !pieces_.empty() && !pieces_.back().loop && !Mix_PlayingMusic()) {
        // The music stream falling silent marks the end, so the finished piece leaves the stack
        // and the one below is faded in.
        pieces_.pop_back();
        PlayTopPiece(true);
    }
}

void Audio::EndFrame(Scene&) {
    // A capture is heard in real time: the game keeps pace with the mixer.
    if (capture_) std::this_thread::sleep_until(started_ + std::chrono::duration<double>(now_));
}

// ---------------------------------------------------------------- output stage (mixer thread)

void Audio::PostMix(void* self, uint8_t* stream, int bytes) {
    // Works in place on 16-bit samples, so 4096 bytes are 2048 values. The limiter runs first, so
    // the capture stores the limited output.
    auto* audio = static_cast<Audio*>(self);
    PeakLimiter& limiter = *audio->limiter_;
    limiter.Process(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t));
    audio->mixedFrames_ = limiter.Frames();
    audio->clipped_ = limiter.ClippedIn();
    audio->peak_ = limiter.PeakOut();
    audio->lowestGain_ = limiter.LowestGain();
    if (audio->capture_)
        audio->captureBytes_ += std::fwrite(stream, 1, static_cast<size_t>(bytes), audio->capture_);
}

// ---------------------------------------------------------------- sources

Audio* AudioSource::Service() const {
    return GetScene().GetSystem<Audio>();
}

// StopAll was called since this source started.
bool AudioSource::Stale() const {
    const Audio* a = Service();
    return a && a->StopGeneration() != generation_;
}

void AudioSource::Play() {
    // Restarts the main clip; one-shots already sounding go on.
    Audio* a = Service();
    if (a && Stale())
        oneShots_.clear();
    else if (a)
        a->Stop(main_.voice);
    main_ = {};
    playing_ = false;
    AudioClip* c = clip.Get();
    if (!c) return;
    generation_ = a ? a->StopGeneration() : 0;
    // An empty voice still gets the clip's length, so a refused or silent start runs its time as
    // usual.
    main_ = {a ? a->Start(*c, volume, loop, bus) : VoiceHandle{}, c->Length(), loop};
    appliedVolume_ = volume;
    playing_ = loop || c->Length() > 0.0f;
    RefreshIdle();
}

void AudioSource::PlayOneShot(AudioClip& other, float volumeScale) {
    Audio* a = Service();
    if (a && Stale()) {  // everything this source started was stopped
        oneShots_.clear();
        main_ = {};
        playing_ = false;
        // Adopting the new count makes the source current again, so entries from before StopAll
        // have to be gone by now.
        generation_ = a->StopGeneration();
    }
    const VoiceHandle voice = a ? a->Start(other, volume * volumeScale, false, bus) : VoiceHandle{};
    if (other.Length() > 0.0f) oneShots_.push_back({voice, other.Length(), false});
    RefreshIdle();
}

void AudioSource::Stop() {
    Audio* a = Service();
    if (a && !Stale()) {
        a->Stop(main_.voice);
        for (const Voice& v : oneShots_) a->Stop(v.voice);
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

void AudioSource::OnDisable() {
    Stop();
}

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
            main_.voice = {};
        }
    }
    for (Voice& v : oneShots_) v.remaining -= dt;
    std::erase_if(oneShots_, [](const Voice& v) { return v.remaining <= kEndSlack; });
    // Reacts to the volume field being changed during play; appliedVolume_ keeps the call to once
    // per change.
    if (playing_ && volume != appliedVolume_) {
        if (Audio* a = Service()) a->SetVolume(main_.voice, volume, bus);
        appliedVolume_ = volume;
    }
    // Comes last, so the frame in which the final voice ends also takes the source out of the
    // frame loop.
    RefreshIdle();
}

}  // namespace engine
