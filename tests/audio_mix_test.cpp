// Sound with a real mixer behind it (SDL's dummy driver: no speaker needed):
// music streamed one piece at a time, the voice caps and the one-start-per-
// frame rule on the mixer's channels, and effects that vary as they repeat.
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clip_media.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "support/scratch.h"

using namespace engine;

namespace {

class MixedAudio : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        audio = std::make_unique<Audio>(true);
        if (!audio->HasDevice()) GTEST_SKIP() << "no dummy audio driver in this SDL";
        content.Wav("hit", 1.0f, 22050);
        content.Write("sounds/hit.json", R"({"pitch": 0.06, "volume": 0.2, "voices": 3})");
        content.Wav("shot", 1.0f, 22050);
        std::filesystem::create_directories(content.Root() / "music");
        for (const char* piece : {"menu_theme", "battle_theme"})
            std::filesystem::copy_file(
                std::filesystem::path(HF_SOURCE_DIR) / "content/music" / (std::string(piece) + ".ogg"),
                content.Root() / "music" / (std::string(piece) + ".ogg"));
        assets = std::make_unique<Assets>(content.Root());
        keptSystems.push_back(scene.AddSystem(*audio));
    }
    void TearDown() override {
        if (audio && audio->HasDevice()) scene.RemoveSystem(*audio);
        scene.Clear();
        assets.reset();
        audio.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    AudioSource& Source(const std::string& clip, bool loop = false, AudioBus bus = AudioBus::Sound) {
        auto& s = scene.Create("Speaker " + clip).Add<AudioSource>();
        s.clip = assets->GetClip(clip);
        s.loop = loop;
        s.bus = bus;
        return s;
    }
    int Playing() const {
        int n = 0;
        for (int c = 0; c < Audio::kChannels; ++c) n += Mix_Playing(c) != 0;
        return n;
    }

    test::ScratchContent content;
    std::unique_ptr<Audio> audio;
    std::unique_ptr<Assets> assets;
    Scene scene;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST_F(MixedAudio, MusicIsStreamedAndTheLatestPieceTakesTheStream) {
    AudioClip* menu = assets->GetClip("menu_theme");
    ASSERT_TRUE(menu->Streamed());
    EXPECT_NEAR(menu->Length(), 67.2f, 0.05f);    // read from the file's pages, without decoding it
    EXPECT_EQ(ClipMedia::Chunk(*menu), nullptr);  // never decoded into memory
    AudioSource& menuMusic = Source("menu_theme", true, AudioBus::Music);
    AudioSource& battleMusic = Source("battle_theme", true, AudioBus::Music);
    menuMusic.Play();
    scene.RunFrame(0.02);
    EXPECT_EQ(audio->CurrentMusic(), menu);
    EXPECT_TRUE(Mix_PlayingMusic());
    battleMusic.Play();  // a battle starts: its theme over the menu's
    scene.RunFrame(0.02);
    EXPECT_EQ(audio->CurrentMusic(), assets->GetClip("battle_theme"));
    battleMusic.Owner().SetActive(false);  // the battle ends: the menu theme comes back
    scene.RunFrame(0.02);
    EXPECT_EQ(audio->CurrentMusic(), menu);
    EXPECT_TRUE(Mix_PlayingMusic());
    audio->SetMuted(AudioBus::Music, true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio->SetMuted(AudioBus::Music, false);
    EXPECT_GT(Mix_VolumeMusic(-1), 0);
    audio->StopAll();
    EXPECT_EQ(audio->CurrentMusic(), nullptr);
    EXPECT_FALSE(menuMusic.IsPlaying());
}

TEST_F(MixedAudio, AHordeOfHitsHoldsItsCapAndLeavesRoomForOtherSounds) {
    // Forty enemies struck in one frame: one voice.
    std::vector<AudioSource*> enemies;
    for (int i = 0; i < 40; ++i) enemies.push_back(&Source("hit"));
    for (AudioSource* e : enemies) e->Play();
    EXPECT_EQ(audio->Voices().Count(assets->GetClip("hit"), 0.0), 1);
    EXPECT_EQ(Playing(), 1);
    // Then five other enemies struck in each frame: the hits pile up to the clip's cap of three, no more.
    for (int frame = 1; frame < 8; ++frame) {
        scene.RunFrame(0.02);
        for (int i = 0; i < 5; ++i) enemies[static_cast<size_t>(frame * 5 + i)]->Play();
        ASSERT_EQ(Playing(), std::min(frame + 1, 3)) << frame;
    }
    AudioSource& shot = Source("shot");
    shot.Play();
    EXPECT_EQ(audio->Voices().Count(assets->GetClip("shot"), 1.0), 1);
    EXPECT_EQ(Playing(), 4);
    // A source whose voice was handed on does not stop the voice's new sound.
    enemies.front()->Stop();
    EXPECT_EQ(Playing(), 4);
}

TEST_F(MixedAudio, RepeatsOfAVariedEffectDifferInPitch) {
    AudioClip* hit = assets->GetClip("hit");
    ASSERT_FLOAT_EQ(hit->Settings().pitch, 0.06f);
    std::set<Uint32> lengths;
    for (int v = 0; v < AudioClip::kVariants; ++v) {
        ASSERT_NE(ClipMedia::Chunk(*hit, v), nullptr);
        lengths.insert(ClipMedia::Chunk(*hit, v)->alen);
    }
    EXPECT_EQ(lengths.size(), static_cast<size_t>(AudioClip::kVariants));  // each variant its own speed
    EXPECT_FLOAT_EQ(hit->VariantPitch(0), 0.94f);
    EXPECT_FLOAT_EQ(hit->VariantPitch(AudioClip::kVariants - 1), 1.06f);
    // Without settings a clip has one pitch.
    AudioClip* shot = assets->GetClip("shot");
    EXPECT_EQ(ClipMedia::Chunk(*shot, 0), ClipMedia::Chunk(*shot, AudioClip::kVariants - 1));
}

}  // namespace
