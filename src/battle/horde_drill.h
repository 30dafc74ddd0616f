// A drill for measuring big battles, added to "GameManager" by --horde: while
// a battle runs it keeps Enemies zombies on the map (topped up every frame in
// a ring around the soldier), keeps him alive and the weapon offer shut so the
// battle never ends, can switch on the whole arsenal, and every 5 s logs the
// frame rate. Outside a battle it touches nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/scene_object.h"

namespace engine {
class Random;
class Scene;
}  // namespace engine

namespace game {

class GameManager;
class SpriteWeapons;
class UIManager;

struct FrameRate {
    double fps = 0.0;
    double ms = 0.0;  // per frame
};

// Frames and the seconds they took; zero for an empty window.
FrameRate MeasureFrameRate(long frames, double seconds);

// Frames added one at a time; a reading each time the window fills, and then
// a fresh window.
class FrameRateWindow {
public:
    static constexpr double kSeconds = 5.0;

    std::optional<FrameRate> Add(double frameSeconds);
    void Reset() {
        frames_ = 0;
        seconds_ = 0.0;
    }
    long Frames() const { return frames_; }

private:
    long frames_ = 0;
    double seconds_ = 0.0;
};

// "Horde drill: 500 enemies, 58.3 frames a second, 17.1 ms a frame"
std::string HordeDrillLine(size_t enemies, FrameRate rate);

class HordeDrill : public engine::Component {
    HF_COMPONENT(HordeDrill)
public:
    int32_t Enemies = 500;  // kept on the map
    bool Arsenal = false;   // all twelve weapons on as each battle starts

    void Fields(engine::FieldVisitor& f) override;
    void RuntimeState(engine::FieldVisitor& f) override;

    // A battle is under way: started, its level in place, not being cleared.
    bool BattleRunning() const;

    // Enemies within 1.2 units of `at` are taken off (they would have bitten
    // and died), then clones of `zombie` fill up to `enemies`, anywhere 6 to
    // 20 units around `at`. Returns the enemies on the map.
    static size_t TopUp(engine::Scene& scene, const engine::SceneObject& zombie, engine::Vec3 at,
                        size_t enemies, engine::Random& random);
    // A point between `near` and `far` from `at`, in a random direction.
    static engine::Vec3 Around(engine::Random& random, engine::Vec3 at, float near, float far);
    static void SwitchOnArsenal(SpriteWeapons& weapons);
    // No death, no level-up offer pausing the battle.
    static void KeepGoing(GameManager& hub);

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;

private:
    GameManager* hub_ = nullptr;
    UIManager* flow_ = nullptr;
    engine::SceneObject* zombie_ = nullptr;
    bool wasRunning_ = false;
    int32_t onMap_ = 0;     // enemies after the last top-up
    float lastFps_ = 0.0f;  // the latest reading, for state dumps
    FrameRateWindow window_;
};

}  // namespace game
