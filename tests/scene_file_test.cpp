// Scene files: binding fields by name, references by path, and failing as a
// whole with the JSON pointer of the bad value.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/scene.h"
#include "platform/core/scene_file.h"
#include "support/probe.h"
#include "support/scratch_dir.h"

using engine::LoadSceneJson;
using engine::Ref;
using engine::Scene;
using engine::SceneFileError;
using engine::SceneObject;
using nlohmann::json;

namespace {

// Stands in for something outside the scene that fields can refer to. Its RefName has the same
// form as the reference in the file, such as "sprite:skull".
class Asset : public engine::Object {
public:
    explicit Asset(std::string n) : name(std::move(n)) {}
    std::string name;
    std::string RefName() const override { return "sprite:" + name; }
};

// A plain struct, not a component: having a Fields method is what lets a list of these be bound
// key by key.
struct Stage {
    float delay = 0.0f;
    std::string label;
    void Fields(engine::FieldVisitor& f) {
        f("delay", delay);
        f("label", label);
    }
};

// Has a field of each kind the test binds. The defaults of rate, burst and awake differ from the
// values in kGood, so a field left unbound is noticed.
class Spawner : public engine::Component {
    HF_COMPONENT(Spawner)
public:
    float rate = 1.0f;
    int32_t burst = 2;
    bool awake = false;
    engine::Color tint;
    engine::Vec3 offset;
    Ref<SceneObject> enemy;  // a template
    Ref<test::Probe> probe;  // a component found on an object
    Ref<Asset> icon;
    std::vector<Ref<SceneObject>> points;
    std::vector<Stage> stages;
    bool boundBeforeCreate = false;

    // The names given here are the keys a file must use; a misspelt one such as "rtae" is an
    // error, not ignored.
    void Fields(engine::FieldVisitor& f) override {
        f("rate", rate);
        f("burst", burst);
        f("awake", awake);
        f("tint", tint);
        f("offset", offset);
        f("enemy", enemy);
        f("probe", probe);
        f("icon", icon);
        f("points", points);
        f("stages", stages);
    }

protected:
    // Notes whether the references were already set when the hook ran, which cannot be told once
    // loading is over.
    void OnCreate() override { boundBeforeCreate = static_cast<bool>(enemy) && static_cast<bool>(probe); }
};

class SceneFiles : public ::testing::Test {
protected:
    // Runs before each test, so the same types may be registered several times in one process.
    void SetUp() override {
        engine::ComponentTypes::Register<Spawner>();
        engine::ComponentTypes::Register<test::Probe>();
    }
    // Returns null for an unknown kind or name, which the loader reports as an error. The lambda
    // holds the fixture's address and hands out its skull, so it must not outlive the fixture.
    engine::AssetResolver Resolver() {
        return [this](std::string_view kind, std::string_view name) -> engine::Object* {
            return kind == "sprite" && name == "skull" ? &skull : nullptr;
        };
    }
    // Declared before the scene, and so destroyed after it, because components in the scene may
    // still refer to it.
    Asset skull{"skull"};
    Scene scene;
};

// Shows the forms a reference can take: "@Zombie" is a template, "Watcher" or "Level/Pos1" a path
// in the scene, "sprite:skull" a question for the resolver, and null an empty reference.
const char* kGood = R"({
  "templates": [ { "name": "Zombie", "tag": "Enemy", "children": [ { "name": "Shadow" } ] } ],
  "objects": [
    { "name": "Level", "position": [1, 2], "rotation": 90, "scale": [2, 2, 1], "children": [
        { "name": "Pos1", "position": [3, 4, 0] },
        { "name": "Pos2", "active": false } ] },
    { "name": "Watcher", "components": [ { "component": "Probe", "label": "w" } ] },
    { "name": "Spawner", "components": [ {
        "component": "Spawner", "enabled": false,
        "rate": 0.9, "burst": 3, "awake": true, "tint": "#FF800040", "offset": [1, 2],
        "enemy": "@Zombie", "probe": "Watcher", "icon": "sprite:skull",
        "points": ["Level/Pos1", "Level/Pos2", null, "@Zombie/Shadow"],
        "stages": [ { "delay": 0.5, "label": "first" }, { "label": "second" } ] } ] }
  ]
})";

TEST_F(SceneFiles, BindsObjectsFieldsAndReferences) {
    const auto loaded = LoadSceneJson(scene, json::parse(kGood), "good.json", Resolver());
    // Only top-level objects are listed: Level's two children are not among the 3.
    ASSERT_EQ(loaded.objects.size(), 3u);
    ASSERT_EQ(loaded.templates.size(), 1u);
    SceneObject* level = scene.FindPath("Level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->LocalRotation(), 90.0f);
    // An inactive object can still be found by its path.
    EXPECT_FALSE(scene.FindPath("Level/Pos2")->ActiveSelf());
    EXPECT_EQ(scene.Template("Zombie")->Tag(), "Enemy");

    Spawner* s = scene.FindPath("Spawner")->Get<Spawner>();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->Enabled());
    EXPECT_FLOAT_EQ(s->rate, 0.9f);
    EXPECT_EQ(s->burst, 3);
    EXPECT_TRUE(s->awake);
    // The digits of "#FF800040" are read as red, green, blue, alpha: 80 is 128 and 40 is 64, each
    // divided by 255.
    EXPECT_FLOAT_EQ(s->tint.g, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(s->tint.a, 64.0f / 255.0f);
    // The file gives two numbers, and z stays 0.
    EXPECT_EQ(s->offset, (engine::Vec3{1, 2, 0}));
    EXPECT_EQ(s->enemy.Get(), scene.Template("Zombie"));
    // The file names the object, but the field receives the component of its own type found there.
    EXPECT_EQ(s->probe.Get(), scene.FindPath("Watcher")->Get<test::Probe>());
    EXPECT_EQ(s->icon.Get(), &skull);
    ASSERT_EQ(s->points.size(), 4u);
    EXPECT_EQ(s->points[1].Get(), scene.FindPath("Level/Pos2"));
    // The null keeps its place in the list, so the entries after it do not move up.
    EXPECT_FALSE(s->points[2]);
    EXPECT_EQ(s->points[3].Get(), scene.Template("Zombie")->FindChild("Shadow"));
    ASSERT_EQ(s->stages.size(), 2u);
    EXPECT_EQ(s->stages[0].delay, 0.5f);
    // This stage has no "delay" in the file: leaving a key out is allowed, unlike an unknown one.
    EXPECT_EQ(s->stages[1].label, "second");
    EXPECT_TRUE(s->boundBeforeCreate);  // hooks run only once everything is bound
    EXPECT_EQ(scene.FindPath("Watcher")->Get<test::Probe>()->label, "w");
}

TEST_F(SceneFiles, AMalformedFileFailsWholeWithThePointerOfTheBadValue) {
    struct Case {
        const char* doc;
        const char* expected;
    };
    // Numbers in the expected pointers count from 0, so "points/1" is the 3 after "A". Bad values,
    // unknown names and references that lead nowhere must all fail. The "tint" case fails for its
    // place, not its colour: it is a field of Spawner and no key of an object.
    const Case cases[] = {
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "rate": "fast"} ]} ]})",
         "bad.json: /objects/0/components/0/rate: expected a number"},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "rtae": 1} ]} ]})",
         "/objects/0/components/0/rtae: no such field"},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Nope"} ]} ]})",
         "/objects/0/components/0/component: unknown component type \"Nope\""},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "enemy": "Missing/Thing"} ]} ]})",
         "/objects/0/components/0/enemy: no object at \"Missing/Thing\""},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "probe": "A"} ]} ]})",
         "/objects/0/components/0/probe: \"A\" has no component that fits"},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "icon": "sprite:none"} ]} ]})",
         "icon: no sprite named \"none\""},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "burst": 1.5} ]} ]})",
         "burst: expected a 32-bit integer"},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "points": ["A", 3]} ]} ]})",
         "/objects/0/components/0/points/1: expected a reference"},
        {R"({"objects": [ {"name": "A", "components": [ {"component": "Spawner", "stages": [ {"dleay": 1} ]} ]} ]})",
         "/objects/0/components/0/stages/0/dleay: no such field"},
        {R"({"objects": [ {"position": [1, 2]} ]})", "/objects/0/name: every object needs a name"},
        {R"({"objects": [ {"name": "A", "positon": [1, 2]} ]})", "/objects/0/positon: no such object key"},
        {R"({"objects": [ {"name": "A", "tint": "#GG0000"} ]})", "/objects/0/tint: no such object key"},
        {R"({"object": []})", "/object: no such key"},
    };
    // An object from before the load shows that a failure removes what the file added and nothing
    // else.
    scene.Create("Existing");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.doc);
        try {
            LoadSceneJson(scene, json::parse(c.doc), "bad.json", Resolver());
            // Reached only if the load did not throw. It records a failure without throwing, so
            // the handler below does not catch it.
            ADD_FAILURE() << "loaded";
        } catch (const SceneFileError& e) {
            // Matched as a part of the message, so most cases can leave out the file name in
            // front.
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
        // The cases share one scene, so anything left by one would also spoil those after it.
        EXPECT_EQ(scene.ObjectCount(), 1u);  // nothing of the file is left
        EXPECT_TRUE(scene.Templates().empty());
        EXPECT_EQ(scene.Find("A"), nullptr);
    }
}

TEST_F(SceneFiles, UnreadableAndInvalidFilesSayWhy) {
    // A missing file must give the same exception type as a bad one, so callers need a single
    // handler.
    EXPECT_THROW(engine::LoadSceneFile(scene, "/nonexistent/scene.json"), SceneFileError);
    const test::ScratchDir dir("hf_scene_file");
    const auto path = dir / "scene.json";
    { std::ofstream(path) << "{ \"objects\": [ "; }
    try {
        // The text breaks off inside the array. The JSON library's own error has to arrive as a
        // SceneFileError; another type would pass the handler below and fail the test.
        engine::LoadSceneFile(scene, path);
        ADD_FAILURE();
    } catch (const SceneFileError& e) {
        EXPECT_NE(std::string(e.what()).find("not valid JSON"), std::string::npos);
    }
}

}  // namespace
