// platform/engine.h stands on its own (it is this file's first include) and
// offers what game code builds on: the scene's types, the components and the
// systems a game reaches for.
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace {

template <typename T>
constexpr bool kComponent = std::is_base_of_v<engine::Component, T>;
template <typename T>
constexpr bool kSystem = std::is_base_of_v<engine::System, T>;

TEST(EngineHeader, OffersTheGameFacingComponentsAndSystems) {
    static_assert(kComponent<engine::RigidBody> && kComponent<engine::BoxCollider> &&
                  kComponent<engine::CircleCollider>);
    static_assert(kComponent<engine::AudioSource> && kComponent<engine::SpriteRenderer> &&
                  kComponent<engine::Button> && kComponent<engine::Image> && kComponent<engine::Text>);
    static_assert(kSystem<engine::PhysicsWorld> && kSystem<engine::Input> && kSystem<engine::Audio> &&
                  kSystem<engine::Assets>);
    static_assert(std::is_class_v<engine::Scene> && std::is_class_v<engine::SceneObject> &&
                  std::is_class_v<engine::Prefs>);
    SUCCEED();
}

}  // namespace
