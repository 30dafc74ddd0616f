/*
 * Builds the world half of the showcase and the two components that move it. BuildDemoScene
 * creates the objects once, sets each component's public fields and ends by handing the same scene
 * to BuildDemoUi. From then on the motion comes from the OnFrame methods, which scale their steps
 * by the scene's frame delta. Depth is expressed through sortingLayer and orderInLayer, which both
 * the builder and the components write.
 */
#include "platform/host/demo.h"

#include <cmath>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/render/animator.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"

namespace engine {

namespace {

// Walks back and forth across the view, turning round at the edges.
class DemoWalker : public Component {
    HF_COMPONENT(DemoWalker)
public:
    float speed = 1.2f;
    float halfWidth = 2.4f;
    void Fields(FieldVisitor& f) override {
        f("speed", speed);
        f("halfWidth", halfWidth);
    }

protected:
    void OnFrame() override {
        SceneObject& o = Owner();
        Vec3 p = o.Position();
        p.x += speed * GetScene().Time().delta;
        // Putting the walker back exactly on the edge before reversing keeps it from still being
        // outside next frame and turning again. With halfWidth 2.4, an x of 2.41 becomes 2.4 and a
        // speed of 1.2 becomes -1.2; the sign of speed is the only record of direction.
        if (std::abs(p.x) > halfWidth) {
            p.x = std::copysign(halfWidth, p.x);
            speed = -speed;
        }
        o.SetPosition(p);
        if (auto* sr = Get<SpriteRenderer>()) sr->flipX = speed < 0.0f;
        // Sorted by height: whoever is lower on screen is in front.
        if (auto* sr = Get<SpriteRenderer>()) sr->orderInLayer = static_cast<int32_t>(-p.y * 100.0f);
    }
};

// Turns its object and, with a radius, carries it round a centre.
class DemoSpinner : public Component {
    HF_COMPONENT(DemoSpinner)
public:
    float degreesPerSecond = 45.0f;
    float radius = 0.0f;
    float phase = 0.0f;
    Vec2 centre;
    void Fields(FieldVisitor& f) override {
        f("degreesPerSecond", degreesPerSecond);
        f("radius", radius);
        f("phase", phase);
        f("centre", centre);
    }

protected:
    // With radius 0 the object only turns in place and its position is left alone, as for the
    // crate.
    void OnFrame() override {
        SceneObject& o = Owner();
        const float dt = GetScene().Time().delta;
        o.Rotate(degreesPerSecond * dt);
        if (radius > 0.0f) {
            // The orbit runs at half the turning rate, in radians: 120 degrees a second gives 60
            // round the centre, so a lap takes 6 seconds.
            phase += degreesPerSecond * dt * kDegToRad * 0.5f;
            o.SetPosition(
                {centre.x + std::cos(phase) * radius, centre.y + std::sin(phase) * radius * 0.6f, 0.0f});
            // On the upper half of the ellipse the sprite drops to layer 0, behind the crate's
            // layer 1; on the lower half it returns to layer 2. This replaces the layer given to
            // AddSprite.
            if (auto* sr = Get<SpriteRenderer>()) sr->sortingLayer = std::sin(phase) > 0.0f ? 0 : 2;
        }
    }
};

SpriteRenderer& AddSprite(SceneObject& o, Assets& assets, std::string_view sprite, int layer, int order = 0) {
    auto& sr = o.Add<SpriteRenderer>();
    sr.sprite = assets.GetSprite(sprite);
    sr.sortingLayer = layer;
    sr.orderInLayer = order;
    return sr;
}

}  // namespace

void BuildDemoScene(Scene& scene, Assets& assets, Renderer& renderer) {
    SceneObject& cam = scene.Create("Main Camera");
    cam.Add<Camera>().orthographicSize = 5.0f;
    cam.SetPosition({0.0f, 0.5f, 0.0f});

    // The floor: tiles 1.28 units across, enough to cover the view.
    SceneObject& floor = scene.Create("Floor");
    // 11 rows of 7 make 77 tiles, centred on the origin; layer -10 keeps them below the other
    // sprites.
    for (int y = -5; y <= 5; ++y)
        for (int x = -3; x <= 3; ++x) {
            SceneObject& tile = scene.Create("Tile", &floor);
            tile.SetPosition({static_cast<float>(x) * 1.28f, static_cast<float>(y) * 1.28f, 0.0f});
            AddSprite(tile, assets, "demo_tile", -10);
        }

    const float rows[] = {-1.3f, 0.3f, 1.7f};
    for (int i = 0; i < 3; ++i) {
        SceneObject& walker = scene.Create("Walker " + std::to_string(i + 1));
        walker.SetPosition({-1.6f + 1.5f * static_cast<float>(i), rows[i], 0.0f});
        const float size = 1.2f - 0.15f * static_cast<float>(i);  // nearer (lower) walkers look bigger
        walker.SetLocalScale({size, size, 1.0f});
        AddSprite(walker, assets, "demo_walk_0", 1);
        auto& anim = walker.Add<Animator>();
        anim.AddState("walk", assets, {"demo_walk_0", "demo_walk_1", "demo_walk_2", "demo_walk_3"}, 8.0f,
                      true);
        anim.AddState("idle", assets, {"demo_walk_0"}, 1.0f, true);
        anim.initialState = "walk";
        auto& w = walker.Add<DemoWalker>();
        // Gives speeds of 0.9, -1.2 and 1.5, so the middle walker sets off to the left.
        w.speed = (i % 2 ? -1.0f : 1.0f) * (0.9f + 0.3f * static_cast<float>(i));
    }

    // A crate turning in the middle, orbs circling it (in front, then behind).
    SceneObject& crate = scene.Create("Crate");
    crate.SetPosition({0.0f, 3.3f, 0.0f});
    AddSprite(crate, assets, "demo_crate", 1);
    crate.Add<DemoSpinner>().degreesPerSecond = 30.0f;
    for (int i = 0; i < 4; ++i) {
        SceneObject& orb = scene.Create("Orb");
        AddSprite(orb, assets, "demo_orb", 2);
        auto& s = orb.Add<DemoSpinner>();
        s.degreesPerSecond = 120.0f;
        s.radius = 1.3f;
        // Must match the crate's position above, or the orbs circle an empty spot.
        s.centre = {0.0f, 3.3f};
        // A quarter turn (half of pi) between neighbours spreads the four orbs evenly.
        s.phase = static_cast<float>(i) * 1.5707963f;
    }

    // A soft loop on the music bus (our own synthesised clip).
    auto& music = scene.Create("Music").Add<AudioSource>();
    music.clip = assets.GetClip("demo_loop");
    music.bus = AudioBus::Music;
    music.loop = true;
    music.volume = 0.35f;
    music.Play();

    BuildDemoUi(scene, assets, renderer);
}

}  // namespace engine
