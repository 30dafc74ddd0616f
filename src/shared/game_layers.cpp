#include "shared/game_layers.h"

namespace game {

engine::CollisionLayers GameLayers() {
    engine::CollisionLayers layers;
    // Walls, bounds and obstacles: what stops the player and bounces the ball.
    layers.Meet("Scenery", "Player");
    layers.Meet("Scenery", "Ball");
    layers.Meet("Player", "Ball");
    // The player: enemies hit him and stop, loot pays, zones wake spawners.
    layers.Meet("Player", "Enemy");
    layers.Meet("Player", "Loot");
    layers.Meet("Player", "Zone");
    // The pickup radius around him calls diamonds in.
    layers.Meet("Detector", "Loot");
    // Diamonds fly to him by the hundred once the ring touches them: they stay
    // in the trigger grid, out of Box2D's broad phase, while they do.
    layers.KeepTriggersInGrid("Loot");
    // Weapons kill enemies; the ball does too, and is kicked back by the edges.
    layers.Meet("Weapon", "Enemy");
    layers.Meet("Ball", "Enemy");
    layers.Meet("Ball", "Kicks");
    return layers;
}

}  // namespace game
