// The mix's channel policy: one start per clip and frame, a cap of voices
// per clip (the oldest gives way), a channel for every new kind of sound,
// and handles that go stale when their channel is given to another sound.
#include <gtest/gtest.h>

#include "platform/audio/voice_pool.h"

namespace {

using engine::VoiceHandle;
using engine::VoicePool;

// Any distinct keys will do: the pool never looks behind them.
const int kHit = 0, kShot = 0, kLoop = 0;
const void* const hit = &kHit;
const void* const shot = &kShot;
const void* const loop = &kLoop;

TEST(VoicePool, TheSameClipTwiceInOneFrameIsOneVoice) {
    VoicePool pool(8);
    const auto first = pool.Acquire(hit, 1, 0.0, 0.3, false, 4);
    const auto again = pool.Acquire(hit, 1, 0.0, 0.3, false, 4);
    EXPECT_FALSE(first.merged);
    EXPECT_TRUE(again.merged);
    EXPECT_EQ(again.voice, first.voice);
    EXPECT_EQ(pool.Count(hit, 0.0), 1);
    // The next frame starts a voice of its own.
    const auto next = pool.Acquire(hit, 2, 0.016, 0.3, false, 4);
    EXPECT_FALSE(next.merged);
    EXPECT_NE(next.voice.channel, first.voice.channel);
    EXPECT_EQ(pool.Count(hit, 0.016), 2);
}

TEST(VoicePool, AMergedVoiceStopsWhenTheLastOfItsStartsLetsGo) {
    VoicePool pool(4);
    const auto a = pool.Acquire(hit, 1, 0.0, 1.0, false, 4);
    const auto b = pool.Acquire(hit, 1, 0.0, 1.0, false, 4);  // a second enemy struck in the same frame
    EXPECT_FALSE(pool.Release(a.voice));  // the first restarts its sound: the voice sounds on for the second
    EXPECT_TRUE(pool.Sounding(b.voice, 0.1));
    EXPECT_TRUE(pool.Release(b.voice));
    EXPECT_FALSE(pool.Sounding(b.voice, 0.1));
}

TEST(VoicePool, AClipOverItsCapTakesItsOwnOldestVoice) {
    VoicePool pool(32);
    std::vector<VoiceHandle> voices;
    for (uint64_t frame = 1; frame <= 4; ++frame)
        voices.push_back(pool.Acquire(hit, frame, frame * 0.01, 1.0, false, 4).voice);
    const auto fifth = pool.Acquire(hit, 5, 0.05, 1.0, false, 4);
    EXPECT_EQ(fifth.voice.channel, voices[0].channel);  // the oldest
    EXPECT_EQ(pool.Count(hit, 0.05), 4);
    EXPECT_FALSE(pool.Sounding(voices[0], 0.05));  // its old handle is stale now
    EXPECT_TRUE(pool.Sounding(voices[1], 0.05));
    EXPECT_TRUE(pool.Sounding(fifth.voice, 0.05));
}

TEST(VoicePool, AFinishedVoiceFreesItsChannel) {
    VoicePool pool(1);
    const auto a = pool.Acquire(hit, 1, 0.0, 0.2, false, 4);
    EXPECT_TRUE(pool.Sounding(a.voice, 0.19));
    EXPECT_FALSE(pool.Sounding(a.voice, 0.21));
    const auto b = pool.Acquire(shot, 2, 0.21, 0.2, false, 4);
    EXPECT_EQ(b.voice.channel, 0);
    EXPECT_EQ(pool.Count(hit, 0.21), 0);
}

TEST(VoicePool, ANewKindOfSoundFindsAChannelWhenAllAreBusy) {
    VoicePool pool(4);
    for (uint64_t f = 1; f <= 3; ++f) pool.Acquire(hit, f, f * 0.01, 5.0, false, 0);  // no cap: 3 channels
    pool.Acquire(loop, 4, 0.04, 0.0, true, 0);  // and the music-like loop
    const auto s = pool.Acquire(shot, 5, 0.05, 0.5, false, 4);
    ASSERT_TRUE(s.voice.Valid());
    EXPECT_EQ(pool.Count(shot, 0.05), 1);
    EXPECT_EQ(pool.Count(hit, 0.05), 2);   // the clip holding the most gave one up
    EXPECT_EQ(pool.Count(loop, 0.05), 1);  // a loop is never taken
}

TEST(VoicePool, OnlyLoopsLeftMeansNoChannel) {
    VoicePool pool(2);
    pool.Acquire(loop, 1, 0.0, 0.0, true, 0);
    pool.Acquire(shot, 1, 0.0, 0.0, true, 0);
    EXPECT_FALSE(pool.Acquire(hit, 2, 0.1, 0.3, false, 4).voice.Valid());
}

TEST(VoicePool, ReleaseIgnoresAStaleHandle) {
    VoicePool pool(1);
    const auto old = pool.Acquire(hit, 1, 0.0, 0.1, false, 4);
    const auto now = pool.Acquire(shot, 2, 0.2, 0.5, false, 4);  // same channel, after the hit ended
    ASSERT_EQ(now.voice.channel, old.voice.channel);
    EXPECT_FALSE(pool.Release(old.voice));
    EXPECT_TRUE(pool.Sounding(now.voice, 0.3));
    EXPECT_TRUE(pool.Release(now.voice));
    EXPECT_FALSE(pool.Sounding(now.voice, 0.3));
    pool.Acquire(hit, 3, 0.3, 0.1, false, 4);
    pool.Clear();
    EXPECT_EQ(pool.Count(hit, 0.3), 0);
}

}  // namespace
