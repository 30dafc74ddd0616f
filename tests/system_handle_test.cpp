// Systems on a scene: their order in the frame comes from their phase, not
// from the order start-up code added them, and the handle AddSystem returns
// takes the system off again when it goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/scene.h"

namespace {

using engine::Scene;
using engine::SystemHandle;
using engine::SystemPhase;

// Writes its name into a shared journal at every system hook.
class Named : public engine::System {
public:
    // The journal is held by reference and shared, so the order of its entries is the order in
    // which the scene called the systems. It must outlive every frame run.
    Named(std::string name, SystemPhase phase, std::vector<std::string>& journal)
        : name_(std::move(name)), phase_(phase), journal_(journal) {}
    SystemPhase Phase() const override { return phase_; }
    // Counts calls, so a test can tell a second adding from the first.
    void Attached(Scene&) override { ++attached; }
    void BeginFrame(Scene&) override { journal_.push_back(name_); }
    int attached = 0;

private:
    std::string name_;
    SystemPhase phase_;
    std::vector<std::string>& journal_;
};

// Runs one frame and returns a copy of what it wrote. Clearing first keeps earlier frames out; the
// journal must be the one given to the scene's systems.
std::vector<std::string> OneFrame(Scene& scene, std::vector<std::string>& journal) {
    journal.clear();
    scene.RunFrame(0.02);
    return journal;
}

TEST(SystemOrder, ThePhaseDecidesTheOrderWhateverOrderTheyWereAddedIn) {
    using Order = std::vector<std::string>;
    // Entries 3 and 4, assets and renderer, share the Media phase, so their order here holds only
    // when assets is added first.
    const Order byPhase = {"physics", "feed",  "window", "assets", "renderer",
                           "replay",  "input", "ui",     "adverts"};
    struct Case {
        const char* what;
        Order added;
    };
    const Case cases[] = {
        {"in phase order", byPhase},
        {"reversed", Order(byPhase.rbegin(), byPhase.rend())},
        {"the replay after the input (once a dance of removing and adding)",
         {"physics", "feed", "window", "assets", "renderer", "input", "ui", "adverts", "replay"}},
        {"services first",
         {"adverts", "ui", "input", "physics", "window", "feed", "renderer", "assets", "replay"}},
    };
    const std::pair<const char*, SystemPhase> phases[] = {
        {"physics", SystemPhase::Physics},  {"feed", SystemPhase::Events},
        {"window", SystemPhase::Window},    {"assets", SystemPhase::Media},
        {"renderer", SystemPhase::Media},   {"replay", SystemPhase::Replay},
        {"input", SystemPhase::Input},      {"ui", SystemPhase::Ui},
        {"adverts", SystemPhase::Services},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> journal;
        // Declared before the scene and the handles, so the systems are destroyed after both.
        std::map<std::string, std::unique_ptr<Named>> systems;
        for (const auto& [name, phase] : phases)
            systems[name] = std::make_unique<Named>(name, phase, journal);
        Scene scene;
        std::vector<SystemHandle> handles;
        // The handles are kept in the vector because a dropped one would take its system off
        // before the frame runs.
        for (const std::string& name : c.added) handles.push_back(scene.AddSystem(*systems.at(name)));
        Order expected = byPhase;
        // Within a phase the first added comes first.
        const auto assets = std::find(c.added.begin(), c.added.end(), "assets");
        const auto renderer = std::find(c.added.begin(), c.added.end(), "renderer");
        // Both iterators point into the same list, so the smaller one was added earlier. In the
        // reversed case renderer comes before assets, and the expected order becomes physics,
        // feed, window, renderer, assets and so on.
        if (renderer < assets) std::swap(expected[3], expected[4]);
        EXPECT_EQ(OneFrame(scene, journal), expected);
    }
}

// Adds one system twice, first at a phase passed to AddSystem and then without one, while the
// first handle is still held. The frame order shows which phase counts each time.
TEST(SystemOrder, AGivenPhaseOverridesTheSystemsOwnAndAddingAgainMovesIt) {
    std::vector<std::string> journal;
    Named input("input", SystemPhase::Input, journal);
    Named late("late", SystemPhase::Services, journal);
    Scene scene;
    // Physics comes before Input, so late runs first here although its own phase, Services, would
    // put it last.
    const SystemHandle lateHandle = scene.AddSystem(late, SystemPhase::Physics);
    const SystemHandle inputHandle = scene.AddSystem(input);
    EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"late", "input"}));
    const SystemHandle again = scene.AddSystem(late);  // at its own phase now, and only once
    EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"input", "late"}));
    // Attached is called for each adding, even when the system is already on the scene, yet the
    // list still holds it once.
    EXPECT_EQ(late.attached, 2);
    EXPECT_EQ(scene.Systems().size(), 2u);
}

TEST(SystemHandles, TheSystemLeavesTheFrameWhenItsHandleGoes) {
    std::vector<std::string> journal;
    Named a("a", SystemPhase::Input, journal);
    Named b("b", SystemPhase::Ui, journal);
    Scene scene;
    const SystemHandle keepA = scene.AddSystem(a);
    {
        const SystemHandle keepB = scene.AddSystem(b);
        // Both systems are of type Named; the lookup gives a, which is first both by phase and by
        // adding.
        EXPECT_EQ(scene.GetSystem<Named>(), &a);
        EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"a", "b"}));
    }
    // The inner block has ended and destroyed keepB, which alone took b off; nothing called
    // RemoveSystem.
    EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"a"}));
    EXPECT_EQ(scene.Systems().size(), 1u);
}

// Follows one registration through a move construction, an assignment over the emptied handle, a
// move into a vector and a reallocation. The system must run in the frame after each stage and
// stop only at Reset.
TEST(SystemHandles, AMovedHandleKeepsItAndAResetOneLetsGo) {
    std::vector<std::string> journal;
    Named a("a", SystemPhase::Input, journal);
    Scene scene;
    SystemHandle first = scene.AddSystem(a);
    SystemHandle second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    // Assigning over a handle releases what it held. This one was emptied by the move, so a has to
    // stay on the scene through second.
    first = SystemHandle();  // the moved-from one does nothing
    EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"a"}));
    std::vector<SystemHandle> held;
    held.push_back(std::move(second));
    // Growing the storage moves the handle to a new place and destroys the old one, which must not
    // take the system off.
    held.reserve(64);  // moving inside a vector keeps it too
    EXPECT_EQ(OneFrame(scene, journal), (std::vector<std::string>{"a"}));
    held.front().Reset();
    EXPECT_FALSE(held.front());
    EXPECT_TRUE(OneFrame(scene, journal).empty());
}

TEST(SystemHandles, AHandleMayOutliveItsSceneAndAnEarlyRemoval) {
    std::vector<std::string> journal;
    Named a("a", SystemPhase::Input, journal);
    // Declared outside the block so that it is still alive when the scene is destroyed.
    SystemHandle outlives;
    {
        Scene scene;
        outlives = scene.AddSystem(a);
        EXPECT_TRUE(outlives);
        scene.RemoveSystem(a);
        EXPECT_TRUE(scene.Systems().empty());
        // The handle being overwritten belongs to the adding that RemoveSystem already ended. The
        // new one is still attached when the block closes, so the scene goes first.
        outlives = scene.AddSystem(a);
    }
    // A handle tests false once its scene is destroyed, without having been reset or moved from.
    EXPECT_FALSE(outlives);
    outlives.Reset();  // the scene is gone: nothing to do, no fault
}

}  // namespace
