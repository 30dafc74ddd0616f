// The hub's battle rig with the player put together on top: the floating
// joystick on a canvas of its own (an invisible full-screen touch area with
// a ring and a knob), the player's joystick driver, animator, body parts and
// sounds, a bolt template, and a camera that follows him. Pointer input goes
// through the engine's input and UI routing, as a finger's would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_layout.h"
#include "player/camera_controller.h"
#include "player/joystick_manager.h"
#include "player/movement_joystick.h"
#include "player/player_manager.h"
#include "player/screen_pin.h"
#include "support/battle_fixture.h"

namespace test {

// Puts a playable character into the battle scene and drives him by simulated touch. SetUp lets
// the battle fixture create the scene, the hub and the player's manager, then registers input and
// UI and hangs the remaining parts on the player's existing object. A touch injected by Down,
// MoveTo or Up is followed by one frame, in which it can pass through the UI to the joystick,
// which the player's driver reads. TearDown undoes this before the battle fixture takes down its
// own part.
class PlayerFixture : public BattleFixture {
protected:
    // The ring rests at the bottom centre of the screen; it is 320 pixels
    // high, so the knob may leave the touch point by 80.
    static constexpr engine::Vec2 kRest{540.0f, 1560.0f};  // canvas pixels
    static constexpr float kRingSize = 320.0f;
    static constexpr float kSpeed = 3.0f;
    static constexpr engine::Vec3 kHealthOffset{0.0f, 1.1f, 0.0f};

    // The base goes first because BuildPlayer uses what it makes: playerManager, hub, boolean and
    // healthUi.
    void SetUp() override {
        BattleFixture::SetUp();
        keptSystems.push_back(scene.AddSystem(input));
        keptSystems.push_back(scene.AddSystem(ui));
        BuildPlayer();
    }
    void TearDown() override {
        // The scene belongs to the base class and outlives this class's input, ui and assets. Its
        // objects must be cleared and both systems removed here, before those members are
        // destroyed.
        scene.Clear();
        scene.RemoveSystem(ui);
        scene.RemoveSystem(input);
        BattleFixture::TearDown();
    }

    // Adds components first and fills their fields afterwards. It runs no frame itself, so the
    // wiring is complete before the first frame a test runs.
    void BuildPlayer() {
        player = &playerManager->Owner();
        player->SetTag("Player");
        player->Add<engine::SpriteRenderer>();
        anim = &player->Add<engine::Animator>();
        // The states have names but no sprites, so tests can follow the state changes without any
        // art.
        anim->AddState("0", std::vector<engine::Ref<engine::Sprite>>{});
        anim->AddState("CharacterBody", std::vector<engine::Ref<engine::Sprite>>{});
        anim->initialState = "0";
        driver = &player->Add<game::JoystickManager>();

        shotSound = &scene.Create("ShotSound", player).Add<engine::AudioSource>();
        shotSound->clip = assets.GetClip("shot");
        // Plays the same clip as the shot but from a source of its own, so tests tell the two
        // sounds apart by source, not by clip.
        hurtSound = &scene.Create("HurtSound", player).Add<engine::AudioSource>();
        hurtSound->clip = assets.GetClip("shot");
        deathMarker = &scene.Create("DeathMarker", player);
        deathMarker->SetActive(false);
        // Not a child of the player, so it does not inherit his transform. The arrow hangs under
        // it and starts hidden.
        shotOrigin = &scene.Create("ShotOrigin");
        arrow = &scene.Create("Arrow", shotOrigin);
        arrow->SetActive(false);
        // Given to the player manager as ContainerWap; FiredBolts lists its children, so nothing
        // else should be parented here.
        boltParent = &scene.Create("BoltContainer");
        bolt = &scene.CreateTemplate("Bolt");
        bolt->SetTag("Bolt");
        gun = &scene.Create("Gun");
        gun->SetLocalScale({game::JoystickManager::kGunScale, game::JoystickManager::kGunScale,
                            game::JoystickManager::kGunScale});

        playerManager->Manager = hub;
        playerManager->Bool = boolean;
        playerManager->EffectArrow = shotSound;
        playerManager->AudioHeat = hurtSound;
        playerManager->Death = deathMarker;
        playerManager->SpawenShoot = shotOrigin;
        playerManager->ContainerWap = boltParent;
        playerManager->Offest = kHealthOffset;
        playerManager->Bolts = bolt;
        playerManager->UI = healthUi;
        auto& healthRect = healthUi->Add<engine::RectTransform>();
        healthRect.sizeDelta = {260.0f, 40.0f};
        healthPin = &healthUi->Add<game::ScreenPin>();

        // the joystick: a canvas over everything, as the gameplay screen is
        engine::SceneObject& hud = scene.Create("Hud");
        hud.Add<engine::Canvas>().sortOrder = 5;
        hud.Add<engine::RectTransform>().Stretch();
        touchArea = &scene.Create("Joystick", &hud);
        touchArea->Add<engine::RectTransform>().Stretch();
        joystick = &touchArea->Add<game::movementJoystick>();
        ring = &StickPart("Ring", kRingSize);
        knob = &StickPart("Knob", 150.0f);
        joystick->ArrowDirecteur = arrow;
        joystick->Gun = gun;
        // Mind the names: the component's `joystick` field is the knob, and `joystickBG` is the
        // ring.
        joystick->joystick = knob;
        joystick->joystickBG = ring;

        driver->Boolean = boolean;
        // The link between touch and movement: the driver reads this joystick. The two also share
        // the gun, and the arrow given to the joystick is the one under the shot origin.
        driver->joystickMovement = joystick;
        driver->playerSpeed = kSpeed;
        driver->Gun = gun;
        driver->anim = anim;

        engine::SceneObject& eye = scene.Create("Camera");
        camera = &eye.Add<engine::Camera>();
        camera->orthographicSize = 8.0f;
        follow = &eye.Add<game::CameraController>();
        follow->Player = player;
        follow->SpeedMove = 0.25f;
    }

    engine::SceneObject& StickPart(const std::string& name, float size) {
        engine::SceneObject& o = scene.Create(name, touchArea);
        auto& rect = o.Add<engine::RectTransform>();
        rect.anchorMin = rect.anchorMax = {0.5f, 0.0f};
        // kRest counts down from the top of the canvas, while this anchor is on the bottom edge
        // and counts up, hence the subtraction. The x offset is zero because 540 is already the
        // centre.
        rect.anchoredPosition = {0.0f, engine::kCanvasSize.y - kRest.y};
        rect.sizeDelta = {size, size};
        // Ring and knob let the pointer through, so a press on either still lands on the
        // full-screen touch area behind them.
        o.Add<engine::Image>().raycastTarget = false;
        return o;
    }

    // The finger, in canvas pixels; each step runs one frame.
    void Down(engine::Vec2 at) {
        input.InjectPointerDown(at);
        Frames(1);
    }
    void MoveTo(engine::Vec2 at) {
        input.InjectPointerMove(at);
        Frames(1);
    }
    void Up() {
        input.InjectPointerUp();
        Frames(1);
    }

    // The object must have a RectTransform; the result is not checked for null.
    static engine::Vec2 PivotOf(const engine::SceneObject& o) {
        return o.Get<engine::RectTransform>()->CanvasPivot();
    }
    engine::RigidBody& Body() { return *playerBody; }
    // A snapshot in child order. Call it again after running frames, since bolts may have been
    // added or removed.
    std::vector<engine::SceneObject*> FiredBolts() const {
        std::vector<engine::SceneObject*> out;
        for (size_t i = 0; i < boltParent->ChildCount(); ++i) out.push_back(boltParent->Child(i));
        return out;
    }

    engine::Assets assets{HF_SOURCE_DIR "/content"};
    // Must stay above `ui`, which is built from it and has to be destroyed before it.
    engine::Input input;
    engine::UiSystem ui{scene, input};

    engine::SceneObject *player{}, *shotOrigin{}, *arrow{}, *boltParent{}, *bolt{}, *gun{}, *deathMarker{},
        *touchArea{}, *ring{}, *knob{};
    engine::Animator* anim{};
    engine::AudioSource *shotSound{}, *hurtSound{};
    game::JoystickManager* driver{};
    game::movementJoystick* joystick{};
    game::ScreenPin* healthPin{};
    engine::Camera* camera{};
    game::CameraController* follow{};
};

}  // namespace test
