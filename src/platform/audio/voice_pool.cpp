/*
 * Hands out channels by looking at slots whose voices expire by the clock passed in, so a finished
 * sound frees its channel without a Release. Acquire tries four steps in order: merge, replace at
 * the cap, use a free channel, take from the fullest clip. Each new voice goes through Take, which
 * makes older handles to that channel stale.
 */
#include "platform/audio/voice_pool.h"

#include <algorithm>
#include <map>

namespace engine {

VoicePool::VoicePool(int channels) : voices_(static_cast<size_t>(std::max(0, channels))) {}

int VoicePool::OldestOf(const void* clip, double now) const {
    int best = -1;
    for (int i = 0; i < Channels(); ++i) {
        const Slot& s = voices_[static_cast<size_t>(i)];
        if (s.clip != clip || s.loop || !Live(s, now)) continue;
        if (best < 0 || s.order < voices_[static_cast<size_t>(best)].order) best = i;
    }
    return best;
}

VoiceHandle VoicePool::Take(int channel, const void* clip, uint64_t frame, double now, double length,
                            bool loop) {
    Slot& s = voices_[static_cast<size_t>(channel)];
    s.clip = clip;
    s.frame = frame;
    // A length of zero or less ends at now, so the voice is never live unless it loops.
    s.end = now + std::max(0.0, length);
    s.loop = loop;
    s.order = ++order_;
    s.holders = 1;
    ++s.generation;
    return {channel, s.generation};
}

VoicePool::Grant VoicePool::Acquire(const void* clip, uint64_t frame, double now, double length, bool loop,
                                    int cap) {
    // The same clip again in this frame: the voice already started stands for both.
    if (!loop) {
        for (int i = 0; i < Channels(); ++i) {
            Slot& s = voices_[static_cast<size_t>(i)];
            if (s.clip == clip && !s.loop && s.frame == frame && Live(s, now)) {
                // Two merged starts need two Releases: the first returns false and the sound goes
                // on for the other holder.
                ++s.holders;
                return {{i, s.generation}, true};
            }
        }
    }
    // With a cap of 4, the fifth start replaces the oldest. Count includes looping voices but
    // OldestOf does not, so if only loops fill the cap the search goes on below.
    if (cap > 0 && !loop && Count(clip, now) >= cap) {
        const int oldest = OldestOf(clip, now);
        if (oldest >= 0) return {Take(oldest, clip, frame, now, length, loop), false};
    }
    for (int i = 0; i < Channels(); ++i)
        if (!Live(voices_[static_cast<size_t>(i)], now))
            return {Take(i, clip, frame, now, length, loop), false};

    // Every channel is busy: the clip holding the most voices gives up its oldest.
    std::map<const void*, int> held;
    for (const Slot& s : voices_)
        if (!s.loop) ++held[s.clip];
    const void* richest = nullptr;
    int most = 0;
    // If A holds 20 channels and B 12, a new clip C takes A's oldest. On a tie the starting clip
    // gives up its own voice.
    for (const auto& [c, n] : held)
        if (n > most || (n == most && c == clip)) richest = c, most = n;
    if (!richest) return {};
    return {Take(OldestOf(richest, now), clip, frame, now, length, loop), false};
}

bool VoicePool::Release(VoiceHandle voice) {
    if (!voice.Valid() || voice.channel >= Channels()) return false;
    Slot& s = voices_[static_cast<size_t>(voice.channel)];
    if (s.generation != voice.generation || !s.clip) return false;
    if (--s.holders > 0) return false;
    // The generation stays, so the next Take still yields a new number.
    s.clip = nullptr;
    s.loop = false;
    return true;
}

void VoicePool::Clear() {
    for (Slot& s : voices_) {
        // An empty clip is enough to make Release and Sounding refuse the old handles.
        s.clip = nullptr;
        s.loop = false;
    }
}

bool VoicePool::Sounding(VoiceHandle voice, double now) const {
    if (!voice.Valid() || voice.channel >= Channels()) return false;
    const Slot& s = voices_[static_cast<size_t>(voice.channel)];
    return s.generation == voice.generation && Live(s, now);
}

int VoicePool::Count(const void* clip, double now) const {
    return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                          [&](const Slot& s) { return s.clip == clip && Live(s, now); }));
}

}  // namespace engine
