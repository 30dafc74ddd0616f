// Settings and audio: the three switches, the objects and buses they turn
// off, the click sound, the M key's quick mute, and the sound objects that
// remove themselves when a battle ends in death.
#include <gtest/gtest.h>

#include "battle/boolean_manager.h"
#include "battle/ui_manager.h"
#include "menus/audio_bus_switch.h"
#include "menus/audio_checker_player.h"
#include "menus/audio_manager.h"
#include "menus/manager_sound_click.h"
#include "menus/mute_key.h"
#include "menus/setting_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/ui_text.h"

namespace {

constexpr double kDt = 1.0 / 60.0;

// Builds the whole chain from switch to sound. SettingManager writes the flags, AudioManager
// copies them to the Sound, Music and Vibration objects, and the bus switches and the click follow
// those objects. Each link is updated by frames, so an effect may take a frame or two to reach the
// end.
class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        // Audio and input join before any component is created, so the components find them in
        // place.
        keptSystems.push_back(scene.AddSystem(audio));
        keptSystems.push_back(scene.AddSystem(input));
        scene.BeginConstruction();
        flags = &scene.Create("Controller").Add<game::BooleanManager>();
        engine::SceneObject& panel = scene.Create("Settings");
        settings = &panel.Add<game::SettingManager>();
        settings->BoolM = flags;
        using Part = engine::Ref<engine::SceneObject> game::SettingManager::*;
        // Walks the twelve references by member pointer and gives each an object of its own.
        // Sharing one would make the shown and hidden checks of a pair contradict each other.
        for (Part field : {&game::SettingManager::SActiveBtn, &game::SettingManager::SInactiveBtn,
                           &game::SettingManager::SIconActive, &game::SettingManager::SIconInactive,
                           &game::SettingManager::MActiveBtn, &game::SettingManager::MInactiveBtn,
                           &game::SettingManager::MIconActive, &game::SettingManager::MIconInactive,
                           &game::SettingManager::VActiveBtn, &game::SettingManager::VInactiveBtn,
                           &game::SettingManager::VIconActive, &game::SettingManager::VIconInactive})
            settings->*field = &scene.Create("Part", &panel);
        sound = &scene.Create("Sound");
        // The bus follows the active state of the object that carries this switch, so hiding the
        // object silences the bus.
        sound->Add<game::AudioBusSwitch>().bus = engine::AudioBus::Sound;
        music = &scene.Create("Music");
        music->Add<game::AudioBusSwitch>().bus = engine::AudioBus::Music;
        vibration = &scene.Create("Vibration");
        // Holds the same flags object as the settings panel, which is the only link between the
        // two.
        game::AudioManager& mirror = scene.Create("Menus").Add<game::AudioManager>();
        mirror.BoolM = flags;
        mirror.Sound = sound;
        mirror.Music = music;
        mirror.Vibration = vibration;
        game::MuteKey& mute = scene.Create("Menus").Add<game::MuteKey>();
        notice = &scene.Create("SoundNotice");
        notice->SetActive(false);
        noticeText = &scene.Create("Label", notice).Add<engine::Text>();
        mute.Notice = notice;
        mute.NoticeText = noticeText;
        engine::SceneObject& click = scene.Create("Click");
        clickSource = &click.Add<engine::AudioSource>();
        clickSound = &click.Add<game::ManagerSoundClick>();
        // The click watches the Sound object and not the flag, which puts it one step further down
        // the chain.
        clickSound->Sound = sound;
        std::vector<engine::SceneObject*> roots(scene.Roots().begin(), scene.Roots().end());
        scene.EndConstruction(roots);
        // One frame up front, so each test begins with every component started and the flags
        // already mirrored.
        scene.RunFrame(kDt);
    }
    // The scene is emptied while both systems are still registered, so components are destroyed
    // with audio and input present. The systems then leave in the reverse of the order they
    // joined.
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(input);
        scene.RemoveSystem(audio);
    }
    // A full press takes two frames, one down and one up. The frame with the key up matters:
    // without it a second Key("M") would look like the same press held on.
    void Key(const char* name) {
        input.InjectKey(name, true);
        scene.RunFrame(kDt);
        input.InjectKey(name, false);
        scene.RunFrame(kDt);
    }

    // Audio and input are declared before the scene and therefore outlive it.
    engine::Audio audio{false};
    engine::Input input;
    engine::Scene scene;
    game::BooleanManager* flags{};
    game::SettingManager* settings{};
    engine::SceneObject *sound{}, *music{}, *vibration{};
    engine::AudioSource* clickSource{};
    game::ManagerSoundClick* clickSound{};
    engine::SceneObject* notice{};
    engine::Text* noticeText{};
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

// The cases share one fixture and run in order, off and then on for each switch, so every pair
// hands the next one a clean start. No frame is run: the handlers do all this within the call.
TEST_F(Settings, EachHandlerShowsItsPairHidesTheOtherAndSetsItsFlag) {
    using S = game::SettingManager;
    struct Case {
        void (*handler)(S&);  // a plain function: UBSan misreads member-pointer calls
        bool on;
        engine::Ref<engine::SceneObject> S::*activeBtn, S::*inactiveBtn, S::*iconActive, S::*iconInactive;
        bool game::BooleanManager::*flag;
    };
    // The two handlers whose names end in "InactiveActive" are the ones that switch music and
    // vibration off.
    const Case cases[] = {
        {[](S& s) { s.SoundInActive(); }, false, &S::SActiveBtn, &S::SInactiveBtn, &S::SIconActive,
         &S::SIconInactive, &game::BooleanManager::Sound},
        {[](S& s) { s.SoundActive(); }, true, &S::SActiveBtn, &S::SInactiveBtn, &S::SIconActive,
         &S::SIconInactive, &game::BooleanManager::Sound},
        {[](S& s) { s.MusicInactiveActive(); }, false, &S::MActiveBtn, &S::MInactiveBtn, &S::MIconActive,
         &S::MIconInactive, &game::BooleanManager::Music},
        {[](S& s) { s.MusicActive(); }, true, &S::MActiveBtn, &S::MInactiveBtn, &S::MIconActive,
         &S::MIconInactive, &game::BooleanManager::Music},
        {[](S& s) { s.VibrationInactiveActive(); }, false, &S::VActiveBtn, &S::VInactiveBtn, &S::VIconActive,
         &S::VIconInactive, &game::BooleanManager::Vibration},
        {[](S& s) { s.VibrationActive(); }, true, &S::VActiveBtn, &S::VInactiveBtn, &S::VIconActive,
         &S::VIconInactive, &game::BooleanManager::Vibration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.on);
        // Copied by value before the handler runs, to compare with afterwards.
        const bool others[] = {flags->Sound, flags->Music, flags->Vibration};
        c.handler(*settings);
        EXPECT_EQ((settings->*c.activeBtn)->ActiveSelf(), c.on);
        EXPECT_EQ((settings->*c.inactiveBtn)->ActiveSelf(), !c.on);
        EXPECT_EQ((settings->*c.iconActive)->ActiveSelf(), c.on);
        EXPECT_EQ((settings->*c.iconInactive)->ActiveSelf(), !c.on);
        EXPECT_EQ(flags->*c.flag, c.on);
        // The other two switches are left as they were.
        const bool* now[] = {&flags->Sound, &flags->Music, &flags->Vibration};
        for (int i = 0; i < 3; ++i) {
            // Compares addresses, not values, to leave out the one flag this case is meant to
            // change.
            if (now[i] != &(flags->*c.flag)) {
                EXPECT_EQ(*now[i], others[i]);
            }
        }
    }
}

// Follows one switch down the chain: the flag changes in the call, the object and its bus in the
// first frame, and the click's volume by the second.
TEST_F(Settings, SoundOffSilencesTheEffectsBusAndTheClickFromTheNextFrame) {
    ASSERT_TRUE(audio.Audible(engine::AudioBus::Sound));
    EXPECT_EQ(clickSource->volume, 1.0f);
    settings->SoundInActive();
    EXPECT_TRUE(sound->ActiveSelf()) << "the mirror acts in the frame";
    scene.RunFrame(kDt);
    EXPECT_FALSE(sound->ActiveSelf());
    EXPECT_TRUE(music->ActiveSelf());
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Sound));
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Music));
    // The click gets a second frame because it reads the Sound object, which only went inactive
    // during the first.
    scene.RunFrame(kDt);
    EXPECT_EQ(clickSource->volume, 0.0f);
    settings->SoundActive();
    scene.RunFrame(kDt);
    scene.RunFrame(kDt);
    EXPECT_TRUE(sound->ActiveSelf());
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Sound));
    // Switching back on restores the component's own Value, so the test compares with that field
    // and not with a literal.
    EXPECT_EQ(clickSource->volume, clickSound->Value);
}

TEST_F(Settings, MusicOffTogglesOnlyTheMusic) {
    settings->MusicInactiveActive();
    scene.RunFrame(kDt);
    EXPECT_FALSE(music->ActiveSelf());
    EXPECT_TRUE(sound->ActiveSelf());
    EXPECT_TRUE(vibration->ActiveSelf());
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Music));
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Sound));
    // Gives the click the same two frames as in the sound test, so an unchanged volume is not
    // merely a late one.
    scene.RunFrame(kDt);
    EXPECT_EQ(clickSource->volume, 1.0f);
    settings->MusicActive();
    scene.RunFrame(kDt);
    EXPECT_TRUE(music->ActiveSelf());
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Music));
}

// The vibration object carries no bus switch, so its active state is all there is to observe.
TEST_F(Settings, VibrationOffSwitchesTheVibrationObjectOnly) {
    settings->VibrationInactiveActive();
    scene.RunFrame(kDt);
    EXPECT_FALSE(vibration->ActiveSelf());
    EXPECT_TRUE(sound->ActiveSelf() && music->ActiveSelf());
}

// The mute is a layer above the switches. A bus is audible only when its own switch is on and the
// mute is off, and neither setting writes to the other.
TEST_F(Settings, TheMKeyMutesEverythingForTheSessionAndLeavesTheSwitchesAlone) {
    Key("M");
    EXPECT_TRUE(audio.AllMuted());
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Sound));
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Music));
    EXPECT_TRUE(flags->Sound && flags->Music && flags->Vibration);
    EXPECT_TRUE(sound->ActiveSelf() && music->ActiveSelf());
    // Switching music off and on under the mute does not bring the sound back.
    settings->MusicInactiveActive();
    scene.RunFrame(kDt);
    settings->MusicActive();
    scene.RunFrame(kDt);
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Music));
    // Held down, it stays one press.
    input.InjectKey("M", true);
    // The sound is muted when this press begins. If each held frame toggled it, ten toggles would
    // end muted again and the check below would fail.
    for (int i = 0; i < 10; ++i) scene.RunFrame(kDt);
    input.InjectKey("M", false);
    scene.RunFrame(kDt);
    EXPECT_FALSE(audio.AllMuted());
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Sound));
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Music));
    // And a switch that is off stays off when the mute is lifted.
    settings->SoundInActive();
    scene.RunFrame(kDt);
    // Mutes and then lifts the mute; the effects bus must stay silent because its switch is still
    // off.
    Key("M");
    Key("M");
    EXPECT_FALSE(audio.Audible(engine::AudioBus::Sound));
    EXPECT_TRUE(audio.Audible(engine::AudioBus::Music));
}

// The notice stays up for 1.5 s after the latest press, which the frame counts below measure at 60
// frames a second, two of them spent in each Key.
TEST_F(Settings, EachMPressShowsWhichWayItWentForAMoment) {
    EXPECT_FALSE(notice->ActiveSelf());
    Key("M");
    EXPECT_TRUE(notice->ActiveSelf());
    EXPECT_EQ(noticeText->GetText(), "Sound off");
    for (int i = 0; i < 60; ++i) scene.RunFrame(kDt);  // 1 s of the 1.5
    // A second press changes the text and starts the time over.
    Key("M");
    EXPECT_EQ(noticeText->GetText(), "Sound on");
    // About 2.07 s after the first press but only 1.03 s after the second. The notice would be
    // gone by now if the time had not started over.
    for (int i = 0; i < 60; ++i) scene.RunFrame(kDt);
    EXPECT_TRUE(notice->ActiveSelf());
    // Brings the total to 102 frames, or 1.7 s since the second press, which is past the limit.
    for (int i = 0; i < 40; ++i) scene.RunFrame(kDt);
    EXPECT_FALSE(notice->ActiveSelf());
    EXPECT_FALSE(audio.AllMuted());
}

TEST(SettingsAtLaunch, EveryStartBeginsWithAllThreeSwitchesOn) {
    for (int launch = 0; launch < 2; ++launch) {
        engine::Scene scene;
        auto& flags = scene.Create("Controller").Add<game::BooleanManager>();
        EXPECT_TRUE(flags.Sound && flags.Music && flags.Vibration);
        // Left off at the end of the first round, so the second round fails if the flags outlive
        // their scene in any way.
        flags.Sound = flags.Music = flags.Vibration = false;
    }
}

// A sound object ends with the battle in which the player dies: in the frame
// the flow's StopAllAudios is seen, not before.
TEST(AudioChecker, ASoundObjectIsDestroyedInTheFrameStopAllAudiosIsSeen) {
    engine::Scene scene;
    game::UIManager& flow = scene.Create("UI").Add<game::UIManager>();
    // The checker finds this object by its name "UI" and reads the flag from it; the flow itself
    // must not run and change that flag.
    flow.SetEnabled(false);  // its flags only
    engine::SceneObject& speaker = scene.Create("BattleSound");
    speaker.Add<engine::AudioSource>();
    speaker.Add<game::AudioCheckerPlayer>();
    // A Ref turns false once its object is destroyed, which makes it the way to ask. The plain
    // reference must not be used after that frame.
    engine::Ref<engine::SceneObject> alive = &speaker;
    for (int i = 0; i < 30; ++i) scene.RunFrame(kDt);
    ASSERT_TRUE(alive);
    // The test never assigns this field, so a match shows that the component did the lookup
    // itself.
    EXPECT_EQ(speaker.Get<game::AudioCheckerPlayer>()->UIManager.Get(), scene.Find("UI"));
    flow.StopAllAudios = true;
    scene.RunFrame(kDt);
    EXPECT_FALSE(alive);
    // Cleared first, or the new sound object would end at once like the old one.
    flow.StopAllAudios = false;
    // One made afterwards looks up "UI" again and lives on.
    engine::SceneObject& next = scene.Create("BattleSound");
    next.Add<game::AudioCheckerPlayer>();
    engine::Ref<engine::SceneObject> later = &next;
    for (int i = 0; i < 5; ++i) scene.RunFrame(kDt);
    EXPECT_TRUE(later);
}

}  // namespace
