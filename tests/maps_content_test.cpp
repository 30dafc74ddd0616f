// The six maps as shipped: each level template has its own floor and
// obstacles, walls, zones, player start, the seventeen diamond positions off
// the screen at the start, rocket targets, and no corner the player cannot
// walk to. The map screen binds them and its buttons as the game needs.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "enemies/localisation_present.h"
#include "game_types.h"
#include "maps/firs_process.h"
#include "maps/levels_manager.h"
#include "maps/process_managerment.h"
#include "maps/select_map_manager.h"
#include "maps/swipe.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "platform/core/scene_object.h"
#include "platform/host/adverts.h"
#include "platform/physics/physics.h"
#include "platform/render/assets.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/store/prefs.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_scroll.h"
#include "player/camera_controller.h"

namespace {

// Loads the shipped scene folder into a new Scene for each test and inspects the object trees
// without running a frame. For the geometry, CollectSolids turns a template's colliders into plain
// shapes, Blocked tests the player's circle against them, and Walk floods a grid from the player
// start. The tests on reach and on the ground both build on that walk. The remaining tests compare
// names, tags and references, down to the listeners saved on the buttons.
constexpr float kPlayerRadius = 0.4f;
// The order is that of the map index: entry i must be the name of LevelsManager's Levels[i].
const char* const kTemplates[6] = {"Arena", "Jungle", "Highway", "Desert", "Streets", "Docks"};

class ShippedMaps : public ::testing::Test {
protected:
    // The types are registered and the random source and store handed over before the load, so
    // objects find them while they are being created. The callback turns each asset reference in
    // the scene files into an asset and leaves failures in assets.Errors(), which a later test
    // reads.
    void SetUp() override {
        game::RegisterGameTypes();
        scene.SetRandom(&random);
        scene.SetStore(store.get());
        engine::LoadSceneFolder(
            scene, HF_SOURCE_DIR "/content/scenes",
            [this](std::string_view kind, std::string_view name) { return assets.Resolve(kind, name); });
    }
    // A wrong path is recorded as a failure and the first root is returned in its place, so the
    // reference stays valid and the test goes on. Failures after that one may just follow from it.
    // The scene must have at least one root.
    engine::SceneObject& At(const std::string& path) {
        engine::SceneObject* o = scene.FindPath(path);
        if (!o) ADD_FAILURE() << "no object at " << path;
        return o ? *o : *scene.Roots().front();
    }
    game::LevelsManager& Levels() { return *At("Levels").Get<game::LevelsManager>(); }

    // The scene is declared last and so destroyed first; the assets, random source and store it
    // was given outlive it. Keep that order when adding members.
    engine::Assets assets{HF_SOURCE_DIR "/content"};
    engine::Random random{5};
    std::unique_ptr<engine::Prefs> store = engine::Prefs::Open({});
    engine::Scene scene;
};

// The solid shapes of a level: every collider that is not a trigger, as a
// circle or an axis-aligned box (levels place them unrotated and unscaled).
struct Solid {
    bool circle;
    engine::Vec2 centre;
    engine::Vec2 half;  // circles: radius in x
};

// Adds the shapes of the object and of its whole subtree to `out`, without clearing it. An object
// with both kinds of collider adds two. For example, a box of size 2 x 1 with offset (0, 0.5) on
// an object at (3, 4) becomes centre (3, 4.5) and half size (1, 0.5).
void CollectSolids(const engine::SceneObject& o, std::vector<Solid>& out) {
    const engine::Vec3 p = o.Position();
    if (auto* c = o.Get<engine::CircleCollider>(); c && !c->IsTrigger())
        out.push_back({true, {p.x + c->Offset().x, p.y + c->Offset().y}, {c->Radius(), 0}});
    if (auto* b = o.Get<engine::BoxCollider>(); b && !b->IsTrigger())
        out.push_back(
            {false, {p.x + b->Offset().x, p.y + b->Offset().y}, {b->Size().x / 2, b->Size().y / 2}});
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectSolids(*o.Child(i), out);
}

// Whether a circle of radius r at p overlaps a solid.
bool Blocked(const std::vector<Solid>& solids, engine::Vec2 p, float r) {
    // Both comparisons are strict, so a circle that just touches a solid is not blocked.
    for (const Solid& s : solids) {
        if (s.circle) {
            if (std::hypot(p.x - s.centre.x, p.y - s.centre.y) < s.half.x + r) return true;
        } else {
            // The distance to a box is 0 on an axis where the point lies within its span, which
            // leaves round corners. With a half size of 1 x 1 and r = 0.4, the point (1.3, 1.3) is
            // 0.3 away on both axes; 0.09 + 0.09 = 0.18 is more than 0.16, so it is free, though a
            // box grown by r would cover it.
            const float dx = std::max(std::abs(p.x - s.centre.x) - s.half.x, 0.0f);
            const float dy = std::max(std::abs(p.y - s.centre.y) - s.half.y, 0.0f);
            if (dx * dx + dy * dy < r * r) return true;
        }
    }
    return false;
}

// Walks a grid from the start over every spot the player fits in; returns
// how many free spots could not be reached, and marks the reached ones.
struct Walk {
    static constexpr float kCell = 0.25f;
    float minX, minY;
    int w, h;
    std::vector<char> free, reached;

    // The grid covers lo to hi, and all the work is done here; the methods below just read the
    // result. For the area used by WalkFromStart it is 26 / 0.25 = 104 by 42 / 0.25 = 168 cells.
    Walk(const std::vector<Solid>& solids, engine::Vec2 lo, engine::Vec2 hi, engine::Vec2 start)
        : minX(lo.x),
          minY(lo.y),
          w(static_cast<int>((hi.x - lo.x) / kCell)),
          h(static_cast<int>((hi.y - lo.y) / kCell)) {
        free.assign(static_cast<size_t>(w * h), 0);
        reached.assign(free.size(), 0);
        // A cell is free when the player's circle fits at the centre of the cell.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) free[Index(x, y)] = !Blocked(solids, Centre(x, y), kPlayerRadius);
        // The start cell is marked without a test, so the start must lie inside the grid and where
        // the player fits.
        std::deque<std::pair<int, int>> todo{Cell(start)};
        reached[Index(todo.front().first, todo.front().second)] = 1;
        while (!todo.empty()) {
            auto [x, y] = todo.front();
            todo.pop_front();
            // Steps go to the four sides and never diagonally, so the walk cannot slip between two
            // blocked cells that meet at a corner.
            const int dx[4] = {1, -1, 0, 0}, dy[4] = {0, 0, 1, -1};
            for (int k = 0; k < 4; ++k) {
                const int nx = x + dx[k], ny = y + dy[k];
                if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                const size_t i = Index(nx, ny);
                if (!free[i] || reached[i]) continue;
                // Cells are marked when they are queued, not when they are taken out, so none
                // enters the queue twice.
                reached[i] = 1;
                todo.emplace_back(nx, ny);
            }
        }
    }
    size_t Index(int x, int y) const { return static_cast<size_t>(y * w + x); }
    // Gives the middle of the cell, not its corner. From minX = -13, the point x = 0 falls in cell
    // 52, whose centre is -13 + 52.5 * 0.25 = 0.125.
    engine::Vec2 Centre(int x, int y) const { return {minX + (x + 0.5f) * kCell, minY + (y + 0.5f) * kCell}; }
    std::pair<int, int> Cell(engine::Vec2 p) const {
        return {static_cast<int>((p.x - minX) / kCell), static_cast<int>((p.y - minY) / kCell)};
    }
    bool Reached(engine::Vec2 p) const {
        auto [x, y] = Cell(p);
        return x >= 0 && y >= 0 && x < w && y < h && reached[Index(x, y)];
    }
    int Unreached() const {
        int n = 0;
        // The condition adds 1 for a cell that is free but was never reached, such as a pocket
        // closed in by obstacles.
        for (size_t i = 0; i < free.size(); ++i) n += free[i] && !reached[i];
        return n;
    }
};

// The walk over a level from its player start, out to just past its walls.
Walk WalkFromStart(const engine::SceneObject& level) {
    // The grid goes one unit past the 24 x 40 arena on each side. The walls must fill that strip,
    // since a free cell out there would count as a spot the player cannot get to.
    std::vector<Solid> solids;
    CollectSolids(level, solids);
    const engine::Vec3 s = level.FindChild("PlayerStart")->Position();
    return Walk(solids, {-13, -21}, {13, 21}, {s.x, s.y});
}

TEST_F(ShippedMaps, SixLevelTemplatesInCarouselOrder) {
    game::LevelsManager& levels = Levels();
    // This stops the test on a wrong count, as the loop indexes six entries.
    ASSERT_EQ(levels.Levels.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        ASSERT_NE(levels.Levels[i].Get(), nullptr) << i;
        EXPECT_EQ(levels.Levels[i]->Name(), kTemplates[i]);
        EXPECT_TRUE(levels.Levels[i]->IsTemplate());
    }
    EXPECT_EQ(levels.Level1.Get(), levels.Levels[0].Get()) << "the first battle is on map 1";
}

TEST_F(ShippedMaps, EveryMapLooksItsOwnWay) {
    std::set<std::string> floors, obstacleSets;
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        engine::SceneObject* level = scene.Template(name);
        ASSERT_NE(level, nullptr);
        auto* floor =
            level->FindChild("Floor") ? level->FindChild("Floor")->Get<engine::SpriteRenderer>() : nullptr;
        ASSERT_NE(floor, nullptr);
        ASSERT_NE(floor->sprite.Get(), nullptr);
        EXPECT_FALSE(floor->sprite->IsPlaceholder());
        // The tolerance allows art whose pixel size does not come out at exactly 24 x 40 units.
        EXPECT_NEAR(floor->sprite->WorldSize().x, 24.0f, 1.0f);
        EXPECT_NEAR(floor->sprite->WorldSize().y, 40.0f, 1.0f);
        floors.insert(floor->sprite->Name());
        // Obstacles: drawn objects with a solid collider, straight under the level.
        std::set<std::string> kinds;
        int obstacles = 0;
        for (size_t i = 0; i < level->ChildCount(); ++i) {
            const engine::SceneObject& o = *level->Child(i);
            auto* sr = o.Get<engine::SpriteRenderer>();
            std::vector<Solid> solid;
            CollectSolids(o, solid);
            // An object with children is passed over, so the colliders found are its own and a
            // group of objects is not taken for a single obstacle.
            if (!sr || solid.empty() || o.ChildCount() > 0) continue;
            ++obstacles;
            EXPECT_FALSE(sr->sprite->IsPlaceholder()) << o.Name();
            kinds.insert(sr->sprite->Name());
        }
        EXPECT_GE(obstacles, 8) << "something to take cover behind";
        // The set is sorted, so the joined text does not depend on the order in the level: crates
        // and barrels give the same text whichever comes first. Two maps with the same kinds in
        // another layout therefore count as one, and the size check fails.
        std::string set;
        for (const std::string& k : kinds) set += k + " ";
        obstacleSets.insert(set);
    }
    EXPECT_EQ(floors.size(), 6u);
    EXPECT_EQ(obstacleSets.size(), 6u);
    // The message after << is evaluated on failure alone, so front() is not called on an empty
    // list.
    EXPECT_TRUE(assets.Errors().empty()) << assets.Errors().front();
}

TEST_F(ShippedMaps, EveryMapHoldsWhatABattleLooksUp) {
    // The view is taken from the camera as it was loaded, before anything moves it.
    const engine::Rect view = At("Camera").Get<engine::Camera>()->WorldView();
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        engine::SceneObject& level = *scene.Template(name);
        engine::SceneObject* start = level.FindChild("PlayerStart");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start->Position(), (engine::Vec3{0, 0, 0})) << "the player is brought back to the origin";
        for (const char* part : {"Enemies", "BloodManager", "DiamondPos", "Bounds/North", "Bounds/South",
                                 "Bounds/West", "Bounds/East"})
            EXPECT_NE(level.FindChild(part), nullptr) << part;
        ASSERT_NE(level.FindChild("Enemies"), nullptr);
        EXPECT_NE(level.FindChild("Enemies")->Get<game::LocalisationPresent>(), nullptr);
        for (const char* tag : {"ZoneZombie", "ZoneMonsters"}) {
            engine::SceneObject* zone = level.FindChild(tag);
            ASSERT_NE(zone, nullptr) << tag;
            // The zone is found by its name, but its tag must be the same text as well.
            EXPECT_EQ(zone->Tag(), tag);
            ASSERT_NE(zone->Get<engine::BoxCollider>(), nullptr);
            EXPECT_TRUE(zone->Get<engine::BoxCollider>()->IsTrigger());
        }
        // Seventeen diamond positions, none on the screen the player starts with.
        std::set<std::pair<float, float>> spots;
        // The search goes through the whole subtree and compares full names, so "Pos1" does not
        // match "Pos11". Exactly one hit is wanted: a duplicate fails just as a missing one does.
        for (int i = 1; i <= 17; ++i) {
            std::vector<engine::SceneObject*> found;
            std::function<void(engine::SceneObject&)> look = [&](engine::SceneObject& o) {
                if (o.Name() == "Pos" + std::to_string(i)) found.push_back(&o);
                for (size_t c = 0; c < o.ChildCount(); ++c) look(*o.Child(c));
            };
            look(level);
            ASSERT_EQ(found.size(), 1u) << "Pos" << i;
            const engine::Vec3 p = found.front()->Position();
            EXPECT_EQ(p.z, 0.0f);
            // Being past half the view on one axis is enough to be off screen. This counts from
            // the origin, where the player starts.
            EXPECT_TRUE(std::abs(p.x) > view.width / 2 || std::abs(p.y) > view.height / 2)
                << "Pos" << i << " is on screen";
            // 12 and 20 are half the arena's width and height, so the position lies inside the
            // walls.
            EXPECT_LT(std::abs(p.x), 12.0f);
            EXPECT_LT(std::abs(p.y), 20.0f);
            // Equal positions collapse in the set, so a size of 17 proves that no two share a
            // spot.
            spots.insert({p.x, p.y});
        }
        EXPECT_EQ(spots.size(), 17u);
        // Rocket targets.
        int targets = 0;
        std::function<void(engine::SceneObject&)> count = [&](engine::SceneObject& o) {
            if (o.Tag() == "PosNulled") {
                ++targets;
                EXPECT_EQ(o.Position().z, 0.0f) << "a raised target is never reached";
            }
            for (size_t c = 0; c < o.ChildCount(); ++c) count(*o.Child(c));
        };
        count(level);
        EXPECT_GE(targets, 8);
    }
}

TEST_F(ShippedMaps, ThePlayerCanWalkEverywhereAndReachEveryPickupAndSpawn) {
    // Where the spawners emit, for every level alike.
    std::vector<engine::Vec2> emitters;
    for (const char* path : {"Spawners/ZombieSpawner/Spawen1", "Spawners/ZombieSpawner/Spawen2",
                             "Spawners/MonsterSpawner/Spawen1", "Spawners/MonsterSpawner/Spawen2"}) {
        // The spawners stand in the scene and not in the templates, so their positions are read
        // once and then tested against each map's walk.
        const engine::Vec3 p = At(path).Position();
        emitters.push_back({p.x, p.y});
    }
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        engine::SceneObject& level = *scene.Template(name);
        const Walk walk = WalkFromStart(level);
        EXPECT_EQ(walk.Unreached(), 0) << "spots the player fits in but cannot get to";
        int reachedCells = 0;
        // Reached cells hold 1 and the others 0, so the sum is their number. A cell covers 0.0625
        // square units: 500 needs more than 8000 cells, out of 15360 for the full 24 x 40.
        for (char r : walk.reached) reachedCells += r;
        EXPECT_GT(reachedCells * Walk::kCell * Walk::kCell, 500.0f) << "most of the 24 x 40 arena is open";
        // Everything there is to pick up or fight is within reach.
        std::function<void(engine::SceneObject&)> check = [&](engine::SceneObject& o) {
            const std::string& n = o.Name();
            // rfind with position 0 tests for a leading "Pos", and the limit of five characters
            // lets "Pos1" to "Pos17" through while keeping out longer names. Coins and rocket
            // targets come in by their tag, whatever they are called.
            const bool target = o.Tag() == "Coin" || o.Tag() == "PosNulled" ||
                                (n.rfind("Pos", 0) == 0 && n.size() <= 5 && n != "PosNulled");
            if (target) {
                const engine::Vec3 p = o.Position();
                EXPECT_TRUE(walk.Reached({p.x, p.y})) << o.Path() << " at " << p.x << ", " << p.y;
            }
            for (size_t c = 0; c < o.ChildCount(); ++c) check(*o.Child(c));
        };
        check(level);
        // A map whose obstacles cover an emitter, or close it off from the player start, fails
        // here.
        for (engine::Vec2 e : emitters) EXPECT_TRUE(walk.Reached(e)) << "emitter at " << e.x << ", " << e.y;
    }
}

// The ground of a level: the sprites drawn under everything else (its floor
// and what lies beyond its walls), as world rectangles.
void CollectGround(const engine::SceneObject& o, std::vector<engine::Rect>& out) {
    // Ground is told by its sorting layer, -100 or lower, not by name. A floor moved to a higher
    // layer would drop out and leave a void in the coverage test.
    if (auto* sr = o.Get<engine::SpriteRenderer>(); sr && sr->sprite && sr->sortingLayer <= -100) {
        const engine::SpriteRenderer::Quad q = sr->WorldQuad();
        // The lowest and highest corner values give the bounds whatever order the corners come in.
        // The rectangle's y is its lower edge in the world, so Bottom() is the upper one.
        float l = q.corners[0].x, r = l, b = q.corners[0].y, t = b;
        for (const engine::Vec2& c : q.corners) {
            l = std::min(l, c.x);
            r = std::max(r, c.x);
            b = std::min(b, c.y);
            t = std::max(t, c.y);
        }
        out.push_back({l, b, r - l, t - b});
    }
    for (size_t i = 0; i < o.ChildCount(); ++i) CollectGround(*o.Child(i), out);
}

TEST_F(ShippedMaps, TheGroundReachesPastTheWallsAsFarAsTheWidestViewShows) {
    // The widest view: the spinner's field of view, on a phone as tall as
    // 9:21 that shows more of the map above and below the 9:16 picture.
    const float size = At("Camera").Get<engine::Camera>()->orthographicSize;
    const float half = 0.5f * engine::kDegToRad;
    // At a fixed distance the visible height grows with the tangent of half the field of view, so
    // the size is scaled by the ratio of the two tangents. `half` turns full degrees into half
    // angles in radians.
    const float wideSize = size * std::tan(game::CameraController::kWideFieldOfView * half) /
                           std::tan(game::CameraController::kFieldOfView * half);
    // The phone keeps the width of the 9:16 picture and adds height. With a wideSize of 16, the
    // half width is 9 and the half height is 9 * 21 / 9 = 21.
    const float halfWidth = wideSize * 9.0f / 16.0f;
    const float halfHeight = halfWidth * 21.0f / 9.0f;
    for (const char* name : kTemplates) {
        SCOPED_TRACE(name);
        engine::SceneObject& level = *scene.Template(name);
        const Walk walk = WalkFromStart(level);
        // The camera follows the soldier without passing him: it is never
        // further out than the furthest spot he can walk to.
        engine::Vec2 lo{0, 0}, hi{0, 0};
        // The box starts as the single point at the origin and grows around the reached cells.
        for (int y = 0; y < walk.h; ++y)
            for (int x = 0; x < walk.w; ++x)
                if (walk.reached[walk.Index(x, y)]) {
                    const engine::Vec2 c = walk.Centre(x, y);
                    // A whole cell is added on each side, because the player can stand a little
                    // past the last cell centre where he fits.
                    lo = {std::min(lo.x, c.x - Walk::kCell), std::min(lo.y, c.y - Walk::kCell)};
                    hi = {std::max(hi.x, c.x + Walk::kCell), std::max(hi.y, c.y + Walk::kCell)};
                }
        // 24 less the radius of 0.4 on both sides leaves 23.2 for his centre, so 22 allows for the
        // grid but fails a walk that is cut off on the way to a wall.
        EXPECT_GT(hi.x - lo.x, 22.0f) << "he reaches both side walls";
        std::vector<engine::Rect> ground;
        CollectGround(level, ground);
        int uncovered = 0;
        engine::Vec2 first;
        // The samples cover the walked box grown by half a view on each side, which is what the
        // camera shows from its furthest positions.
        for (float y = lo.y - halfHeight; y <= hi.y + halfHeight; y += 0.25f)
            for (float x = lo.x - halfWidth; x <= hi.x + halfWidth; x += 0.25f) {
                bool covered = false;
                // A spot may lie on any one of the rectangles. The edges count as covered, so two
                // pieces that meet exactly leave no seam.
                for (const engine::Rect& g : ground)
                    covered |= x >= g.x && x <= g.Right() && y >= g.y && y <= g.Bottom();
                // The count goes up for uncovered spots alone, and the first of them is kept for
                // the message.
                if (!covered && uncovered++ == 0) first = {x, y};
            }
        EXPECT_EQ(uncovered, 0) << "the first spot of void at " << first.x << ", " << first.y;
    }
}

TEST_F(ShippedMaps, TheMapScreenIsWiredToTheCarouselAndTheLevels) {
    EXPECT_FALSE(At("Canvas/MapSelect").ActiveSelf());
    const std::string content = "Canvas/MapSelect/Carousel/Viewport/Content";
    auto* carousel = At(content).Get<game::swipe>();
    ASSERT_NE(carousel, nullptr);
    EXPECT_EQ(carousel->Number, 0.0f);
    EXPECT_EQ(At(content).ChildCount(), 6u);
    ASSERT_GE(carousel->colors.size(), 2u);
    // Two equal colours would make the dot of the shown map look like the others.
    EXPECT_NE(carousel->colors[0], carousel->colors[1]);
    ASSERT_NE(carousel->scrollbar.Get(), nullptr);
    EXPECT_NE(carousel->scrollbar->Get<engine::Scrollbar>(), nullptr);
    ASSERT_EQ(carousel->imageContent->ChildCount(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        engine::SceneObject& dot = *carousel->imageContent->Child(i);
        ASSERT_NE(dot.Get<engine::Button>(), nullptr);
        ASSERT_EQ(dot.Get<engine::Button>()->onClick.bound.size(), 1u);
        const engine::BoundListener& l = dot.Get<engine::Button>()->onClick.bound.front();
        EXPECT_EQ(l.target.Get(), carousel);
        EXPECT_EQ(l.method, "WhichBtnClicked");
        // The argument must be the dot's own name, so renaming a dot means changing its listener
        // too.
        EXPECT_EQ(l.argument, dot.Name());
    }

    auto* screen = At("Canvas/MapSelect").Get<game::SelectMapManager>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->ManagerValue.Get(), carousel);
    game::LevelsManager& levels = Levels();
    // The manager, the screen and the carousel have to point at the same objects. The comparison
    // is by address, so a second component of the same type elsewhere would not pass.
    EXPECT_EQ(levels.ManagerS.Get(), carousel);
    EXPECT_EQ(levels.Map.Get(), screen);
    EXPECT_EQ(levels.IconLevels.Get(), screen->IconFirst.Get());
    EXPECT_EQ(screen->IconFirst->Sprite(), screen->P1->Sprite()) << "map 1 is the chosen one at start";
    // The set holds sprite addresses, so six entries mean that no two maps share an icon.
    std::set<engine::Sprite*> icons;
    for (int i = 0; i < 6; ++i) icons.insert(screen->Icon(i).Sprite());
    EXPECT_EQ(icons.size(), 6u);

    auto* process = At("Levels").Get<game::ProcessManagerment>();
    ASSERT_NE(process, nullptr);
    // The level handlers start a battle through the main menu's own Play button, so this reference
    // must be that button and not a copy on the map screen.
    EXPECT_EQ(process->Btn.Get(), At("Canvas/MainMenu/Play").Get<engine::Button>());
    EXPECT_EQ(process->Manager.Get(), &levels);
    // Indexed by map and then by level, both from 0, in the order of the cards and of Btn1 to
    // Btn3.
    const char* handlers[6][3] = {
        {"OneLevel1", "OneLevel2", "OneLevel3"},       {"TwoLevel1", "TwoLevel2", "TwoLevel3"},
        {"ThreeLevel1", "ThreeLevel2", "ThreeLevel3"}, {"FourLevel1", "FourLevel2", "FourLevel3"},
        {"FiveLevel1", "FiveLevel2", "FiveLevel3"},    {"SixLevel1", "SixLevel2", "SixLevel3"}};
    for (int m = 0; m < 6; ++m) {
        SCOPED_TRACE(m + 1);
        const std::string card = content + "/Card" + std::to_string(m + 1);
        game::FirsProcess& panel = process->Panel(m);
        // Panel(m) must be the one on card m + 1: Panel(0) belongs to Card1. Two panels swapped in
        // the scene would mark progress on the wrong map.
        EXPECT_EQ(&panel, At(card + "/Progress").Get<game::FirsProcess>());
        engine::Button* buttons[3] = {panel.Btn1.Get(), panel.Btn2.Get(), panel.Btn3.Get()};
        for (int l = 0; l < 3; ++l) {
            ASSERT_NE(buttons[l], nullptr);
            EXPECT_EQ(buttons[l]->Interactable(), l == 0) << "only level 1 is open at first";
            const auto& bound = buttons[l]->onClick.bound;
            // The order is part of the check: the level handler comes first and the hiding of the
            // map screen second.
            ASSERT_EQ(bound.size(), 2u);
            EXPECT_EQ(bound[0].target.Get(), process);
            EXPECT_EQ(bound[0].method, handlers[m][l]);
            // The map screen makes way for the battle.
            EXPECT_EQ(bound[1].target.Get(), &At("Canvas/MapSelect"));
            EXPECT_EQ(bound[1].method, "SetActive");
            EXPECT_EQ(bound[1].argument, "false");
        }
        EXPECT_FALSE(panel.Done1->ActiveSelf());
        EXPECT_FALSE(panel.Done2->ActiveSelf());
        EXPECT_FALSE(panel.Done3->ActiveSelf());
        // The lock marker of level 1 is not looked at, since it goes off on the first frame and
        // none has run here.
        EXPECT_TRUE(panel.NotDone2->ActiveSelf());
        EXPECT_TRUE(panel.NotDone3->ActiveSelf());
        // Maps 2 to 6 start behind a lock cover.
        engine::SceneObject* cover = scene.FindPath(card + "/Lock");
        // The cover is looked up with FindPath because map 1 must have none, and At would record
        // its absence as a failure.
        if (m == 0) {
            EXPECT_EQ(cover, nullptr);
        } else {
            ASSERT_NE(cover, nullptr);
            EXPECT_TRUE(cover->ActiveSelf());
        }
    }

    // The main menu opens the map screen; its back button closes it.
    const auto opens = At("Canvas/MainMenu/Maps").Get<engine::Button>()->onClick.bound;
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].target.Get(), &At("Canvas/MapSelect"));
    EXPECT_EQ(opens[0].argument, "true");
    // Both buttons act on the same screen object with opposite arguments, and each has a single
    // listener, so nothing else happens on the click.
    const auto closes = At("Canvas/MapSelect/TopBar/Back").Get<engine::Button>()->onClick.bound;
    ASSERT_EQ(closes.size(), 1u);
    EXPECT_EQ(closes[0].target.Get(), &At("Canvas/MapSelect"));
    EXPECT_EQ(closes[0].argument, "false");
}

}  // namespace
