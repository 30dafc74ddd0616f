// The player's homing bolt: flies at the first enemy of the tag lookup and
// turns its nose towards it; gone on contact with an enemy or after its
// lifetime. With no enemy on the map it flies to one of the seventeen
// diamond positions ("Pos1".."Pos17") and turns into a diamond there, or
// where it is when its second runs out.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/scene_object.h"

namespace game {

class BattleHub;
class ScreenFlow;

class BoltSHooter : public engine::Component {
    HF_COMPONENT(BoltSHooter)
public:
    using ObjectRef = engine::Ref<engine::SceneObject>;

    ObjectRef Manager;         // "GameManager": NormalBolt / DiamondBolt
    ObjectRef Diamond;         // the diamond template a bolt turns into
    ObjectRef DiamondPos;      // "DiamondPos": parent of diamonds left at a diamond position
    ObjectRef UImanager;       // "UI": DestroyEnemys
    bool EnemyDispo = true;    // homing on an enemy (else flying to the diamond position)
    bool SpawenHire = true;    // the flight to the diamond position is allowed
    bool CheckingList = true;  // the diamond position is still to be drawn
    int32_t SpawenPoint = 0;   // the diamond position, 1..17 once drawn

    static constexpr float kSpeed = 10.0f;           ///< world units per second
    static constexpr float kEnemyLifetime = 1.5f;    ///< seconds
    static constexpr float kDiamondLifetime = 1.0f;  ///< seconds
    static constexpr float kSelfDestruct = 2.0f;     ///< seconds
    static constexpr int32_t kDiamondPositions = 17;

    void Fields(engine::FieldVisitor& f) override;

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnTriggerEnter(const engine::Contact& contact) override;

private:
    void CheckDestroy();
    void CheckPlaceSpawening();
    void FlyTowards(const engine::SceneObject& target);
    bool Clearing() const;
    engine::Routine NormalBolt();
    engine::Routine DiamondsBolt();
    engine::Routine ItemSelfDest();

    engine::Ref<BattleHub> hub_;
    engine::Ref<ScreenFlow> flow_;
    // Each deadline runs from the first moment its condition was seen; a
    // later sighting would only start a routine that ends after it.
    bool enemyDeadlineStarted_ = false;
    bool diamondDeadlineStarted_ = false;
};

}  // namespace game
