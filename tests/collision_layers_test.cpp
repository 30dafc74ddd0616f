// Collision layers: the table itself, what the world does with a collider's
// layer, and the game's own matrix checked against every contact hook in the
// game and every collider in the shipped scenes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collision_layers.h"
#include "platform/physics/physics.h"
#include "shared/game_layers.h"
#include "support/log_capture.h"

using engine::CollisionLayers;

namespace {

// ---------------------------------------------------------------- the table

TEST(CollisionLayers, DefaultMeetsEveryLayerAndOthersOnlyWhatTheyAreTold) {
    CollisionLayers layers;
    layers.Meet("Enemy", "Weapon");
    const int loot = layers.Add("Loot");
    const int enemy = layers.Find("Enemy");
    const int weapon = layers.Find("Weapon");
    EXPECT_EQ(layers.Name(CollisionLayers::kDefault), "Default");
    EXPECT_EQ(layers.Add("Enemy"), enemy);  // known names keep their index
    EXPECT_EQ(layers.Find("Nothing"), -1);
    struct Case {
        int a, b;
        bool meet;
    };
    const Case cases[] = {
        {enemy, weapon, true}, {weapon, enemy, true}, {enemy, enemy, false}, {loot, enemy, false},
        {loot, loot, false},   {0, loot, true},       {enemy, 0, true},      {0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layers.Meets(c.a, c.b), c.meet) << layers.Name(c.a) << " x " << layers.Name(c.b);
}

TEST(CollisionLayers, ALayerKeepsItsTriggersInTheGridOnlyWhenTold) {
    CollisionLayers layers;
    layers.Meet("Enemy", "Weapon");
    layers.KeepTriggersInGrid("Loot");  // a new name is added
    const int loot = layers.Find("Loot");
    ASSERT_GT(loot, 0);
    EXPECT_TRUE(layers.KeepsTriggersInGrid(loot));
    for (const char* other : {"Default", "Enemy", "Weapon"})
        EXPECT_FALSE(layers.KeepsTriggersInGrid(layers.Find(other))) << other;
    EXPECT_FALSE(layers.Meets(loot, layers.Find("Enemy")));  // meeting is a separate matter
}

TEST(CollisionLayers, AFullTableTakesNoMoreLayers) {
    CollisionLayers layers;
    for (int i = 1; i < CollisionLayers::kMaxLayers; ++i) EXPECT_EQ(layers.Add("L" + std::to_string(i)), i);
    EXPECT_EQ(layers.Add("OneTooMany"), -1);
    layers.Meet("OneTooMany", "L1");  // ignored, not undefined
    EXPECT_EQ(layers.Count(), CollisionLayers::kMaxLayers);
    EXPECT_FALSE(layers.Meets(1, 1));
}

// ---------------------------------------------------------------- in the world

class LayeredWorld : public ::testing::Test {
protected:
    void SetUp() override {
        CollisionLayers layers;
        layers.Meet("Enemy", "Weapon");
        layers.Add("Loot");
        world.SetLayers(layers);
        keptSystems.push_back(scene.AddSystem(world));
    }
    void TearDown() override {
        scene.Clear();
        scene.RemoveSystem(world);
    }

    // A code-moved trigger at the origin that counts what it hears.
    engine::Collider& Trigger(const std::string& name, const std::string& layer) {
        engine::SceneObject& o = scene.Create(name);
        auto& c = o.Add<engine::CircleCollider>();
        c.SetTrigger(true);
        c.SetLayer(layer);
        o.Add<Ear>().heard = &heard;
        return c;
    }
    void Frame() { scene.RunFrame(0.02); }

    class Ear : public engine::Component {
        HF_COMPONENT(Ear)
    public:
        std::vector<std::string>* heard = nullptr;

    protected:
        void OnTriggerEnter(const engine::Contact& c) override {
            heard->push_back(Owner().Name() + "<" + c.otherTag);
        }
    };

    engine::PhysicsWorld world{{0.0f, 0.0f}};
    engine::Scene scene;
    std::vector<std::string> heard;
    std::vector<engine::SystemHandle> keptSystems;  // last, so the systems leave first
};

TEST_F(LayeredWorld, OnlyLayersThatMeetMakeContacts) {
    struct Case {
        const char* a;
        const char* b;
        bool touch;
    };
    const Case cases[] = {
        {"Enemy", "Weapon", true},   {"Enemy", "Enemy", false},
        {"Enemy", "Loot", false},    {"Default", "Loot", true},
        {"Weapon", "Default", true}, {"Typo", "Loot", true},  // an unknown name is Default: it loses nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " x " + c.b);
        test::LogCapture log;
        heard.clear();
        engine::Collider& a = Trigger("A", c.a);
        engine::Collider& b = Trigger("B", c.b);
        Frame();
        EXPECT_EQ(heard.size(), c.touch ? 2u : 0u);
        EXPECT_EQ(world.Stats().contacts, c.touch ? 1 : 0);  // no candidate pair either
        scene.Destroy(&a.Owner());
        scene.Destroy(&b.Owner());
        Frame();
    }
}

TEST_F(LayeredWorld, AnUnknownLayerIsToldOnceAndLosesNothing) {
    test::LogCapture log;
    Trigger("A", "Wepon");
    Trigger("B", "Wepon");
    Trigger("C", "Enemy");
    Frame();
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "Unknown collision layer \"Wepon\""), 1);
    EXPECT_EQ(heard.size(), 6u);  // every pair
}

// The measurements' view of a step: every pair it looked at, by tags and by
// where it was found, the grid's and the turned-away ones only when asked.
TEST_F(LayeredWorld, ForEachPairListsTheStepsPairsByTagsAndSource) {
    auto solid = [this](const char* name, const char* layer, const char* tag) {
        engine::SceneObject& o = scene.Create(name);
        o.SetTag(tag);
        o.Add<engine::RigidBody>().SetGravityScale(0.0f);
        o.Add<engine::CircleCollider>().SetLayer(layer);
    };
    auto listed = [this] {
        std::multiset<std::string> pairs;
        world.ForEachPair([&](std::string_view a, std::string_view b, engine::PairSource source) {
            const char* from = source == engine::PairSource::Box2D  ? "box2d"
                               : source == engine::PairSource::Grid ? "grid"
                                                                    : "away";
            pairs.insert(std::string(from) + ":" + std::string(std::min(a, b)) + "|" +
                         std::string(std::max(a, b)));
        });
        return pairs;
    };
    Trigger("Zombie", "Enemy").Owner().SetTag("Enemy");
    Trigger("Flame", "Weapon").Owner().SetTag("Fire");
    solid("Rock", "Loot", "Rock");  // meets neither the enemy's body nor the bolt's
    solid("Bolt", "Weapon", "Bolt");
    solid("Brute", "Enemy", "Brute");
    Frame();
    EXPECT_EQ(listed(), (std::multiset<std::string>{"box2d:Bolt|Brute"}));  // not kept yet
    world.KeepPairs(true);
    Frame();
    EXPECT_EQ(listed(), (std::multiset<std::string>{"box2d:Bolt|Brute", "grid:Enemy|Fire", "grid:Bolt|Enemy",
                                                    "grid:Brute|Fire"}));
    // Box2D's broad phase pairs again the shapes that move out of their
    // margins: here all three, teleported together.
    for (const char* name : {"Rock", "Bolt", "Brute"}) scene.Find(name)->SetPosition({2.0f, 0.0f});
    Frame();
    const auto pairs = listed();
    EXPECT_EQ(pairs.count("away:Bolt|Rock"), 1u);
    EXPECT_EQ(pairs.count("away:Brute|Rock"), 1u);
    EXPECT_EQ(pairs.count("grid:Enemy|Fire"), 1u);
    world.KeepPairs(false);
    Frame();
    EXPECT_EQ(listed(), (std::multiset<std::string>{"box2d:Bolt|Brute"}));
}

TEST_F(LayeredWorld, MovingToAnotherLayerWhileOverlappingEntersAfresh) {
    engine::Collider& enemy = Trigger("Enemy", "Enemy");
    engine::Collider& loot = Trigger("Loot", "Loot");
    loot.Owner().SetTag("Diamond");
    Frame();
    EXPECT_TRUE(heard.empty());
    loot.SetLayer("Weapon");
    Frame();
    EXPECT_EQ(heard, (std::vector<std::string>{"Enemy<Diamond", "Loot<Untagged"}));
    // New layers for the whole world re-file colliders already in it.
    heard.clear();
    world.SetLayers(CollisionLayers{});
    Frame();
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(enemy.Layer(), "Enemy");
}

// ---------------------------------------------------------------- the game's matrix

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A contact hook of a game class and the tags it compares the other side's
// with; no tag at all means it reacts to whatever it touches.
struct Hook {
    std::string owner;  // class
    bool collision = false;
    std::set<std::string> tags;
};

// The body of `Class::Method(` in a source file, braces matched.
std::string MethodBody(const std::string& source, const std::string& qualified) {
    const size_t at = source.find(qualified + "(");
    if (at == std::string::npos) return {};
    size_t open = source.find('{', at);
    int depth = 0;
    for (size_t i = open; i < source.size(); ++i) {
        depth += source[i] == '{';
        depth -= source[i] == '}';
        if (depth == 0) return source.substr(open, i - open + 1);
    }
    return {};
}

// Every contact hook under src/ outside the engine, read from the sources.
std::vector<Hook> GameHooks() {
    std::vector<Hook> hooks;
    const std::filesystem::path src = HF_SOURCE_DIR "/src";
    const std::regex declared(
        R"(void (OnTriggerEnter|OnTriggerExit|OnCollisionEnter)\(const engine::Contact)");
    const std::regex className(R"(class (\w+)\s*(final)?\s*:)");
    const std::regex literal(R"re("([^"]*)")re");
    for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
        if (entry.path().extension() != ".h" || entry.path().parent_path().filename() == "platform") continue;
        const std::string header = ReadFile(entry.path());
        std::smatch cls;
        if (!std::regex_search(header, cls, className)) continue;
        const std::string cpp = ReadFile(std::filesystem::path(entry.path()).replace_extension(".cpp"));
        for (auto it = std::sregex_iterator(header.begin(), header.end(), declared);
             it != std::sregex_iterator(); ++it) {
            const std::string method = (*it)[1];
            Hook h{cls[1], method == "OnCollisionEnter", {}};
            const std::string body = MethodBody(cpp, h.owner + "::" + method);
            EXPECT_FALSE(body.empty()) << "no body for " << h.owner << "::" << method;
            for (auto l = std::sregex_iterator(body.begin(), body.end(), literal);
                 l != std::sregex_iterator(); ++l)
                h.tags.insert((*l)[1]);
            hooks.push_back(h);
        }
    }
    return hooks;
}

// A collider of the shipped scenes, with what decides whom it can touch.
struct SceneCollider {
    std::string where;  // file and object, for messages
    std::string tag;
    std::string layer;
    bool trigger = false;
    bool dynamic = false;             // on a dynamic body (bare triggers get one too)
    std::set<std::string> listeners;  // classes that hear its contacts
};

// One object of a scene file; `body` is the nearest RigidBody above it and
// `bodyOwner` the components of that body's object when it is an ancestor.
void Collect(const nlohmann::json& object, const std::string& file, const nlohmann::json* body,
             const std::set<std::string>* bodyOwner, std::vector<SceneCollider>& out) {
    const nlohmann::json components = object.value("components", nlohmann::json::array());
    std::set<std::string> own;
    for (const auto& c : components) {
        own.insert(c.value("component", ""));
        if (c.value("component", "") == "RigidBody") {
            body = &c;
            bodyOwner = nullptr;
        }
    }
    for (const auto& c : components) {
        const std::string type = c.value("component", "");
        if (type != "CircleCollider" && type != "BoxCollider") continue;
        SceneCollider sc{file + ": " + object.value("name", "?"),
                         object.value("tag", "Untagged"),
                         c.value("layer", "Default"),
                         c.value("isTrigger", false),
                         false,
                         own};
        if (bodyOwner) sc.listeners.insert(bodyOwner->begin(), bodyOwner->end());
        sc.dynamic = body ? body->value("kind", 0) == 0 : sc.trigger;
        out.push_back(sc);
    }
    const bool holdsBody = own.count("RigidBody") > 0;
    for (const auto& child : object.value("children", nlohmann::json::array()))
        Collect(child, file, body, holdsBody ? &own : bodyOwner, out);
}

std::vector<SceneCollider> ShippedColliders() {
    std::vector<SceneCollider> out;
    for (const auto& entry : std::filesystem::directory_iterator(HF_SOURCE_DIR "/content/scenes")) {
        const nlohmann::json file = nlohmann::json::parse(ReadFile(entry.path()));
        const std::string name = entry.path().filename().string();
        for (const char* list : {"templates", "objects"})
            if (file.contains(list))
                for (const auto& o : file[list]) Collect(o, name, nullptr, nullptr, out);
    }
    return out;
}

// Box2D reports a contact only when one side is dynamic; two solids collide,
// anything with a trigger overlaps.
bool CanTouch(const SceneCollider& a, const SceneCollider& b) {
    return a.dynamic || b.dynamic;
}

TEST(GameLayers, EveryShippedColliderNamesAGameLayer) {
    const CollisionLayers layers = game::GameLayers();
    const std::vector<SceneCollider> colliders = ShippedColliders();
    ASSERT_FALSE(colliders.empty());
    for (const SceneCollider& c : colliders)
        EXPECT_GT(layers.Find(c.layer), CollisionLayers::kDefault)
            << c.where << " is on \"" << c.layer << "\"";
}

TEST(GameLayers, LayersMeetExactlyWhereAHookListensOrABodyIsPushed) {
    const CollisionLayers layers = game::GameLayers();
    const std::vector<SceneCollider> colliders = ShippedColliders();
    const std::vector<Hook> hooks = GameHooks();
    ASSERT_FALSE(hooks.empty());

    std::map<std::pair<int, int>, std::string> needed;  // the pair and why
    auto need = [&](const SceneCollider& a, const SceneCollider& b, const std::string& why) {
        const int la = layers.Find(a.layer);
        const int lb = layers.Find(b.layer);
        if (la <= 0 || lb <= 0) return;  // reported by the test above
        needed.emplace(std::minmax(la, lb), why + " (" + a.where + " x " + b.where + ")");
    };
    for (const SceneCollider& a : colliders) {
        for (const SceneCollider& b : colliders) {
            if (&a == &b || !CanTouch(a, b)) continue;
            const bool collision = !a.trigger && !b.trigger;
            if (collision) need(a, b, "solid bodies push each other");
            for (const Hook& h : hooks) {
                if (h.collision != collision || !a.listeners.count(h.owner)) continue;
                if (h.tags.empty() || h.tags.count(b.tag)) need(a, b, h.owner + " hears " + b.tag);
            }
        }
    }
    for (int a = 1; a < layers.Count(); ++a) {
        for (int b = a; b < layers.Count(); ++b) {
            const auto why = needed.find({a, b});
            if (why != needed.end())
                EXPECT_TRUE(layers.Meets(a, b))
                    << layers.Name(a) << " x " << layers.Name(b) << " must meet: " << why->second;
            else
                EXPECT_FALSE(layers.Meets(a, b)) << layers.Name(a) << " x " << layers.Name(b)
                                                 << " meet, but no hook hears them and nothing pushes";
        }
    }
}

}  // namespace
