// Which mixer channel a new sound gets. A horde starts the same hit sound
// dozens of times a second; without a policy it fills every channel and the
// next kind of sound is lost. The rules:
//   - one clip started again in the same frame is one voice (it plays once);
//   - a clip holds at most `cap` voices; a further start takes its oldest;
//   - a new kind of sound always finds a channel: when every channel is busy
//     it takes the oldest voice of the clip that holds the most.
// Looping voices (music, ambience) are never taken. Pure bookkeeping, no
// mixer calls, so it is tested without an audio device.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// A voice on a mixer channel, as a slot and a generation (like RoutineId):
/// the generation tells a later voice on the same channel from this one, so a
/// stale handle never stops someone else's sound.
struct VoiceHandle {
    int32_t channel = -1;
    uint32_t generation = 0;
    bool Valid() const { return channel >= 0; }
    friend bool operator==(const VoiceHandle&, const VoiceHandle&) = default;
};

class VoicePool {
public:
    /// What Acquire decided.
    struct Grant {
        VoiceHandle voice;    // invalid: no channel (every channel loops)
        bool merged = false;  // the clip already started this frame: `voice` is that one, start nothing
    };

    explicit VoicePool(int channels);

    int Channels() const { return static_cast<int>(voices_.size()); }

    /// A voice for `clip` (any stable key) starting in `frame` at `now`
    /// (seconds) for `length` seconds, forever when `loop`. At most `cap`
    /// voices of one clip sound at once (0: no cap).
    Grant Acquire(const void* clip, uint64_t frame, double now, double length, bool loop, int cap);
    /// One holder of the voice stopped it early; a stale handle is ignored.
    /// Returns whether the voice is free now: it was still the channel's, and
    /// no other start merged into it is still holding it.
    bool Release(VoiceHandle voice);
    /// Frees every channel (everything was stopped).
    void Clear();

    /// Whether `voice` is still the voice on its channel and sounding at `now`.
    bool Sounding(VoiceHandle voice, double now) const;
    /// Voices of `clip` sounding at `now`.
    int Count(const void* clip, double now) const;

private:
    struct Slot {
        const void* clip = nullptr;
        uint64_t frame = 0;
        double end = 0.0;  // seconds; ignored while looping
        bool loop = false;
        uint64_t order = 0;  // start order: lower is older
        uint32_t generation = 0;
        int holders = 0;  // starts merged into this voice that have not stopped it
    };
    bool Live(const Slot& s, double now) const { return s.clip && (s.loop || s.end > now); }
    int OldestOf(const void* clip, double now) const;
    VoiceHandle Take(int channel, const void* clip, uint64_t frame, double now, double length, bool loop);

    std::vector<Slot> voices_;
    uint64_t order_ = 0;
};

}  // namespace engine
