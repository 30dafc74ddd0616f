#include "battle/horde_drill.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "battle/boolean_manager.h"
#include "battle/game_manager.h"
#include "battle/ui_manager.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "player/player_manager.h"
#include "weapons/sprite_weapons.h"

namespace game {
namespace {
// Closer than this an enemy has reached the soldier.
constexpr float kReach = 1.2f;
constexpr float kRingNear = 6.0f;
constexpr float kRingFar = 20.0f;
}  // namespace

FrameRate MeasureFrameRate(long frames, double seconds) {
    if (frames <= 0 || !(seconds > 0.0)) return {};
    return {static_cast<double>(frames) / seconds, seconds * 1000.0 / static_cast<double>(frames)};
}

std::optional<FrameRate> FrameRateWindow::Add(double frameSeconds) {
    ++frames_;
    seconds_ += frameSeconds;
    // A hair of slack: 300 frames of 1/60 s sum to a little under 5.
    if (seconds_ + 1e-9 < kSeconds) return std::nullopt;
    const FrameRate rate = MeasureFrameRate(frames_, seconds_);
    Reset();
    return rate;
}

std::string HordeDrillLine(size_t enemies, FrameRate rate) {
    char line[128];
    std::snprintf(line, sizeof line, "Horde drill: %zu enemies, %.1f frames a second, %.1f ms a frame",
                  enemies, rate.fps, rate.ms);
    return line;
}

void HordeDrill::Fields(engine::FieldVisitor& f) {
    f("Enemies", Enemies);
    f("Arsenal", Arsenal);
}

void HordeDrill::RuntimeState(engine::FieldVisitor& f) {
    f("OnMap", onMap_);
    f("LastFps", lastFps_);
}

engine::Vec3 HordeDrill::Around(engine::Random& random, engine::Vec3 at, float near, float far) {
    const float angle = random.Range(0.0f, 6.2831853f);
    const float distance = random.Range(near, far);
    return {at.x + std::cos(angle) * distance, at.y + std::sin(angle) * distance, 0.0f};
}

size_t HordeDrill::TopUp(engine::Scene& scene, const engine::SceneObject& zombie, engine::Vec3 at,
                         size_t enemies, engine::Random& random) {
    // Taking off those that reach him keeps the horde spread over the map, as
    // in a real battle, rather than piled on a soldier who cannot die.
    // The enemies were last touched early in the frame and lie far apart
    // on the heap: each is asked for a few ahead of its turn, so that
    // thousands of reads wait for the memory side by side, not one by one.
    constexpr size_t kAhead = 8;
    size_t alive = 0;
    const std::vector<engine::SceneObject*> onMap = scene.FindAllWithTag("Enemy");
    for (size_t i = 0; i < onMap.size(); ++i) {
        if (i + kAhead < onMap.size()) onMap[i + kAhead]->Prefetch();
        engine::SceneObject* e = onMap[i];
        if (e->IsDestroying()) continue;
        if ((e->Position() - at).Magnitude() < kReach)
            scene.Destroy(e);
        else
            ++alive;
    }
    for (; alive < enemies; ++alive) scene.Clone(zombie, Around(random, at, kRingNear, kRingFar), 0.0f);
    return alive;
}

void HordeDrill::SwitchOnArsenal(SpriteWeapons& weapons) {
    for (const SpriteWeapons::Weapon& w : SpriteWeapons::Table()) (weapons.*w.activate)();
}

void HordeDrill::KeepGoing(GameManager& hub) {
    hub.Health = 100.0f;
    hub.ValureLevel = 0.0f;
}

void HordeDrill::OnFirstFrame() {
    engine::Scene& scene = GetScene();
    hub_ = Owner().Get<GameManager>();
    if (engine::SceneObject* ui = scene.Find("UI")) flow_ = ui->Get<UIManager>();
    zombie_ = scene.Template("Zombie");
    if (!hub_ || !flow_ || !zombie_)
        engine::Log::Warning(
            "Horde drill: no battle hub, screen flow or Zombie template here; the drill is off");
}

bool HordeDrill::BattleRunning() const {
    return hub_ && flow_ && hub_->Boolean && hub_->Boolean->GameStart && flow_->MapReady &&
           !flow_->DestroyEnemys && !flow_->FinishScreenB && !flow_->Leaving();
}

// Contacts come in the physics steps, before the hub's frame looks at health
// and the level bar: resetting here too keeps a crowded frame from adding up
// to a death or an offer.
void HordeDrill::OnPhysicsStep() {
    if (BattleRunning()) KeepGoing(*hub_);
}

void HordeDrill::OnFrame() {
    const bool running = BattleRunning() && zombie_;
    if (!running) {
        if (wasRunning_) window_.Reset();
        wasRunning_ = false;
        return;
    }
    if (!wasRunning_ && Arsenal && flow_->Weapons) SwitchOnArsenal(*flow_->Weapons);
    wasRunning_ = true;
    KeepGoing(*hub_);
    // The offer can still open on a level bar filled within one physics step.
    if (hub_->ScreenAddonWap && hub_->ScreenAddonWap->ActiveSelf()) hub_->FirstCont();

    engine::Scene& scene = GetScene();
    const engine::Vec3 at = hub_->PlayerPerfb ? hub_->PlayerPerfb->Owner().Position() : engine::Vec3{};
    const size_t enemies = static_cast<size_t>(Enemies > 0 ? Enemies : 0);
    onMap_ = static_cast<int32_t>(TopUp(scene, *zombie_, at, enemies, scene.Rng()));

    if (const std::optional<FrameRate> rate = window_.Add(scene.Time().frameDelta)) {
        lastFps_ = static_cast<float>(rate->fps);
        engine::Log::Info(HordeDrillLine(static_cast<size_t>(onMap_), *rate));
    }
}

}  // namespace game
