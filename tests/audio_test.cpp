// Sound without a device (as in CI and headless runs): every call is a
// silent no-op that still keeps the state a game reads back.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/audio.h"
#include "platform/audio/clip_media.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/assets.h"
#include "support/probe.h"
#include "support/scratch.h"

using namespace engine;

namespace {

class SilentAudio : public ::testing::Test {
protected:
    void SetUp() override {
        content.Wav("short", 0.1f);
        content.Wav("long", 1.0f);
        assets = std::make_unique<Assets>(content.Root());
        audio = std::make_unique<Audio>(false);
        keptSystems.push_back(scene.AddSystem(*audio));
        source = &scene.Create("Speaker").Add<AudioSource>();
        source->clip = assets->GetClip("short");
        scene.RunFrame(0.02);
    }
    void TearDown() override { scene.RemoveSystem(*audio); }

public:  // the stop cases below reach in
    test::ScratchContent content;
    std::unique_ptr<Assets> assets;
    std::unique_ptr<Audio> audio;
    Scene scene;
    AudioSource* source = nullptr;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

}  // namespace

TEST_F(SilentAudio, HasNoDeviceAndKnowsClipLengths) {
    EXPECT_FALSE(audio->HasDevice());
    EXPECT_NEAR(assets->GetClip("short")->Length(), 0.1f, 1e-3);
    EXPECT_NEAR(assets->GetClip("long")->Length(), 1.0f, 1e-3);
    EXPECT_EQ(ClipMedia::Chunk(*assets->GetClip("short")), nullptr);    // nothing to mix into
    EXPECT_EQ(assets->GetClip("short")->State(), AssetState::Loading);  // decoded once there is a device
}

TEST_F(SilentAudio, APlayedClipSoundsForItsLength) {
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    test::RunFrames(scene, 4);  // 0.08 of 0.1 s
    EXPECT_TRUE(source->IsPlaying());
    test::RunFrames(scene, 1);
    EXPECT_FALSE(source->IsPlaying());

    // Real time, not game time: a paused game's sounds still end.
    source->Play();
    scene.SetTimeScale(0.0f);
    test::RunFrames(scene, 5);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SilentAudio, StopsWhenToldOrDisabled) {
    struct Case {
        const char* what;
        std::function<void(SilentAudio&)> stop;
    };
    const Case cases[] = {
        {"Stop", [](SilentAudio& t) { t.source->Stop(); }},
        {"StopAll", [](SilentAudio& t) { t.audio->StopAll(); }},
        {"disabled", [](SilentAudio& t) { t.source->SetEnabled(false); }},
        {"object inactive", [](SilentAudio& t) { t.source->Owner().SetActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->loop = true;  // would play for ever
        source->Play();
        test::RunFrames(scene, 100);
        EXPECT_TRUE(source->IsPlaying());
        c.stop(*this);
        EXPECT_FALSE(source->IsPlaying());
        test::RunFrames(scene, 1);
        EXPECT_FALSE(source->IsPlaying());
        source->SetEnabled(true);
        source->Owner().SetActive(true);
        // After a StopAll the source can play again.
        source->Play();
        EXPECT_TRUE(source->IsPlaying());
        source->Stop();
    }
}

TEST_F(SilentAudio, OneShotsOverlapAndCountAsPlaying) {
    source->PlayOneShot(*assets->GetClip("long"));
    EXPECT_TRUE(source->IsPlaying());
    source->Play();              // the main clip starts over the one-shot
    test::RunFrames(scene, 10);  // 0.2 s: the short clip is over, the one-shot is not
    EXPECT_TRUE(source->IsPlaying());
    test::RunFrames(scene, 40);
    EXPECT_FALSE(source->IsPlaying());
    // A missing clip plays as silence of no length.
    source->PlayOneShot(*assets->GetClip("not_there"));
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(SilentAudio, PlayOnEnableAndBusSwitches) {
    SceneObject& o = scene.Create("Music");
    o.SetActive(false);
    auto& music = o.Add<AudioSource>();
    music.clip = assets->GetClip("long");
    music.bus = AudioBus::Music;
    music.loop = true;
    music.playOnEnable = true;
    EXPECT_FALSE(music.IsPlaying());
    o.SetActive(true);
    EXPECT_TRUE(music.IsPlaying());

    // Muting silences a bus without stopping what plays on it.
    audio->SetMuted(AudioBus::Music, true);
    EXPECT_TRUE(audio->IsMuted(AudioBus::Music));
    EXPECT_FALSE(audio->IsMuted(AudioBus::Sound));
    test::RunFrames(scene, 5);
    EXPECT_TRUE(music.IsPlaying());
    audio->SetMuted(AudioBus::Music, false);
    EXPECT_FALSE(audio->IsMuted(AudioBus::Music));
    EXPECT_FALSE(audio->PlayOneShot(*assets->GetClip("short")).Valid());  // no channel without a device
}

TEST(AudioWithoutService, SourcesStillKeepTime) {
    test::ScratchContent content;
    content.Wav("blip", 0.05f);
    Assets assets(content.Root());
    Scene scene;
    auto& s = scene.Create("Speaker").Add<AudioSource>();
    s.clip = assets.GetClip("blip");
    s.Play();
    EXPECT_TRUE(s.IsPlaying());
    test::RunFrames(scene, 3);
    EXPECT_FALSE(s.IsPlaying());
}
